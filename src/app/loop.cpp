#include "app/loop.h"

#include "app/session.h"
#include "platform/core/input.h"
#include "platform/core/world.h"
#include "platform/render/render.h"
#include "platform/render/window.h"
#include "platform/ui/ui_system.h"

#include <chrono>
#include <cmath>
#include <fmt/format.h>
#include <thread>

namespace app
{

namespace
{

class SteadyClock final : public FrameClock
{
public:
    double Now() override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void SleepUntil(double t) override
    {
        const auto when = std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(t)));
        std::this_thread::sleep_until(when);
    }
};

#if !defined(__EMSCRIPTEN__)
// A paused game looks for its return this often (and for a quit): seldom enough to cost nothing.
constexpr int kPausedWaitMs = 100;
#endif

} // namespace

LoopLimits LimitsFor(const LoopSettings& s, bool headless)
{
    LoopLimits l{1e300, -1, 1e300};
    if (s.frames)
    {
        l.frames = *s.frames;
    }
    else if (s.seconds)
    {
        l.seconds = *s.seconds;
    }
    else if (headless && s.steps && !s.steps->empty())
    {
        // A recording replays to its last frame.
        l.frames = static_cast<long>(s.steps->size());
    }
    else if (headless)
    {
        // Headless with nothing asked: long enough for a screenshot, else ten seconds of play.
        l.seconds = s.screenshot.empty() ? 10.0 : s.screenshotAt + 1e-3;
    }
    if (headless && l.seconds < 1e299)
    {
        l.frameCap = l.seconds * 60.0 * 4.0 + 600.0;
    }
    return l;
}

FrameClock& SteadyFrameClock()
{
    static SteadyClock clock;
    return clock;
}

FramePacer::FramePacer(FrameClock& clock, double rate) : _clock(clock), _period(1.0 / rate), _deadline(0), _last(0)
{
    Restart();
}

void FramePacer::Restart()
{
    _last = _clock.Now();
    _deadline = _last + _period;
}

double FramePacer::NextFrame()
{
    double now = _clock.Now();
    if (now < _deadline)
    {
        _clock.SleepUntil(_deadline);
        now = _clock.Now();
    }
    // Sleeping to the deadline rather than for a period keeps what a sleep overshot from adding up frame after
    // frame; a stall longer than a period is not made up, or the frames after it would come in a burst.
    _deadline = now - _deadline > _period ? now + _period : _deadline + _period;
    const double step = now - _last;
    _last = now;
    return step;
}

#if !defined(__EMSCRIPTEN__)
// A browser calls the frames itself: its loop is in loop_web.cpp.
LoopResult RunLoop(platform::World& world, const LoopSettings& settings, const LoopHooks& hooks)
{
    LoopResult result;
    bool headless = settings.headless;
    std::unique_ptr<platform::Window> window;
    platform::Renderer renderer;
    std::string error;
    const bool wantsShot = !settings.screenshot.empty();
    platform::WindowOptions offscreen{.headless = true};
    if (settings.surfaceSize)
    {
        offscreen.width = static_cast<int>(settings.surfaceSize->x);
        offscreen.height = static_cast<int>(settings.surfaceSize->y);
    }
    if (!headless || wantsShot)
    {
        window = platform::Window::Open(headless ? offscreen : platform::WindowOptions{}, error);
        if (!window && !headless)
        {
            fmt::print(stderr, "No display for a window ({}); running headless.\n", error);
            headless = true;
            if (wantsShot)
            {
                window = platform::Window::Open(offscreen, error);
            }
        }
        if (!window && wantsShot)
        {
            fmt::print(stderr, "Cannot render the screenshot: {}\n", error);
            result.exitCode = 4;
            return result;
        }
        if (window && !renderer.Init(error))
        {
            fmt::print(stderr, "Cannot render: {}\n", error);
            result.exitCode = 4;
            return result;
        }
    }
    result.headless = headless;
    if (window && headless)
    {
        // The script's own screen event, if it has one, overrides this in the first frame.
        world.GetInput().SetScreenSize(window->DrawableSize());
    }

    const LoopLimits limits = LimitsFor(settings, headless);
    const float fixedDt = 1.0f / static_cast<float>(world.Clock().targetFrameRate);
    FramePacer pacer(hooks.clock ? *hooks.clock : SteadyFrameClock(), world.Clock().targetFrameRate);
    bool shotTaken = !wantsShot;
    platform::Input& input = world.GetInput();
    for (long pass = 0; !world.Quitting(); ++pass)
    {
        const platform::GameClock& clock = world.Clock();
        if ((limits.frames >= 0 && clock.frameCount >= limits.frames) || clock.time >= limits.seconds - 1e-9)
        {
            break;
        }
        if (static_cast<double>(clock.frameCount) >= limits.frameCap)
        {
            fmt::print(stderr, "Stopped after {} frames: game time stood still.\n", clock.frameCount);
            break;
        }
        if (hooks.beforePoll)
        {
            hooks.beforePoll(pass);
        }
        // A headless surface has no one to send it events; polling it would only undo a replay's screen size.
        if (window && !headless)
        {
            window->PollEvents(input);
            if (window->QuitRequested())
            {
                break;
            }
            if (!window->Active())
            {
                // In the background (a phone's home button, a minimised window) the game neither runs nor
                // draws, and the time away is not handed to the next frame.
                window->WaitForEvents(kPausedWaitMs);
                pacer.Restart();
                continue;
            }
        }

        float dt = headless ? fixedDt : static_cast<float>(pacer.NextFrame());
        const auto frame = static_cast<size_t>(clock.frameCount);
        if (settings.steps && frame < settings.steps->size())
        {
            dt = (*settings.steps)[frame];
        }
        world.Step(dt);
        if (settings.recorder)
        {
            settings.recorder->OnFrame(dt, input);
        }
        if (const auto& m = input.Mismatch(); m && !result.leftRecording)
        {
            result.leftRecording = true;
            fmt::print(stderr,
                       "{}:{}: recorded at game time {:.6f}, replayed at {:.6f}: the replay has left the "
                       "recording\n",
                       settings.inputPath, m->line, m->recorded, m->reached);
        }

        if (!window)
        {
            continue;
        }
        const bool wantShot = !shotTaken && world.Clock().realtime >= settings.screenshotAt - 1e-9;
        if (!headless || wantShot)
        {
            const platform::UiSystem* ui = platform::UiSystem::Of(world);
            renderer.Render(world, ui ? &ui->GetDrawList() : nullptr);
            if (wantShot)
            {
                shotTaken = true;
                if (!renderer.SavePng(settings.screenshot, error))
                {
                    fmt::print(stderr, "{}\n", error);
                    result.exitCode = 4;
                    return result;
                }
            }
            window->Present();
        }
    }
    return result;
}

#endif

} // namespace app
