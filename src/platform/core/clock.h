#pragma once

namespace platform
{

/// Frame times summed in double land a hair either side of a duration: whatever is timed on the game clock (tweens,
/// delayed calls, waits) ends once less than this is left, so that 0.5 s at 60 Hz ends on the 30th frame, not the
/// 31st.
inline constexpr double kTimeSlack = 1e-6;

/// The game clock. Everything that runs on game time reads `deltaTime`, which is the frame's real time clamped to
/// `maxDeltaTime` and multiplied by `timeScale`; a time scale of 0 freezes it all.
struct GameClock
{
    /// Scaled seconds of this frame.
    float deltaTime = 0;
    /// Real seconds of this frame, clamped.
    float unscaledDeltaTime = 0;
    /// Scaled seconds since start.
    double time = 0;
    /// Real seconds since start.
    double realtime = 0;
    float timeScale = 1;
    /// Scaled seconds per physics step.
    float fixedDeltaTime = 0.02f;
    float maxDeltaTime = 1.0f / 3.0f;
    int targetFrameRate = 60;
    /// Frames completed.
    long frameCount = 0;
    /// Scaled time not yet consumed by physics steps.
    float physicsAccumulator = 0;
};

} // namespace platform
