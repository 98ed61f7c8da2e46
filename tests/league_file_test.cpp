// The league file as the sysop writes it, and where the mailer's outbound
// keeps a board's mail.
#include <gtest/gtest.h>

#include <fstream>

#include "league/ftn_address.h"
#include "league/league_file.h"
#include "tests/fakes.h"

namespace {

const std::string Key(64, 'a');

std::string Member() {
    return "league id = NORTH\nleague name = The Northern League\nboard name = North Point\naddress = 1:1/2\n"
           "hub = 1:1/1\nhub key = " + Key + "\ninbound = mail/in\noutbound = /var/spool/out\n"
           "ansi bulletin = LEAGUE.ANS\nascii bulletin = LEAGUE.ASC\n";
}

// What reading the file says is wrong with it ("" when nothing).
std::string Complaint(const GameDirectory& dir, const std::string& text) {
    dir.WriteFile(LeagueFileName, text);
    try {
        ReadLeagueFile(dir.Path());
        return "";
    } catch (const LeagueError& e) {
        return e.what();
    }
}

TEST(LeagueFileTest, AMistakeIsNamedWithItsLine) {
    GameDirectory dir;
    EXPECT_EQ(Complaint(dir, Member()), "");
    LeagueFile league = ReadLeagueFile(dir.Path());
    EXPECT_EQ(league.inbound, dir.Path() + "/mail/in");
    EXPECT_EQ(league.outbound, "/var/spool/out");
    EXPECT_EQ(league.outboundZone, 1);
    EXPECT_FALSE(league.IsHub());

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"address = 1:1/2\n", "line 11: \"address\" given twice (first on line 4)"},
        {"address 1:1/2\n", "line 11: no \"=\" between a key and its value"},
        {"colour = blue\n", "line 11: unknown key \"colour\""},
        {"refused = x\nhub key = b\n", "line 12: \"hub key\" given twice"},
        {"member = 1:1/3 " + Key + "\n", "only the hub lists members"},
        {"league id = NORTH/../x\n", "\"league id\" given twice"},
        {"board name =   \n", "line 11: \"board name\" has no value"},
        {"outbound zone = 0\n", "line 11: a zone is a number from 1 to 32767"},
    };
    for (const auto& [line, complaint] : cases) {
        std::string said = Complaint(dir, Member() + line);
        EXPECT_NE(said.find(complaint), std::string::npos) << line << " -> " << said;
        EXPECT_NE(said.find(LeagueFileName), std::string::npos) << said;
    }
    EXPECT_NE(Complaint(dir, "league id = NORTH\n").find("\"league name\" is missing"), std::string::npos);
    std::string text = Member();
    text.replace(text.find("hub = 1:1/1"), 11, "hub = 1:1");
    EXPECT_NE(Complaint(dir, text).find("line 5: \"1:1\" is not an address"), std::string::npos);
    std::string hub = Member();
    hub.replace(hub.find("address = 1:1/2"), 15, "address = 1:1/1");
    EXPECT_NE(Complaint(dir, hub).find("line 6: this board is the hub"), std::string::npos) << Complaint(dir, hub);
}

// Binkley-style names: net and node in four hex digits each, a zone other
// than the default one in outbound.ZZZ, a point in its own folder.
TEST(LeagueFileTest, OutboundNames) {
    const std::vector<std::tuple<std::string, int, std::string>> cases = {
        {"2:5020/1042", 2, "/o/139c0412"},
        {"2:250/1", 2, "/o/00fa0001"},
        {"1:234/56", 2, "/o.001/00ea0038"},
        {"2:250/1.7", 2, "/o/00fa0001.pnt/00000007"},
        {"21:4/100.32767", 2, "/o.015/00040064.pnt/00007fff"},
    };
    for (const auto& [address, zone, base] : cases) {
        auto a = ParseFtnAddress(address);
        ASSERT_TRUE(a) << address;
        EXPECT_EQ(OutboundBase("/o", zone, *a), base);
        EXPECT_EQ(AddressText(*a), address);
    }
    for (const char* bad : {"", "2:250", "0:1/1", "2:250/01", "2:250/1.", "2:32768/1", "2:250/1@fidonet", " 2:250/1", "2:-1/1"})
        EXPECT_FALSE(ParseFtnAddress(bad)) << bad;
}

}  // namespace
