// The two score bulletins for the board, and beside them the standings'
// web page when the sysop has asked for one (game/web_page.h).
#pragma once

void WriteBulletins();
