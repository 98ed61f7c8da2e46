// Any bytes as the player and champion files: the daily check, finding the
// caller, saving, and the reads of the board and the bulletins.
#include <string>

#include "door/session.h"
#include "game/records.h"
#include "tests/fuzz/fuzz_session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    FuzzSession session;
    // The first byte: where the champion file ends and the player file begins,
    // and whether this is a multi-node board.
    size_t split = std::min<size_t>(size - 1, 1 + data[0] % 128);
    std::string champion(reinterpret_cast<const char*>(data + 1), split - 1);
    std::string players(reinterpret_cast<const char*>(data + split), size - split);
    Session.MultiNode = data[0] & 0x80;
    Session.CallerName = "FUZZY";
    FuzzDirectory().WriteFile("SKARNVLD.CHP", champion);
    FuzzDirectory().WriteFile("SKARNVLD.DAT", players);
    std::remove("SKARNVLD.TMP");
    Contained([] {
        DailyCheck();
        ReadPlayers(RecordCount::Nearest);
        LoadPlayer();
        Game.Player.MonthlyScore += 100 * MoneyPerPoint;
        SavePlayer();
        RankPlayers(ReadPlayers());
    });
    return 0;
}
