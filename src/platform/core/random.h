#pragma once

#include <cstdint>

namespace platform
{

/// The world's one source of random draws: everything in the game that wants chance draws from the world's
/// Random (directly, or through a stream seeded from it), so that one seed fixes every draw of a run and a replay
/// or a scripted run is exact. Not thread-safe: main thread only.
class Random
{
public:
    /// The seed a world starts with when nobody chooses one.
    static constexpr uint64_t kDefaultSeed = 1;

    /// A source at the start of the sequence for `seed`.
    explicit Random(uint64_t seed = kDefaultSeed) { Reseed(seed); }

    /// Restarts the sequence: the draws after it are those of a new source made with `seed`.
    void Reseed(uint64_t seed)
    {
        _seed = seed;
        _state = seed;
    }
    /// The seed of the sequence being drawn (what a recording writes down).
    uint64_t Seed() const { return _seed; }

    /// 64 uniformly distributed bits.
    uint64_t NextBits();
    /// Uniform in [0, 1).
    float Next01();
    /// Uniform in [lo, hi); lo when hi <= lo.
    float Range(float lo, float hi);
    /// Uniform over the integers lo..hi inclusive; lo when hi <= lo.
    int RangeInclusive(int lo, int hi);
    /// A non-zero seed for a stream of its own (a shake, a particle system): one draw from this source.
    uint64_t NextSeed();

private:
    uint64_t _seed = kDefaultSeed;
    uint64_t _state = kDefaultSeed;
};

} // namespace platform
