#include "platform/core/random.h"

namespace platform
{

uint64_t Random::NextBits()
{
    // SplitMix64: one add and three mixes per draw, every seed (zero included) gives a full-period sequence.
    uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

float Random::Next01()
{
    // The top 24 bits fill a float's mantissa exactly, so the result is never rounded up to 1.
    return static_cast<float>(NextBits() >> 40) * (1.0f / 16777216.0f);
}

float Random::Range(float lo, float hi)
{
    if (!(hi > lo))
    {
        return lo;
    }
    const float v = lo + (hi - lo) * Next01();
    // lo + span * 0.99999994 can round up to hi itself when lo is large next to the span.
    return v < hi ? v : lo;
}

int Random::RangeInclusive(int lo, int hi)
{
    if (hi <= lo)
    {
        return lo;
    }
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo) + 1;
    // Multiply-shift of 32 random bits: the span is at most 2^32, so the product fits and no modulo bias creeps in
    // beyond span / 2^32 (far below anything a game can see).
    const uint64_t pick = ((NextBits() >> 32) * span) >> 32;
    return static_cast<int>(static_cast<int64_t>(lo) + static_cast<int64_t>(pick));
}

uint64_t Random::NextSeed()
{
    const uint64_t s = NextBits();
    return s != 0 ? s : 0x9E3779B97F4A7C15ull;
}

} // namespace platform
