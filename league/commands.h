// The program's commands.  Each reads the league file of gameDir, works,
// writes what it did to `out` and returns the exit status; what the sysop
// must put right is thrown as LeagueError.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

int RunKeygen(const std::string& gameDir, std::ostream& out);
int RunExport(const std::string& gameDir, int64_t now, std::ostream& out);
int RunImport(const std::string& gameDir, int64_t now, std::ostream& out);
int RunStatus(const std::string& gameDir, int64_t now, std::ostream& out);
