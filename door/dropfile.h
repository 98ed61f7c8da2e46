// The board's drop file: who is calling, for how long, with what terminal,
// and whether anyone is on the line at all.
#pragma once

#include <string>
#include <string_view>

enum class DropFormat { Unknown, CallInfo, SfDoors, DoorSys, ChainTxt, DorInfo, Door32 };

// What DOOR32.SYS says of the caller's line (the other formats say nothing:
// the configuration's port line and the FOSSIL word decide).
struct DroppedLine {
    bool door32 = false;
    int commType = 0;  // 0 local, 1 serial, 2 telnet
    int handle = -1;   // the inherited descriptor; -1 for none
    std::string speed; // line 3, trimmed
};
extern DroppedLine DropLine;

// The node number the drop file itself names: DOOR.SYS line 4, DOOR32.SYS
// line 11, the digit of a DORINFOx.DEF name (1 to 9); 0 when it names none.
// The other formats carry no node of the board's.
extern int DropFileNode;

// The format a configured drop-file name stands for.  The five fixed names
// count in any letter case; a DORINFO name only as written in capitals.
DropFormat DropFileFormat(std::string_view name);

// Reads DropFilePath in the format DropFileName names, into CallerName, the
// time allowance (SetTimeLimit), DisplayMode, RipMode, LocalMode and
// ConnectText.  A missing, unreadable or unknown drop file ends the program
// through the error trap with its start-up message.
void ReadDropFile();
