#include "league/league_file.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <sstream>

#include "door/web_path.h"
#include "platform/plain_files.h"

namespace {

constexpr size_t LeagueFileLimit = 1 << 20;
constexpr size_t NameLimit = 60;

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return "";
    size_t end = text.find_last_not_of(" \t\r");
    return text.substr(begin, end - begin + 1);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string squeezed;
    for (char c : text)
        if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
    return squeezed;
}

bool Printable(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        return u >= 32 && u != 127;
    });
}

std::string Absolute(const std::string& gameDir, const std::string& path) {
    return !path.empty() && path[0] == '/' ? path : gameDir + "/" + path;
}

struct Reader {
    std::string file;
    int line = 0;
    [[noreturn]] void Fail(const std::string& why) const {
        throw LeagueError(file + " line " + std::to_string(line) + ": " + why);
    }
};

}  // namespace

std::string HexText(const unsigned char* bytes, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string text(size * 2, '0');
    for (size_t i = 0; i < size; ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 15];
    }
    return text;
}

bool ParseKeyHex(const std::string& text, PublicKey& key) {
    if (text.size() != key.size() * 2) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        int value = 0;
        for (char c : text.substr(i * 2, 2)) {
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return false;
            value = value * 16 + digit;
        }
        key[i] = static_cast<unsigned char>(value);
    }
    return true;
}

LeagueFile ReadLeagueFile(const std::string& gameDir) {
    Reader at{gameDir + "/" + LeagueFileName};
    std::string text;
    try {
        text = platform::ReadRegularFile(at.file, LeagueFileLimit);
    } catch (const platform::FileError& e) {
        throw LeagueError(std::string(e.what()) + " (skarnvld-league(6) says what the league file holds)");
    }
    LeagueFile league;
    std::map<std::string, int> seen;  // key -> line
    std::istringstream lines(text);
    for (std::string raw; std::getline(lines, raw);) {
        ++at.line;
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        size_t equals = line.find('=');
        if (equals == std::string::npos) at.Fail("no \"=\" between a key and its value");
        std::string key = Lower(Trim(line.substr(0, equals)));
        std::string value = Trim(line.substr(equals + 1));
        if (value.empty()) at.Fail("\"" + key + "\" has no value");
        if (!Printable(value)) at.Fail("a control character in the value");
        if (key != "member" && !seen.emplace(key, at.line).second)
            at.Fail("\"" + key + "\" given twice (first on line " + std::to_string(seen[key]) + ")");
        seen.emplace(key, at.line);

        auto address = [&]() {
            auto a = ParseFtnAddress(value);
            if (!a) at.Fail("\"" + value + "\" is not an address like 2:250/1 or 2:250/1.3");
            return *a;
        };
        auto name = [&]() {
            if (value.size() > NameLimit) at.Fail("longer than " + std::to_string(NameLimit) + " characters");
            return value;
        };
        if (key == "league id") {
            bool fits = value.size() <= 32 && std::all_of(value.begin(), value.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
            });
            if (!fits) at.Fail("a league id is up to 32 letters, digits, \"-\" or \"_\"");
            league.leagueId = value;
        } else if (key == "league name") {
            league.leagueName = name();
        } else if (key == "board name") {
            league.boardName = name();
        } else if (key == "address") {
            league.address = address();
        } else if (key == "hub") {
            league.hub = address();
        } else if (key == "hub key") {
            if (!ParseKeyHex(value, league.hubKey)) at.Fail("a key is 64 hexadecimal digits (skarnvld-league keygen prints it)");
            league.hasHubKey = true;
        } else if (key == "inbound") {
            league.inbound = Absolute(gameDir, value);
        } else if (key == "outbound") {
            league.outbound = Absolute(gameDir, value);
        } else if (key == "outbound zone") {
            if (value.size() > 5 || !std::all_of(value.begin(), value.end(), ::isdigit) || std::stoi(value) < 1 ||
                std::stoi(value) > 32767)
                at.Fail("a zone is a number from 1 to 32767");
            league.outboundZone = std::stoi(value);
        } else if (key == "ansi bulletin") {
            league.ansiBulletin = Absolute(gameDir, value);
        } else if (key == "ascii bulletin") {
            league.asciiBulletin = Absolute(gameDir, value);
        } else if (key == "web page") {
            league.webPage = Absolute(gameDir, value);
            if (value.back() == '/') at.Fail("\"web page\" names the page's file, not a folder");
            if (WebDataPath(league.webPage) == league.webPage)
                at.Fail("\"web page\" names a .json file; that name is the page's JSON twin");
        } else if (key == "refused") {
            league.refused = Absolute(gameDir, value);
        } else if (key == "bulletin callers") {
            if (value == "all") {
                league.bulletinCallers = 0;
            } else {
                if (value.size() > 7 || !std::all_of(value.begin(), value.end(), ::isdigit) || std::stoi(value) < 1)
                    at.Fail("\"bulletin callers\" is a number from 1 up, or \"all\"");
                league.bulletinCallers = static_cast<size_t>(std::stoi(value));
            }
        } else if (key == "member") {
            std::istringstream words(value);
            std::string where, keyText, extra;
            words >> where >> keyText >> extra;
            LeagueMember member;
            auto a = ParseFtnAddress(where);
            if (!a) at.Fail("a member is its address and its key: member = 2:250/2 <64 hex digits>");
            member.address = *a;
            if (!ParseKeyHex(keyText, member.key) || !extra.empty())
                at.Fail("a member is its address and its key: member = 2:250/2 <64 hex digits>");
            for (const LeagueMember& m : league.members)
                if (m.address == member.address) at.Fail("member " + where + " listed twice");
            league.members.push_back(member);
        } else {
            at.Fail("unknown key \"" + key + "\"");
        }
    }
    for (const char* required : {"league id", "league name", "board name", "address", "hub", "inbound", "outbound",
                                 "ansi bulletin", "ascii bulletin"})
        if (!seen.count(required)) throw LeagueError(at.file + ": \"" + required + "\" is missing");
    if (league.IsHub() && league.hasHubKey)
        throw LeagueError(at.file + " line " + std::to_string(seen["hub key"]) +
                          ": this board is the hub; its own key is SKARNVLD.KEY, \"hub key\" is for members");
    if (!league.IsHub() && !league.hasHubKey) throw LeagueError(at.file + ": \"hub key\" is missing");
    if (!league.IsHub() && !league.members.empty())
        throw LeagueError(at.file + ": only the hub lists members (\"hub\" is not this board's address)");
    if (!league.webPage.empty())
        for (const std::string& page : {league.webPage, WebDataPath(league.webPage)})
            if (page == league.ansiBulletin || page == league.asciiBulletin)
                throw LeagueError(at.file + " line " + std::to_string(seen["web page"]) + ": \"web page\" and its twin " +
                                  "must not be the league's bulletins");
    if (!league.outboundZone) league.outboundZone = league.address.zone;
    if (league.refused.empty()) league.refused = gameDir + "/" + StateFolderName + "/refused";
    return league;
}
