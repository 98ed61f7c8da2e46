// How much of each file it reads whole the door takes: a broken board or a
// mistaken link (a drop file that is /dev/zero, ten megabytes of short
// lines) must cost a bounded read, never the machine's memory.
#pragma once

#include <cstddef>

#include "platform/files.h"

// Thirteen lines are used; paths may be long.
constexpr platform::LineBounds ConfigLines{64, 4096};
// The longest drop file (DOOR.SYS) has 52 lines of a few dozen characters.
constexpr platform::LineBounds DropFileLines{64, 512};
// Hundreds of pages of 80-column text.
constexpr platform::LineBounds InstructionLines{4000, 512};
// The text library is about ten kilobytes, a title screen a few.  A title
// screen goes to the caller whole, so it stays well inside what the line
// may hold back for a slow caller (a megabyte).
constexpr size_t LibraryBytes = 4u << 20;
constexpr size_t ScreenBytes = 512u << 10;
