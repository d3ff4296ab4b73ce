#pragma once
// The 15-bit pseudo-random generator that object ids are drawn from
// (values 0..32767, the classic linear congruential rule).

#include <cstdint>

namespace vx {

constexpr int RandMax = 32767;

// Next value, 0..32767. Thread-safe.
int Rand();
// Restarts the sequence.
void SRand(uint32_t seed);
// Seeds from the clock the first time it is called; later calls do nothing.
void SeedRandOnce();

} // namespace vx
