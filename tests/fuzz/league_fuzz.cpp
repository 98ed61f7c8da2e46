// Any bytes as a league packet from the mail: read, checked against a key,
// and, when its form holds, shown as the league's bulletins.
#include <string>

#include "league/league_bulletins.h"
#include "league/merge.h"
#include "league/packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        ReadPacket read = ParsePacket(bytes);
        PublicKey key{};
        key[0] = 1;
        SignedBy(read, key);
        Packet& p = read.packet;
        if (!SameStandings(p, p)) __builtin_trap();
        if (p.kind == PacketKind::Standings) {
            // As the hub would merge it with itself for two months.
            std::vector<BoardPacket> boards = {{p.from, p.boards[0].name, p.entries}};
            p = MergeTable(boards, boards);
        }
        // Every caller, and the few a board with a small "bulletin callers" shows.
        LeagueBulletins all = MakeLeagueBulletins(p);
        LeagueBulletins few = MakeLeagueBulletins(p, ChooseLeagueRows(p, p.boards.empty() ? FtnAddress{} : p.boards.back().address, 2));
        for (const std::string* plain : {&all.plain, &few.plain})
            for (char c : *plain)
                if ((static_cast<unsigned char>(c) < 32 && c != '\f' && c != '\r' && c != '\n') || c == 127 ||
                    static_cast<unsigned char>(c) == 255)
                    __builtin_trap();
    } catch (const PacketRefused&) {
    }
    return 0;
}
