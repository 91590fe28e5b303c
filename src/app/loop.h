#pragma once

#include "platform/core/math.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform
{
class World;
} // namespace platform

namespace app
{

class SessionRecorder;

/// Wall-clock seconds and sleeps as the window's frame pacing sees them; tests put in a clock whose frames take
/// uneven times.
class FrameClock
{
public:
    virtual ~FrameClock() = default;
    /// Seconds on a clock that never goes back.
    virtual double Now() = 0;
    /// Sleeps until Now() reaches `t` (or a little past it, as sleeps do).
    virtual void SleepUntil(double t) = 0;
};

/// The process's steady clock.
FrameClock& SteadyFrameClock();

/// Paces frames at a fixed rate against absolute deadlines: each deadline is one period after the last whatever a
/// sleep overshot by, so a frame that fits its period holds the rate exactly, and a late frame is made up by the
/// next. A frame more than a period late starts a fresh schedule rather than rushing frames to catch up.
class FramePacer
{
public:
    /// Starts the schedule now: the first frame is due one period from now.
    FramePacer(FrameClock& clock, double rate);
    /// Sleeps until the next frame is due; returns the real seconds since the last frame began.
    double NextFrame();
    /// Starts afresh from now (after a pause): the time away is not handed to the next frame.
    void Restart();

private:
    FrameClock& _clock;
    double _period;
    double _deadline;
    double _last;
};

/// What the loop is asked to do (made from the command line and the session being replayed).
struct LoopSettings
{
    bool headless = false;
    std::optional<double> seconds;
    std::optional<long> frames;
    std::string screenshot;
    double screenshotAt = 0;
    /// The real length of each frame, when replaying a recording: frames it covers take these, window or not.
    const std::vector<float>* steps = nullptr;
    /// The size of the offscreen surface a headless run renders its screenshot on (a replay's recorded size).
    std::optional<platform::Vec2> surfaceSize;
    /// Notes every frame stepped; may be null.
    SessionRecorder* recorder = nullptr;
    /// The input file, for messages about a recording the replay has left.
    std::string inputPath;
};

/// Seams the tests use to play a windowed session: the wall clock the window paces by, and a hook run at the top
/// of every pass of the loop, paused or not (tests push window events there).
struct LoopHooks
{
    FrameClock* clock = nullptr;
    std::function<void(long pass)> beforePoll;
};

/// When a run stops: after `frames` frames (-1: no limit) or `seconds` of game time; a headless run whose game time
/// stands still (time scale 0) stops after `frameCap` frames.
struct LoopLimits
{
    double seconds;
    long frames;
    double frameCap;
};

/// The limits the settings ask for; headless with none asked: a recording's frames, else up to the screenshot,
/// else ten seconds.
LoopLimits LimitsFor(const LoopSettings& settings, bool headless);

/// How the loop ended.
struct LoopResult
{
    /// 0, or the process exit code of a failure (no GL for a screenshot, a screenshot that cannot be written).
    int exitCode = 0;
    /// The run went headless (asked to, or for want of a display).
    bool headless = false;
    /// A recorded event met a game clock other than its own: the replay left the recording.
    bool leftRecording = false;
};

/// Runs frames until the limit, the end of the game or the window closing. In a window it paces frames at the
/// target rate and, while the window is inactive (minimised, hidden, unfocused), steps and renders nothing.
LoopResult RunLoop(platform::World& world, const LoopSettings& settings, const LoopHooks& hooks = {});

} // namespace app
