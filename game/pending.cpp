// Placeholders for the parts of the game that later work fills in; each one
// keeps a session whole and writes nothing.  Every file that builds one of
// these parts removes its lines here.
#include "game/bulletins.h"
#include "game/entry.h"
#include "game/records.h"
#include "game/scoreboard.h"
#include "game/table.h"

