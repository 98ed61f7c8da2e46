// The text-library compiler: turns the readable source (data/messages.txt)
// into SKARNVLD.SLB, reads an SLB back, turns it back into source, and traces
// what a message would draw so the installation's messages can be checked
// against the screen places the program gives them.
//
// tools/: this header alone.  Header-only so that programs/slbc.cpp and the
// tests share one copy.  It
// reads messages with the door's own walk (door/message_walk.h), so what
// --show draws is what the door draws.
//
// The source format is described at the top of data/messages.txt; in short:
//
//   # comment (a line starting with #)
//   === 1 opening screen        header: number, then the index label
//   {at 5,10}{fg yellow}{bg 0}Hello {h2*10} @~GAMENAME~@{nl}
//
// Source line breaks are not part of a message; {nl} writes CR LF.  Trailing
// blanks of a source line are dropped, leading blanks are kept.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "door/message_walk.h"
#include "platform/screen_codes.h"

namespace slbc {

constexpr std::size_t IndexEntrySize = 28;
constexpr std::size_t LabelWidth = 20;
constexpr std::size_t MaxMessageLength = 32767;
constexpr int MaxMessageNumber = 999;
constexpr int MaxRepeat = 2000;  // a whole 80 x 25 screen
constexpr char Esc = 27;

// A fault in the source, with the source line it was found on.
struct SourceError : std::runtime_error {
    int Line;
    std::string Detail;  // the fault without the line number
    SourceError(int line, const std::string& what)
        : std::runtime_error("line " + std::to_string(line) + ": " + what), Line(line), Detail(what) {}
};

// A fault in a compiled library (decompiling, reading).
struct LibraryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Message {
    int Number = 0;
    std::string Label;  // as written in the header, not yet cut to 20
    std::string Bytes;  // the message exactly as it goes into the library
    int SourceLine = 0; // the header's line; 0 for messages read from an SLB
};

// ---------------------------------------------------------------------------
// Names

// The colour and character names are the platform's (platform/screen_codes.h).

inline std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

inline bool IsDigits(std::string_view s) {
    return !s.empty() && s.size() <= 9 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

inline int LookUp(const NamedCode* table, std::size_t n, std::string_view name) {
    std::string key = Lower(name);
    for (std::size_t i = 0; i < n; ++i)
        if (key == table[i].Name) return table[i].Value;
    return -1;
}

inline const char* NameOf(const NamedCode* table, std::size_t n, int value) {
    for (std::size_t i = 0; i < n; ++i)
        if (table[i].Value == value) return table[i].Name;
    return nullptr;
}

inline int LookUpChar(std::string_view name) { return LookUp(GlyphNames, std::size(GlyphNames), name); }

// Character codes that may stand in a message.  Below 32 only the faces and
// suits travel safely: the rest are control codes to the console (bell,
// cursor moves 28-31), to the caller's terminal (backspace, tab, form feed,
// shift in/out) or to the line itself (XON/XOFF), and ESC starts a command.
// CR and LF are written with {cr}, {lf} or {nl}.  127 is DEL to a terminal.
inline bool CharAllowed(int code) {
    if (code >= 1 && code <= 6) return true;
    return code >= 32 && code <= 255 && code != 127;
}

// The keywords of a field are the door's.
using ::FieldKeyword;
using ::FieldKeywords;

// ---------------------------------------------------------------------------
// Parsing the source

namespace detail {

// One message being built from its source lines.
struct Builder {
    Message msg;
    int fieldLine = 0;       // source line of an open field, 0 when none
    std::size_t fieldStart = 0;

    void Text(int line, std::string_view bytes) {
        for (char c : bytes) {
            msg.Bytes += c;
            if (c != '@') continue;
            if (fieldLine == 0) {
                fieldLine = line;
                fieldStart = msg.Bytes.size() - 1;
            } else {
                CloseField(line);
            }
        }
    }

    void CloseField(int line) {
        std::string_view field(msg.Bytes);
        field = field.substr(fieldStart);
        if (!FieldKeyword(field)) {
            std::string list;
            for (const char* k : FieldKeywords) list += std::string(list.empty() ? "" : ", ") + k;
            throw SourceError(line, "field " + std::string(field) +
                                        " names none of the keywords (" + list + ")");
        }
        fieldLine = 0;
    }

    // Commands and line ends cannot stand inside a field: the door would take
    // them as part of the field's text and width.
    void Command(int line, std::string_view bytes, std::string_view what) {
        if (fieldLine != 0)
            throw SourceError(line, std::string(what) + " inside the field opened with \"@\"");
        msg.Bytes += bytes;
    }

    void EndOfLine(int line) {
        if (fieldLine != 0)
            throw SourceError(line, "unterminated field: \"@\" without its closing \"@\" on this line "
                                    "(every \"@\" starts or ends a field)");
    }
};

inline int ParseNumber(int line, std::string_view text, std::string_view what) {
    if (!IsDigits(text)) throw SourceError(line, std::string(what) + ": \"" + std::string(text) + "\" is not a number");
    return std::stoi(std::string(text));
}

inline std::vector<std::string> SplitArgs(std::string_view s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ' ' || c == ',') {
            if (!cur.empty()) out.push_back(cur), cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

inline int ColourArg(int line, const std::vector<std::string>& args, std::string_view cmd, int highest) {
    if (args.size() != 1)
        throw SourceError(line, "{" + std::string(cmd) + "} takes one colour: a number or a name such as yellow");
    int value = IsDigits(args[0]) ? std::stoi(args[0]) : LookUp(ColourNames, std::size(ColourNames), args[0]);
    if (value < 0) throw SourceError(line, "unknown colour \"" + args[0] + "\"");
    if (value > highest)
        throw SourceError(line, "colour " + args[0] + " out of range for {" + std::string(cmd) + "} (0 to " +
                                    std::to_string(highest) + ")");
    return value;
}

// The argument byte of a colour command: the character "0" stands for colour
// 0, any other colour is its own byte value.
inline char ColourByte(int colour) { return colour == 0 ? '0' : char(colour); }

inline int CharToken(std::string_view token) {
    if (IsDigits(token)) return std::stoi(std::string(token));
    if (token.size() == 1) {
        unsigned char c = token[0];
        bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum && c > ' ' && c < 127) return c;
    }
    return LookUpChar(token);
}

inline void BraceCommand(Builder& b, int line, std::string_view body) {
    // trim
    while (!body.empty() && body.front() == ' ') body.remove_prefix(1);
    while (!body.empty() && body.back() == ' ') body.remove_suffix(1);
    if (body.empty()) throw SourceError(line, "empty command {}");

    std::size_t sp = body.find(' ');
    std::string name = Lower(body.substr(0, sp));
    std::vector<std::string> args = SplitArgs(sp == std::string_view::npos ? std::string_view() : body.substr(sp + 1));

    auto noArgs = [&] {
        if (!args.empty()) throw SourceError(line, "{" + name + "} takes no argument");
    };
    auto count = [&](int lo, int hi, int deflt, std::string_view what) {
        if (args.empty()) return deflt;
        if (args.size() != 1) throw SourceError(line, "{" + name + "} takes one number");
        int n = ParseNumber(line, args[0], what);
        if (n < lo || n > hi)
            throw SourceError(line, std::string(what) + " " + args[0] + " out of range (" + std::to_string(lo) +
                                        " to " + std::to_string(hi) + ")");
        return n;
    };

    if (name == "fg") {
        int c = ColourArg(line, args, name, 15);
        b.Command(line, std::string{Esc, 'F', ColourByte(c)}, "{fg}");
    } else if (name == "bg") {
        int c = ColourArg(line, args, name, 7);
        b.Command(line, std::string{Esc, 'B', ColourByte(c)}, "{bg}");
    } else if (name == "cls") {
        noArgs();
        b.Command(line, std::string{Esc, 'F', char(16)}, "{cls}");
    } else if (name == "right") {
        if (args.empty()) throw SourceError(line, "{right} needs the number of columns");
        int n = count(1, 79, 1, "move right by");
        b.Command(line, std::string{Esc, 'J', char(n)}, "{right}");
    } else if (name == "at") {
        if (args.size() != 2) throw SourceError(line, "{at} needs a row and a column, as in {at 5,10}");
        int row = ParseNumber(line, args[0], "row");
        int col = ParseNumber(line, args[1], "column");
        if (row < 1 || row > 25 || col < 1 || col > 80)
            throw SourceError(line, "position " + args[0] + "," + args[1] +
                                        " is off the screen (rows 1 to 25, columns 1 to 80)");
        b.Command(line, std::string{Esc, 'P', char(row), char(col)}, "{at}");
    } else if (name == "nl") {
        int n = count(1, 25, 1, "line count");
        std::string crlf;
        for (int i = 0; i < n; ++i) crlf += "\r\n";
        b.Command(line, crlf, "{nl}");
    } else if (name == "cr") {
        noArgs();
        b.Command(line, "\r", "{cr}");
    } else if (name == "lf") {
        noArgs();
        b.Command(line, "\n", "{lf}");
    } else if (name == "sp") {
        int n = count(1, MaxRepeat, 1, "blank count");
        b.Text(line, std::string(std::size_t(n), ' '));
    } else {
        // A character, written by code or name, optionally repeated: {h2*46}.
        std::string_view token = body;
        int times = 1;
        std::size_t star = body.rfind('*');
        if (star != std::string_view::npos && star > 0) {
            token = body.substr(0, star);
            std::string_view n = body.substr(star + 1);
            while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
            while (!n.empty() && n.front() == ' ') n.remove_prefix(1);
            times = ParseNumber(line, n, "repeat count");
            if (times < 1 || times > MaxRepeat)
                throw SourceError(line, "repeat count " + std::string(n) + " out of range (1 to " +
                                            std::to_string(MaxRepeat) + ")");
        }
        int code = CharToken(token);
        if (code < 0) throw SourceError(line, "unknown command {" + std::string(body) + "}");
        if (code == 27) throw SourceError(line, "{27} is ESC, which starts a command; use {fg}, {bg}, {right} or {at}");
        if (code == 13 || code == 10) throw SourceError(line, "write line ends as {nl}, {cr} or {lf}");
        if (code > 255 || !CharAllowed(code))
            throw SourceError(line, "character code " + std::string(token) +
                                        " cannot stand in a message (codes 1-6 and 32-255 but 127)");
        b.Text(line, std::string(std::size_t(times), char(code)));
    }
}

inline void BodyLine(Builder& b, int line, std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::size_t i = 0;
    std::string plain;
    auto flush = [&] {
        b.Text(line, plain);
        plain.clear();
    };
    while (i < text.size()) {
        unsigned char c = text[i];
        if (c == '{') {
            if (i + 1 < text.size() && text[i + 1] == '{') {
                plain += '{';
                i += 2;
                continue;
            }
            std::size_t close = text.find('}', i + 1);
            if (close == std::string_view::npos)
                throw SourceError(line, "\"{\" without its \"}\" (write a literal brace as {{)");
            flush();
            BraceCommand(b, line, text.substr(i + 1, close - i - 1));
            i = close + 1;
            continue;
        }
        if (c == '\t') throw SourceError(line, "tab character: write blanks or {right n}");
        if (c >= 128)
            throw SourceError(line, "byte " + std::to_string(c) +
                                        " outside ASCII: write CP437 characters as {219} or by name ({block})");
        if (c < 32 || c == 127) throw SourceError(line, "control character " + std::to_string(c) + " in the source");
        plain += char(c);
        ++i;
    }
    flush();
    b.EndOfLine(line);
}

inline void Finish(Builder& b, std::vector<Message>& out) {
    if (b.msg.Bytes.size() > MaxMessageLength)
        throw SourceError(b.msg.SourceLine, "message " + std::to_string(b.msg.Number) + " is " +
                                                std::to_string(b.msg.Bytes.size()) + " bytes long; at most " +
                                                std::to_string(MaxMessageLength));
    out.push_back(std::move(b.msg));
}

}  // namespace detail

// The messages of a source text, sorted by number.  Throws SourceError.
inline std::vector<Message> ParseSource(std::string_view source) {
    std::vector<Message> out;
    std::map<int, int> seen;  // number -> header line
    bool open = false;
    detail::Builder b;
    int line = 0;
    std::size_t pos = 0;
    while (pos < source.size()) {
        std::size_t end = source.find('\n', pos);
        std::string_view text = source.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? source.size() : end + 1;
        ++line;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);

        if (!text.empty() && text.front() == '#') continue;
        if (text.substr(0, 3) == "===") {
            if (open) detail::Finish(b, out);
            std::string_view rest = text.substr(3);
            while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
            std::size_t sp = rest.find(' ');
            std::string_view num = rest.substr(0, sp);
            if (num.empty()) throw SourceError(line, "message header without a number (=== 12 label)");
            int n = detail::ParseNumber(line, num, "message number");
            if (n < 1 || n > MaxMessageNumber)
                throw SourceError(line, "message number " + std::string(num) + " out of range (1 to " +
                                            std::to_string(MaxMessageNumber) + ")");
            if (auto it = seen.find(n); it != seen.end())
                throw SourceError(line, "message " + std::to_string(n) + " is already defined at line " +
                                            std::to_string(it->second));
            seen[n] = line;
            std::string_view label = sp == std::string_view::npos ? std::string_view() : rest.substr(sp + 1);
            while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
            while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
            for (unsigned char c : label)
                if (c < 32 || c >= 127) throw SourceError(line, "the label must be plain ASCII");
            b = detail::Builder{};
            b.msg.Number = n;
            b.msg.Label = std::string(label);
            b.msg.SourceLine = line;
            open = true;
            continue;
        }
        if (!open) {
            if (text.find_first_not_of(' ') == std::string_view::npos) continue;
            throw SourceError(line, "text before the first message header (=== number label)");
        }
        detail::BodyLine(b, line, text);
    }
    if (open) detail::Finish(b, out);
    if (out.empty()) throw SourceError(line, "no messages in the source");
    std::sort(out.begin(), out.end(), [](const Message& a, const Message& c) { return a.Number < c.Number; });
    return out;
}

// ---------------------------------------------------------------------------
// The library file

inline void PutLE32(std::string& out, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = char((v >> (8 * i)) & 0xFF);
}

inline uint32_t GetLE32(std::string_view in, std::size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(in[at + i])) << (8 * i);
    return v;
}

// The SLB bytes: an index entry for every number from 1 to the highest, then
// the message bodies in number order.  Numbers without a message get an
// all-zero entry.
inline std::string BuildLibrary(const std::vector<Message>& messages) {
    if (messages.empty()) throw LibraryError("no messages");
    int highest = 0;
    for (const Message& m : messages) highest = std::max(highest, m.Number);
    std::string out(std::size_t(highest) * IndexEntrySize, '\0');
    std::vector<const Message*> byNumber(std::size_t(highest) + 1, nullptr);
    for (const Message& m : messages) {
        if (m.Number < 1) throw LibraryError("message number below 1");
        if (byNumber[std::size_t(m.Number)]) throw LibraryError("message " + std::to_string(m.Number) + " twice");
        if (m.Bytes.size() > MaxMessageLength) throw LibraryError("message " + std::to_string(m.Number) + " too long");
        byNumber[std::size_t(m.Number)] = &m;
    }
    for (int n = 1; n <= highest; ++n) {
        const Message* m = byNumber[std::size_t(n)];
        if (!m) continue;
        std::size_t entry = std::size_t(n - 1) * IndexEntrySize;
        PutLE32(out, entry, uint32_t(out.size() + 1));  // the file's first byte is position 1
        PutLE32(out, entry + 4, uint32_t(m->Bytes.size()));
        std::string label = m->Label.substr(0, LabelWidth);
        label.resize(LabelWidth, ' ');
        out.replace(entry + 8, LabelWidth, label);
        out += m->Bytes;
    }
    return out;
}

inline std::string CompileSource(std::string_view source) { return BuildLibrary(ParseSource(source)); }

// The messages of an SLB.  The index runs up to the first message body;
// entries of position 0 (or length 0 at position 0) are gaps.
inline std::vector<Message> ReadLibrary(std::string_view slb) {
    std::size_t firstBody = slb.size();
    for (std::size_t at = 0; at + IndexEntrySize <= firstBody; at += IndexEntrySize) {
        uint32_t pos = GetLE32(slb, at);
        if (pos == 0) continue;
        if (pos - 1 < at + IndexEntrySize) throw LibraryError("index entry " + std::to_string(at / IndexEntrySize + 1) + " points into the index");
        firstBody = std::min<std::size_t>(firstBody, pos - 1);
    }
    std::vector<Message> out;
    for (std::size_t at = 0; at + IndexEntrySize <= firstBody; at += IndexEntrySize) {
        uint32_t pos = GetLE32(slb, at), len = GetLE32(slb, at + 4);
        int number = int(at / IndexEntrySize) + 1;
        if (pos == 0) continue;
        if (len > MaxMessageLength || pos - 1 + std::size_t(len) > slb.size())
            throw LibraryError("message " + std::to_string(number) + " lies outside the file");
        Message m;
        m.Number = number;
        std::string label(slb.substr(at + 8, LabelWidth));
        while (!label.empty() && (label.back() == ' ' || label.back() == '\0')) label.pop_back();
        for (char& c : label)
            if (uint8_t(c) < 32 || uint8_t(c) >= 127) c = '?';
        m.Label = label;
        m.Bytes = std::string(slb.substr(pos - 1, len));
        out.push_back(std::move(m));
    }
    return out;
}

// ---------------------------------------------------------------------------
// Back to source

inline std::string CharSource(unsigned char c, int times) {
    const char* name = NameOf(GlyphNames, std::size(GlyphNames), c);
    std::string token = name ? name : std::to_string(c);
    if (c == '{') token = "lbrace";
    if (times > 1) token += "*" + std::to_string(times);
    return "{" + token + "}";
}

// Source text for messages (the inverse of ParseSource for everything the
// compiler writes).  Throws LibraryError for bytes no source can express.
inline std::string Decompile(const std::vector<Message>& messages) {
    std::string out = "# Decompiled text library.  The format is described at the top of\n"
                      "# data/messages.txt.\n";
    for (const Message& m : messages) {
        out += "\n=== " + std::to_string(m.Number) + (m.Label.empty() ? "" : " " + m.Label) + "\n";
        std::string line;
        auto endLine = [&] {
            // Trailing blanks would be dropped by the compiler: keep them as {sp n}.
            std::size_t keep = line.find_last_not_of(' ');
            keep = keep == std::string::npos ? 0 : keep + 1;
            if (keep < line.size()) {
                std::size_t n = line.size() - keep;
                line.resize(keep);
                line += n == 1 ? "{sp}" : "{sp " + std::to_string(n) + "}";
            }
            if (!line.empty()) out += line + "\n";
            line.clear();
        };
        const std::string& s = m.Bytes;
        bool inField = false;
        auto fail = [&](const std::string& what) {
            throw LibraryError("message " + std::to_string(m.Number) + ": " + what);
        };
        for (std::size_t i = 0; i < s.size();) {
            unsigned char c = s[i];
            if (c == Esc) {
                if (i + 1 >= s.size()) fail("ESC at the end");
                char kind = s[i + 1];
                auto arg = [&](std::size_t k) -> int {
                    if (i + 1 + k >= s.size()) fail("command cut short at the end");
                    return uint8_t(s[i + 1 + k]);
                };
                if (kind == 'F' || kind == 'B') {
                    int v = arg(1);
                    if (v == '0') v = 0;
                    if (kind == 'F' && v == 16) {
                        line += "{cls}";
                    } else {
                        if (v > (kind == 'F' ? 15 : 7)) fail("colour " + std::to_string(v) + " out of range");
                        const char* name = NameOf(ColourNames, std::size(ColourNames), v);
                        line += std::string(kind == 'F' ? "{fg " : "{bg ") + name + "}";
                    }
                    i += 3;
                } else if (kind == 'J') {
                    int v = arg(1);
                    if (v < 1 || v > 79) fail("move right by " + std::to_string(v));
                    line += "{right " + std::to_string(v) + "}";
                    i += 3;
                } else if (kind == 'P') {
                    int r = arg(1), col = arg(2);
                    if (r < 1 || r > 25 || col < 1 || col > 80) fail("position off the screen");
                    endLine();
                    line += "{at " + std::to_string(r) + "," + std::to_string(col) + "}";
                    i += 4;
                } else {
                    fail("ESC followed by an unknown command");
                }
                continue;
            }
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
                line += "{nl}";
                endLine();
                i += 2;
                continue;
            }
            if (c == '\r' || c == '\n') {
                line += c == '\r' ? "{cr}" : "{lf}";
                ++i;
                continue;
            }
            if (!CharAllowed(c)) fail("character code " + std::to_string(c));
            if (c == '@') inField = !inField;
            std::size_t run = 1;
            while (i + run < s.size() && uint8_t(s[i + run]) == c) ++run;
            bool plain = c >= 32 && c < 127 && c != '{';
            if (c == ' ' && !inField && run >= 5) {
                line += "{sp " + std::to_string(run) + "}";
                i += run;
                continue;
            }
            if (plain && (inField || c == ' ' || c == '@' || c == '}' || run < 5 ||
                          (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
                // A source line must not start as a comment or a header.
                if (line.empty() && (c == '#' || c == '=')) {
                    line += CharSource(c, 1);
                    ++i;
                    continue;
                }
                line += char(c);
                ++i;
                continue;
            }
            if (c == '{' && run == 1) {
                line += "{{";
                ++i;
                continue;
            }
            int times = int(std::min<std::size_t>(run, MaxRepeat));
            line += plain && c != '{' ? "{" + std::string(1, char(c)) + "*" + std::to_string(times) + "}"
                                      : CharSource(c, times);
            i += std::size_t(times);
        }
        endLine();
    }
    return out;
}

// ---------------------------------------------------------------------------
// What a message draws

// Session values a field may show: what the game sets and plausible
// configuration values.
struct FieldValues : ::FieldValues {
    FieldValues()
        : ::FieldValues{"The Skarnvolden Card Game",
                        "Version v4.1",
                        "Copyright (c) the Skarnvolden card hall",
                        "Synchronet",
                        "A comment line of the configuration file",
                        "30",
                        "The Sample Board BBS",
                        "Sample Sysop",
                        "SKARNVLD"} {}
};

// The text a field shows, by the door's rules.
using ::FillField;

enum class CellSource { Text, Field, MoveRight };

struct CellWrite {
    int Row, Col;
    unsigned char Ch;
    int Fg, Bg;  // -1 when the message has not set that colour
    CellSource Source;
};

struct Trace {
    std::vector<CellWrite> Writes;
    bool WroteBeforePosition = false;  // text at the cursor before any {at}
    bool WroteBeforeColours = false;   // text before both colours were set
    bool RanPastColumn80 = false;      // text wrapped to the next row
    bool ScrolledWindow = false;       // a line feed below the bottom row
    bool Cleared = false;              // {cls}
    int FinalFg = -1, FinalBg = -1;
};

namespace detail {

// Records the cells a message writes, on the door's walk of it.
struct TraceSteps : MessageSteps {
    Trace t;
    int row = 1, col = 1, fg = -1, bg = -1;
    bool positioned = false;
    const FieldValues& values;
    int bottomRow;
    TraceSteps(const FieldValues& v, int bottom) : values(v), bottomRow(bottom) {}

    void LineFeed() {
        if (++row > bottomRow) t.ScrolledWindow = true, row = bottomRow;
    }
    void Put(unsigned char ch, CellSource src) {
        if (col > 80) {
            t.RanPastColumn80 = true;
            col = 1;
            LineFeed();
        }
        if (!positioned) t.WroteBeforePosition = true;
        if (fg < 0 || bg < 0) t.WroteBeforeColours = true;
        t.Writes.push_back({row, col, ch, fg, bg, src});
        ++col;
    }
    void Text(std::string_view text) override {
        for (unsigned char c : text) {
            if (c == '\r') col = 1;
            else if (c == '\n') LineFeed();
            else Put(c, CellSource::Text);
        }
    }
    void Foreground(int colour) override {
        if (colour == 16) t.Cleared = true, row = 1, col = 1;
        else fg = colour;
    }
    void Background(int colour) override { bg = colour; }
    void MoveRight(int cells) override {
        for (int k = 0; k < cells; ++k) Put(' ', CellSource::MoveRight);
    }
    void Position(int r, int c) override {
        row = r;
        col = c;
        positioned = true;
    }
    void Field(std::string_view field) override {
        for (unsigned char ch : FillField(field, values)) Put(ch, CellSource::Field);
    }
};

}  // namespace detail

// Walks a message as the door shows it, on an assumed screen of rows 1 to
// bottomRow, recording every cell written.  Without a position command the
// walk starts at 1,1.
inline Trace TraceMessage(std::string_view s, const FieldValues& values = {}, int bottomRow = 23) {
    detail::TraceSteps steps(values, bottomRow);
    WalkMessage(s, steps);
    steps.t.FinalFg = steps.fg;
    steps.t.FinalBg = steps.bg;
    return steps.t;
}

}  // namespace slbc
