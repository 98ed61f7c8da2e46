// The month's standings on the board's web site: an HTML page beside the
// score bulletins, with the same players, order and scores as they list,
// and its JSON twin for boards that build pages of their own.  Written at
// the path SKARNVLD.WEB names (door/web_path.h), and only then.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/player_record.h"

// The standings the two files show, read from the records.
struct WebStandings {
    const std::vector<PlayerRecord>& players;
    const std::vector<size_t>& ranking;  // indices into players, best first
};

// The JSON twin without the moment it was written: what decides whether
// the standings have changed since the files were last written.
std::string MakeWebData(const WebStandings& standings);
// The page, saying it was written at `written` (as the door shows a date
// and time).
std::string MakeWebPage(const WebStandings& standings, const std::string& written);

// Writes the page and then its twin when Session.WebPagePath is set and the
// standings differ from those in the twin there (or a file is missing).
// Each is replaced whole, as the bulletins are, unless a node that read
// later than `readAt` has written it since.  A page that cannot be written
// is noted for the sysop; the session ends as it would without one.
void WriteWebPage(const WebStandings& standings, int64_t readAt);
