#include "league/packet.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>

#include "league/repeats.h"

namespace {

const char* const MagicV1 = "SKARNVLD LEAGUE 1";
const char* const MagicV2 = "SKARNVLD LEAGUE 2";

std::string Hex(std::string_view bytes) {
    return HexText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}


[[noreturn]] void Refuse(const std::string& reason) { throw PacketRefused{reason}; }

// Walks the packet line by line; every piece must be exactly where the
// format has it.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}

    std::string_view Next(const char* what) {
        size_t end = rest_.find('\n');
        if (end == std::string_view::npos) Refuse(std::string("torn: it ends before the ") + what + " line");
        std::string_view line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        ++number_;
        return line;
    }
    // The words of the next line after its keyword, which it must start
    // with; no line has more than five.
    struct Words {
        std::array<std::string_view, 5> word;
        std::string_view operator[](size_t i) const { return word[i]; }
    };
    Words Take(const char* keyword, size_t count) { return Split(Next(keyword), keyword, count); }
    Words Split(std::string_view line, const char* keyword, size_t count) {
        Words words;
        size_t end = line.find(' ');
        if (line.substr(0, end) != keyword) Fail(std::string("\"") + keyword + "\" expected");
        size_t n = 0;
        while (end != std::string_view::npos) {
            size_t at = end + 1;
            end = line.find(' ', at);
            if (n == count) Fail(std::string("the \"") + keyword + "\" line has the wrong number of words");
            words.word[n] = line.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
            if (words.word[n++].empty()) Fail("an empty word");
        }
        if (n != count) Fail(std::string("the \"") + keyword + "\" line has the wrong number of words");
        return words;
    }
    [[noreturn]] void Fail(const std::string& why) const { Refuse("line " + std::to_string(number_) + ": " + why); }
    size_t Offset(std::string_view whole) const { return whole.size() - rest_.size(); }
    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
    int number_ = 0;
};

template <class Int>
Int Number(Lines& lines, std::string_view word, Int low, Int high, const char* what) {
    bool negative = !word.empty() && word[0] == '-';
    std::string_view digits = negative ? word.substr(1) : word;
    bool plain = !digits.empty() && digits.size() <= 20 && (digits.size() == 1 || digits[0] != '0') &&
                 (!negative || digits != "0");
    for (char c : digits) plain = plain && c >= '0' && c <= '9';
    Int value{};
    if (plain) {
        auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        plain = error == std::errc() && end == word.data() + word.size();
    }
    if (!plain || value < low || value > high) lines.Fail(std::string("a bad ") + what);
    return value;
}

int HexDigit(char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; }

std::string HexBytes(Lines& lines, std::string_view word, size_t most, const char* what) {
    if (word.size() % 2 || word.size() / 2 > most) lines.Fail(std::string("a bad ") + what);
    std::string bytes(word.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        int high = HexDigit(word[2 * i]), low = HexDigit(word[2 * i + 1]);
        if (high < 0 || low < 0) lines.Fail(std::string("a bad ") + what);
        bytes[i] = static_cast<char>(high * 16 + low);
    }
    return bytes;
}

// A name as the records hold it once trailing blanks are cut: at least one
// byte, not ending in a blank or NUL.
std::string Name(Lines& lines, std::string_view word, size_t most, const char* what) {
    std::string name = HexBytes(lines, word, most, what);
    if (name.empty() || name.back() == ' ' || name.back() == '\0') lines.Fail(std::string("a bad ") + what);
    return name;
}

FtnAddress Address(Lines& lines, std::string_view word) {
    auto a = ParseFtnAddress(word);
    if (!a) lines.Fail("a bad address");
    return *a;
}

bool LeagueIdFits(std::string_view id) {
    if (id.empty() || id.size() > 32) return false;
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

constexpr Money MaxScore = std::numeric_limits<Money>::max();

}  // namespace

std::string EncodePacket(const Packet& p, const SecretKey& key) {
    std::string text;
    text.reserve(128 + p.boards.size() * 80 + p.entries.size() * 96);
    const bool v2 = p.kind == PacketKind::Table;
    text += v2 ? MagicV2 : MagicV1;
    text += "\nkind ";
    text += p.kind == PacketKind::Table ? "table" : "standings";
    text += "\nleague " + p.leagueId + "\nname " + Hex(p.leagueName) + "\nfrom " + AddressText(p.from) + "\nmonth " + MonthText(p.month) +
            "\nserial " + std::to_string(p.serial) + "\nmade " + std::to_string(p.made) + "\n";
    if (p.kind == PacketKind::Table) {
        if (p.hasChampion)
            text += "champion " + std::to_string(p.championScore) + " " + Hex(p.championName) + " " +
                    Hex(p.championBoard) + "\n";
        else
            text += "champion none\n";
    }
    text += "boards " + std::to_string(p.boards.size()) + "\n";
    for (const LeagueBoard& b : p.boards) text += "b " + AddressText(b.address) + " " + Hex(b.name) + "\n";
    text += "callers " + std::to_string(p.entries.size()) + "\n";
    // Each line made in a buffer of its own and added at once: a table may
    // hold hundreds of thousands.
    static const char digits[] = "0123456789abcdef";
    std::string line;
    line.reserve(160);
    char number[24];
    auto put = [&](auto value) {
        line.append(number, std::to_chars(number, number + sizeof number, value).ptr);
        line += ' ';
    };
    for (const LeagueEntry& e : p.entries) {
        line.assign("c ");
        put(e.board);
        put(e.score);
        put(e.days);
        put(e.lastDay);
        for (char c : e.name) {
            auto u = static_cast<unsigned char>(c);
            line += digits[u >> 4];
            line += digits[u & 15];
        }
        line += '\n';
        text += line;
    }
    if (v2) {
        text += "receipts " + std::to_string(p.receipts.size()) + "\n";
        for (const Receipt& r : p.receipts)
            text += "r " + AddressText(r.member) + " " + std::to_string(r.serial) + (r.taken ? " taken " : " refused ") +
                    Hex(r.note) + "\n";
    }
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                         key.data());
    text += "sig " + HexText(signature, sizeof signature) + "\n";
    return text;
}

ReadPacket ParsePacket(std::string_view bytes) {
    if (bytes.size() > MaxPacketBytes) Refuse("larger than " + std::to_string(MaxPacketBytes) + " bytes");
    if (bytes.empty()) Refuse("torn: the file is empty");
    ReadPacket read;
    Packet& p = read.packet;
    Lines lines(bytes);
    std::string_view magic = lines.Next("first");
    if (magic == MagicV1) p.version = 1;
    else if (magic == MagicV2) p.version = 2;
    else lines.Fail("not a league packet of this version");
    auto kind = lines.Take("kind", 1)[0];
    if (kind == "standings") p.kind = PacketKind::Standings;
    else if (kind == "table") p.kind = PacketKind::Table;
    else lines.Fail("an unknown kind");
    p.leagueId = std::string(lines.Take("league", 1)[0]);
    if (!LeagueIdFits(p.leagueId)) lines.Fail("a bad league id");
    p.leagueName = Name(lines, lines.Take("name", 1)[0], MaxLeagueName, "league name");
    p.from = Address(lines, lines.Take("from", 1)[0]);
    auto month = ParseMonthText(lines.Take("month", 1)[0]);
    if (!month) lines.Fail("a bad month");
    p.month = *month;
    p.serial = Number<uint64_t>(lines, lines.Take("serial", 1)[0], 1, uint64_t{1} << 62, "serial");
    p.made = Number<int64_t>(lines, lines.Take("made", 1)[0], 0, int64_t{1} << 40, "time");
    if (p.kind == PacketKind::Table) {
        std::string_view line = lines.Next("champion");
        if (line != "champion none") {
            auto w = lines.Split(line, "champion", 3);
            p.hasChampion = true;
            p.championScore = Number<Money>(lines, w[0], -MaxScore, MaxScore, "score");
            p.championName = Name(lines, w[1], MaxCallerName, "name");
            p.championBoard = Name(lines, w[2], MaxBoardName, "board name");
        }
    }
    // A version 2 table may be of a month nobody has sent yet.
    const size_t fewestBoards = p.version >= 2 && p.kind == PacketKind::Table ? 0 : 1;
    size_t boards = Number<size_t>(lines, lines.Take("boards", 1)[0], fewestBoards, MaxBoards, "count of boards");
    if (p.kind == PacketKind::Standings && boards != 1) lines.Fail("standings come from one board");
    for (size_t i = 0; i < boards; ++i) {
        auto w = lines.Take("b", 2);
        LeagueBoard b{Address(lines, w[0]), Name(lines, w[1], MaxBoardName, "board name")};
        for (const LeagueBoard& other : p.boards)
            if (other.address == b.address) lines.Fail("a board listed twice");
        p.boards.push_back(std::move(b));
    }
    if (p.kind == PacketKind::Standings && !(p.boards[0].address == p.from)) lines.Fail("the board is not the sender");
    size_t callers = Number<size_t>(lines, lines.Take("callers", 1)[0], 0, MaxCallers, "count of callers");
    // Each caller line takes at least 14 bytes: a count larger than the
    // packet can hold is refused before anything is reserved for it.
    if (callers > bytes.size() / 14) lines.Fail("more callers than the packet holds");
    p.entries.reserve(callers);
    for (size_t i = 0; i < callers; ++i) {
        auto w = lines.Take("c", 5);
        LeagueEntry e;
        if (boards == 0) lines.Fail("a caller of no board");
        e.board = Number<uint32_t>(lines, w[0], 0, static_cast<uint32_t>(boards - 1), "board number");
        e.score = Number<Money>(lines, w[1], -MaxScore, MaxScore, "score");
        e.days = Number<int16_t>(lines, w[2], 0, 31, "count of days");
        e.lastDay = Number<int16_t>(lines, w[3], 0, 31, "day");
        e.name = Name(lines, w[4], MaxCallerName, "name");
        if (p.kind == PacketKind::Table && !p.entries.empty() && p.entries.back().score < e.score)
            lines.Fail("a table out of rank order");
        p.entries.push_back(std::move(e));
    }
    const auto& entries = p.entries;
    std::vector<bool> repeated = LaterRepeats(entries.size(), [&](size_t i) {
        return std::to_string(entries[i].board) + " " + MatchKey(entries[i].name);
    });
    for (size_t i = 0; i < repeated.size(); ++i)
        if (repeated[i]) Refuse("caller " + std::to_string(i + 1) + " is listed twice");
    if (p.version >= 2 && p.kind == PacketKind::Table) {
        size_t receipts = Number<size_t>(lines, lines.Take("receipts", 1)[0], 0, MaxBoards, "count of receipts");
        for (size_t i = 0; i < receipts; ++i) {
            auto w = lines.Take("r", 4);
            Receipt r;
            r.member = Address(lines, w[0]);
            r.serial = Number<uint64_t>(lines, w[1], 1, uint64_t{1} << 62, "serial");
            if (w[2] != "taken" && w[2] != "refused") lines.Fail("a receipt is taken or refused");
            r.taken = w[2] == "taken";
            r.note = Name(lines, w[3], MaxReceiptNote, "note");
            for (const Receipt& other : p.receipts)
                if (other.member == r.member) lines.Fail("a member with two receipts");
            p.receipts.push_back(std::move(r));
        }
    }
    read.signedPart = bytes.substr(0, lines.Offset(bytes));
    auto sig = lines.Take("sig", 1)[0];
    std::string signature = HexBytes(lines, sig, SignatureBytes, "signature");
    if (signature.size() != SignatureBytes) lines.Fail("a bad signature");
    std::copy(signature.begin(), signature.end(), read.signature.begin());
    if (!lines.Rest().empty()) lines.Fail("bytes after the signature");
    return read;
}

bool SignedBy(const ReadPacket& read, const PublicKey& key) {
    return crypto_sign_verify_detached(read.signature.data(),
                                       reinterpret_cast<const unsigned char*>(read.signedPart.data()),
                                       read.signedPart.size(), key.data()) == 0;
}
