#include "game/random.h"

#include <cstring>
#include <memory>
#include <random>

namespace {

// The generator's state (2.5 kB) is made at the first draw, from the seed
// noted at the start: a caller who never plays leaves it untouched, and a
// node idle at the menu keeps no pages for it.
struct Seed {
    bool given = false;
    uint64_t bits = 0;
} seed;
std::unique_ptr<std::mt19937_64> generator;

std::mt19937_64& Generator() {
    if (!generator) {
        generator = std::make_unique<std::mt19937_64>();
        if (seed.given) {
            std::seed_seq sequence{static_cast<uint32_t>(seed.bits), static_cast<uint32_t>(seed.bits >> 32)};
            generator->seed(sequence);
        }
    }
    return *generator;
}

}  // namespace

void SeedRandom(double timeOfDay) {
    // Every bit of the time, fractions included, goes into the seed.
    std::memcpy(&seed.bits, &timeOfDay, sizeof seed.bits);
    seed.given = true;
    generator.reset();
}

uint32_t RandomBelow(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(Generator()); }
