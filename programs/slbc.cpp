// slbc (installed as skarnvld-slbc): the text-library compiler.  It calls
// itself by the name it was started with.
//
//   slbc <source> <output.SLB>     compile the source into a library
//   slbc --decompile <in.SLB>      write a library back as source, to stdout
//   slbc --show <source> <n>       draw message n as text (fields filled with
//                                  sample values), to check its layout
//
// Errors name the source line and end with exit status 1; the output file is
// only replaced when the whole source compiled.
#include "tools/slbc_lib.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "identity.h"  // beside this file: the programs share it
#include "platform/cp437.h"

namespace {

// The name it was started by: slbc in the build, skarnvld-slbc installed.
std::string program = "slbc";

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Written beside the target and renamed over it, so a failed write never
// leaves half a library where the door looks for one.
bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            std::remove(tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

// A cell's CP437 glyph as UTF-8, for --show; control codes a message cannot
// hold show as "?".
std::string Glyph(unsigned char c) {
    if ((c >= 7 && c < 32) || c == 127) return "?";
    std::string out;
    platform::AppendUtf8(out, platform::Cp437ToUnicode(c));
    return out;
}

int Show(const std::string& sourcePath, const std::string& number) {
    std::string source;
    if (!ReadFile(sourcePath, source)) {
        std::cerr << program << ": cannot read " << sourcePath << "\n";
        return 1;
    }
    std::vector<slbc::Message> messages = slbc::ParseSource(source);
    int n = std::atoi(number.c_str());
    for (const slbc::Message& m : messages) {
        if (m.Number != n) continue;
        slbc::Trace t = slbc::TraceMessage(m.Bytes, {}, 25);
        unsigned char screen[25][80];
        for (auto& row : screen)
            for (auto& cell : row) cell = ' ';
        for (const slbc::CellWrite& w : t.Writes)
            if (w.Row >= 1 && w.Row <= 25 && w.Col >= 1 && w.Col <= 80) screen[w.Row - 1][w.Col - 1] = w.Ch;
        std::cout << "    " << std::string(8, ' ') << "1" << std::string(9, ' ') << "2" << std::string(9, ' ') << "3"
                  << std::string(9, ' ') << "4" << std::string(9, ' ') << "5" << std::string(9, ' ') << "6"
                  << std::string(9, ' ') << "7" << std::string(9, ' ') << "8\n";
        std::cout << "    12345678901234567890123456789012345678901234567890123456789012345678901234567890\n";
        for (int r = 0; r < 25; ++r) {
            char label[8];
            std::snprintf(label, sizeof label, "%2d |", r + 1);
            std::cout << label;
            for (int c = 0; c < 80; ++c) std::cout << Glyph(screen[r][c]);
            std::cout << "|\n";
        }
        if (t.WroteBeforePosition) std::cout << "note: writes at the cursor before the first {at}\n";
        if (t.RanPastColumn80) std::cout << "note: text runs past column 80\n";
        if (t.ScrolledWindow) std::cout << "note: a line feed scrolls the screen\n";
        return 0;
    }
    std::cerr << program << ": no message " << number << " in " << sourcePath << "\n";
    return 1;
}

std::string UsageText() {
    return "Usage: " + program + " SOURCE OUTPUT.SLB\n"
           "       " + program + " --decompile IN.SLB\n"
           "       " + program + " --show SOURCE MESSAGE-NUMBER\n"
           "The text-library compiler of The Skarnvolden Card Game: compiles the\n"
           "messages' source into the library SKARNVLD.SLB the door reads, writes a\n"
           "library back as source, or draws one message as text to check its layout.\n"
           "\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n"
           "\n"
           "See skarnvld-slbc(6).\n";
}

int Usage(const std::string& why) {
    std::cerr << program << ": " << why << " (\"" << program << " --help\" lists the uses)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    program = identity::ProgramName(argc, argv, "slbc");
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--help") {
        std::cout << UsageText();
        return 0;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << identity::VersionLine(program);
        return 0;
    }
    try {
        if (args.size() == 2 && args[0] == "--decompile") {
            std::string slb;
            if (!ReadFile(args[1], slb)) {
                std::cerr << program << ": cannot read " << args[1] << "\n";
                return 1;
            }
            std::cout << slbc::Decompile(slbc::ReadLibrary(slb));
            return 0;
        }
        if (args.size() == 3 && args[0] == "--show") return Show(args[1], args[2]);
        for (const auto& arg : args)
            if (arg.rfind("-", 0) == 0) return Usage("unknown option " + arg);
        if (args.size() != 2) return Usage("a source and an output file, or one of the options");

        std::string source;
        if (!ReadFile(args[0], source)) {
            std::cerr << program << ": cannot read " << args[0] << "\n";
            return 1;
        }
        std::string slb = slbc::CompileSource(source);
        if (!WriteFileAtomically(args[1], slb)) {
            std::cerr << program << ": cannot write " << args[1] << "\n";
            return 1;
        }
        return 0;
    } catch (const slbc::SourceError& e) {
        std::cerr << (args.size() > 1 && args[0] == "--show" ? args[1] : args[0]) << ":" << e.Line << ": " << e.Detail
                  << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << program << ": " << e.what() << "\n";
        return 1;
    }
}
