// Sending a file through the mailer: a file attach in the Binkley-style
// outbound, "^" before its path so that the mailer deletes it once sent.
#pragma once

#include <string>
#include <vector>

#include "league/ftn_address.h"
#include "league/league_file.h"
#include "platform/plain_files.h"

// Attaches `path` for `to`, in place of any earlier attach of ours of the
// same stream (a file in `ours` whose name starts with `stream`) that the
// mailer has not sent yet; those files are deleted.  The outbound is
// changed under the node's busy flag, so the mailer never reads a half
// written list nor sends a file while it is replaced.
void AttachFile(const LeagueFile& league, const FtnAddress& to, const std::string& path, const std::string& ours,
                const std::string& stream, platform::Durable durable = platform::Durable::Now);

// Removes the node's busy and call flags (.bsy, .csy) left by a mailer that
// is gone, so that the next session is not refused for a dead one; the
// paths removed.
std::vector<std::string> ClearStaleFlags(const LeagueFile& league, const FtnAddress& node);
