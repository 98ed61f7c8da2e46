// The ways out of a session: the closing itself, the end-of-game question
// and the caller's quit question.
#pragma once

#include <cstdint>

[[noreturn]] void CloseGame();
[[noreturn]] void GameOver(bool noBanner);
void QuitPrompt();
