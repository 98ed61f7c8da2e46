// The player data editor (being written).
#include "door/session.h"
#include "sysop/tools.h"

void RunEditor() { DoorShutdown(); }
