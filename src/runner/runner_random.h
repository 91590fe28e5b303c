#pragma once

#include "platform/core/math.h"

namespace game::runner_random
{

// The chances the runner stage takes (which side a sliding obstacle starts on, which finish walls are armoured,
// where a curve bends), drawn from the current world's one random source, so that a run's seed fixes them all.

/// A whole number from `lo` to `hi`, both included (`lo` when `hi` is below it, or with no world).
int Int(int lo, int hi);
/// A number from `lo` to `hi` (either order; `lo` with no world).
float Float(float lo, float hi);
/// A point inside the ball of radius 1, never the centre itself.
platform::Vec3 InsideUnitSphere();

} // namespace game::runner_random
