#pragma once

#include "platform/core/math.h"

#include <cstdint>

namespace game::runner_random
{

// The chances the runner stage takes (which side a sliding obstacle starts on, which finish walls are armoured,
// where a curve bends). One seeded stream for the process, so a headless run with the same input plays the same.

/// A whole number from `lo` to `hi`, both included (`lo` when `hi` is below it).
int Int(int lo, int hi);
/// A number from `lo` to `hi` (either order).
float Float(float lo, float hi);
/// A point inside the ball of radius 1, never the centre itself.
platform::Vec3 InsideUnitSphere();
/// Restarts the stream from `seed` (tests that want a fixed sequence).
void Seed(uint32_t seed);

} // namespace game::runner_random
