// The game's one random source, seeded once from the time of day.
#pragma once

#include <cstdint>

void SeedRandom(double timeOfDay);
// A uniform draw from 0 to n - 1 (n > 0).
uint32_t RandomBelow(uint32_t n);
