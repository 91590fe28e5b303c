#include "app/summary.h"
#include "framework/ex_game_manager.h"
#include "framework/game_state.h"
#include "platform/core/input.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/render/render.h"
#include "platform/render/window.h"
#include "platform/ui/ui_system.h"

#include <chrono>
#include <fmt/format.h>
#include <thread>

namespace app
{

std::string GameStateName(platform::World& world)
{
    // Look, never create: the summary must not add a game manager to a scene that has none.
    const auto* manager = world.FindObjectOfType<game::EX_GameManager>();
    return manager ? std::string(game::StateName(manager->state)) : std::string("none");
}

namespace
{

struct Limits
{
    double seconds;
    long frames;
    // A game frozen at time scale 0 never reaches a game-time limit; a headless run stops after ample frames.
    double frameCap;
};

Limits LimitsFor(const Options& o, bool headless)
{
    Limits l{1e300, -1, 1e300};
    if (o.frames)
    {
        l.frames = *o.frames;
    }
    else if (o.seconds)
    {
        l.seconds = *o.seconds;
    }
    else if (headless)
    {
        // Headless with nothing asked: long enough for a screenshot, else ten seconds of play.
        l.seconds = o.screenshot.empty() ? 10.0 : o.screenshotAt + 1e-3;
    }
    if (headless && l.seconds < 1e299)
    {
        l.frameCap = l.seconds * 60.0 * 4.0 + 600.0;
    }
    return l;
}

} // namespace

int RunLoop(platform::World& world, const Options& options)
{
    bool headless = options.headless;
    std::unique_ptr<platform::Window> window;
    platform::Renderer renderer;
    std::string error;
    if (!headless || !options.screenshot.empty())
    {
        window = platform::Window::Open({.headless = headless}, error);
        if (!window && !headless)
        {
            fmt::print(stderr, "No display for a window ({}); running headless.\n", error);
            headless = true;
            if (!options.screenshot.empty())
            {
                window = platform::Window::Open({.headless = true}, error);
            }
        }
        if (!window && !options.screenshot.empty())
        {
            fmt::print(stderr, "Cannot render the screenshot: {}\n", error);
            return 4;
        }
        if (window && !renderer.Init(error))
        {
            fmt::print(stderr, "Cannot render: {}\n", error);
            return 4;
        }
    }

    const Limits limits = LimitsFor(options, headless);
    const float fixedDt = 1.0f / static_cast<float>(world.Clock().targetFrameRate);
    bool shotTaken = options.screenshot.empty();
    auto last = std::chrono::steady_clock::now();
    while (!world.Quitting())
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
        if (window)
        {
            window->PollEvents(world.GetInput());
            if (window->QuitRequested())
            {
                break;
            }
        }

        float dt = fixedDt;
        if (!headless)
        {
            // A window runs on the wall clock, capped at the target rate when the display does not pace us.
            const auto frameTime = std::chrono::duration<double>(1.0 / world.Clock().targetFrameRate);
            auto now = std::chrono::steady_clock::now();
            if (now - last < frameTime)
            {
                std::this_thread::sleep_for(frameTime - (now - last));
                now = std::chrono::steady_clock::now();
            }
            dt = static_cast<float>(std::chrono::duration<double>(now - last).count());
            last = now;
        }
        world.Step(dt);

        if (!window)
        {
            continue;
        }
        const bool wantShot = !shotTaken && world.Clock().realtime >= options.screenshotAt - 1e-9;
        if (!headless || wantShot)
        {
            const platform::UiSystem* ui = platform::UiSystem::Of(world);
            renderer.Render(world, ui ? &ui->GetDrawList() : nullptr);
            if (wantShot)
            {
                shotTaken = true;
                if (!renderer.SavePng(options.screenshot, error))
                {
                    fmt::print(stderr, "{}\n", error);
                    return 4;
                }
            }
            window->Present();
        }
    }
    return headless ? kRanHeadless : 0;
}

} // namespace app
