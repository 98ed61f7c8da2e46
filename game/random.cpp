#include "game/random.h"

#include <cstring>
#include <random>

namespace {

std::mt19937_64& Generator() {
    static std::mt19937_64 generator;
    return generator;
}

}  // namespace

void SeedRandom(double timeOfDay) {
    // Every bit of the time, fractions included, goes into the seed.
    uint64_t bits;
    std::memcpy(&bits, &timeOfDay, sizeof bits);
    std::seed_seq seed{static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32)};
    Generator().seed(seed);
}

uint32_t RandomBelow(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(Generator()); }
