// The month's score board with the two champions.
#pragma once

#include "door/session.h"

void ShowScoreBoard(bool saveFirst);
