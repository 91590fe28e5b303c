#pragma once

#include "platform/core/math.h"

namespace game
{

// The chance draws of the creatures, the loot and the conversions, from the current world's one random source, so
// that a run's seed fixes them all and a scripted run or a replay draws the same every time.

/// Uniform in [lo, hi], both ends included; lo when hi <= lo.
float RandomRange(float lo, float hi);
/// Uniform over the whole numbers lo..hi, both included; lo when hi <= lo.
int RandomInt(int lo, int hi);
/// A uniform point inside the unit disc (x, y).
platform::Vec2 RandomInsideUnitCircle();

} // namespace game
