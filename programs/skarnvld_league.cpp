// skarnvld-league: the board's part in a league of boards that share their
// monthly standings through their FidoNet mailer.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>

#include "identity.h"  // beside this file: the programs share it
#include "league/commands.h"
#include "league/keys.h"
#include "league/league_file.h"
#include "platform/files.h"
#include "platform/plain_files.h"

namespace {

const char* const Usage =
    "Usage: skarnvld-league [--dir=GAMEDIR] COMMAND\n"
    "\n"
    "The league of The Skarnvolden Card Game: this board's monthly standings\n"
    "sent to the league's hub through the FidoNet mailer, and the league's\n"
    "table of every board's callers back as two bulletins.\n"
    "\n"
    "Commands:\n"
    "  keygen   make this board's key pair (SKARNVLD.KEY) and print the public key\n"
    "  export   send this month's standings to the hub (the hub keeps its own)\n"
    "  import   take the league's packets from the mailer's inbound; the hub\n"
    "           merges and sends the table, a member keeps it; both write the\n"
    "           league bulletins\n"
    "  status   the members, their last packets, the table, the refused packets\n"
    "\n"
    "Options:\n"
    "  --dir=GAMEDIR  the game directory (the current one when not given)\n"
    "  --help         show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "The league file SKARNVLD.LGE in the game directory says the rest;\n"
    "see skarnvld-league(6).\n";

int Fail(const std::string& what) {
    std::cerr << "skarnvld-league: " << what << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = ".", command;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << Usage;
            return 0;
        }
        if (arg == "--version") {
            std::cout << identity::VersionLine(identity::ProgramName(argc, argv, "skarnvld-league"));
            return 0;
        }
        if (arg.rfind("--dir=", 0) == 0) dir = arg.substr(6);
        else if (!arg.empty() && arg[0] == '-') return Fail("unknown option " + arg + " (\"skarnvld-league --help\" lists the options)");
        else if (command.empty()) command = arg;
        else return Fail("one command at a time (" + command + ", " + arg + ")\n" + Usage);
    }
    if (command.empty()) return Fail(std::string("no command given\n") + Usage);
    if (command != "keygen" && command != "export" && command != "import" && command != "status")
        return Fail("unknown command " + command + "\n" + Usage);
    if (::chdir(dir.c_str()) != 0) return Fail("cannot enter the game directory " + dir + ": " + std::strerror(errno));
    char here[4096];
    if (!::getcwd(here, sizeof here)) return Fail(std::string("cannot tell the game directory: ") + std::strerror(errno));
    const std::string gameDir = here;
    if (!StartCrypto()) return Fail("libsodium cannot start");
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    try {
        if (command == "keygen") return RunKeygen(gameDir, std::cout);
        if (command == "export") return RunExport(gameDir, now, std::cout);
        if (command == "import") return RunImport(gameDir, now, std::cout);
        return RunStatus(gameDir, now, std::cout);
    } catch (const LeagueError& e) {
        return Fail(e.what());
    } catch (const platform::FileError& e) {
        return Fail(std::string(e.what()) + " (nothing was half done; run again once it is mended)");
    } catch (const platform::DosError& e) {
        return Fail(e.number == RunError::PermissionDenied
                        ? "the game's records stay busy (a node holds them); try again"
                        : "cannot read the game's records (error " + std::to_string(e.number) + ")");
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}
