#pragma once
// The game's one random source: a 32-bit linear congruential state, 0 at program start and
// never reseeded. Every draw is part of the game's behaviour: the same events give the same
// game on every run.
#include <cstdint>

class RandomSource {
  public:
    // A value from 0 to n - 1: the high 32 bits of the 64-bit product of the new state and n.
    std::uint32_t Next(std::uint32_t n) {
        state = state * 134775813u + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state) * n) >> 32);
    }
    std::uint32_t state = 0;
};
