#pragma once

namespace platform
{

/// Runs every live tween on the game clock. (Being written: kinds, eases, loops, ids, kill and complete.)
class TweenEngine
{
public:
    /// Advances every tween by one frame; called by the world after the per-frame hooks.
    void Advance(float scaledDelta, float unscaledDelta);
};

} // namespace platform
