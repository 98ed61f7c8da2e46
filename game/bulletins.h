// The two score bulletins for the board.
#pragma once

void WriteBulletins();
