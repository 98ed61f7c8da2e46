#include "game/state.h"

GameState Game;

void ResetGame() { Game = GameState{}; }
