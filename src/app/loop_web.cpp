// The frame loop in a browser. The page runs one frame per display refresh through a callback, so the loop is a
// state the callback steps, not a blocking while. Besides frames it gives the page haptics (the browser's
// vibration), says when the first frame is up and pauses while the tab is hidden. A --record of a session played
// with a finger in the browser replays in the native game.

#include "app/loop.h"
#include "app/session.h"
#include "app/summary.h"
#include "framework/ex_game_manager.h"
#include "platform/audio/haptics.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/render.h"
#include "platform/render/window.h"
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <fmt/format.h>
#include <limits>
#include <string>

namespace app
{

namespace
{

EM_JS(void, PageVibrate, (int milliseconds), {
    if (Module.vibrate)
        Module.vibrate(milliseconds);
});
EM_JS(void, PageGameError, (const char* text), {
    if (Module.onGameError)
        Module.onGameError(UTF8ToString(text));
});
EM_JS(void, PageFirstFrame, (), {
    if (Module.onFirstFrame)
        Module.onFirstFrame();
});

/// The browser's vibration has one strength and no ramp: the stronger motor decides whether it buzzes.
class VibrationDevice final : public platform::HapticDevice
{
public:
    void Rumble(float low, float high, float seconds) override
    {
        // A pattern's quiet segments are its pauses.
        const bool buzz = std::max(low, high) >= 0.05f && seconds > 0;
        PageVibrate(buzz ? static_cast<int>(std::lround(seconds * 1000.0f)) : 0);
    }
    void Halt() override { PageVibrate(0); }
};

struct WebLoop
{
    platform::World* world = nullptr;
    LoopSettings settings;
    std::unique_ptr<platform::Window> window;
    platform::Renderer renderer;
    LoopLimits limits{};
    bool shotTaken = true;
    bool firstFrameShown = false;
    bool finished = false;
    double lastMs = 0;
    std::string probe;
};

WebLoop* g_loop = nullptr;

// Ends the run as Run does natively once its loop returns: the world quits, a recording gets its end line, and the
// summary goes to the console, where the page's test reads it.
void Finish(WebLoop& loop)
{
    loop.finished = true;
    emscripten_cancel_main_loop();
    platform::World& world = *loop.world;
    world.Quit();
    const std::string summary = SummaryJson(world);
    if (loop.settings.recorder)
    {
        loop.settings.recorder->Close(world, summary);
    }
    fmt::print("{}\n", summary);
    std::fflush(stdout);
}

void Frame(void* arg)
{
    WebLoop& loop = *static_cast<WebLoop*>(arg);
    platform::World& world = *loop.world;
    const platform::GameClock& clock = world.Clock();
    if (world.Quitting() || (loop.limits.frames >= 0 && clock.frameCount >= loop.limits.frames) ||
        clock.time >= loop.limits.seconds - 1e-9 || static_cast<double>(clock.frameCount) >= loop.limits.frameCap)
    {
        Finish(loop);
        return;
    }
    platform::Input& input = world.GetInput();
    loop.window->PollEvents(input);

    // A headless or screenshot run steps a fixed 1/60 s a frame, as it does natively, so that the two can be
    // compared frame for frame; a played game runs on the wall clock; a replay takes its recorded steps.
    const double now = emscripten_get_now();
    const bool fixedStep = loop.settings.headless || !loop.settings.screenshot.empty();
    float dt =
        fixedStep ? 1.0f / static_cast<float>(clock.targetFrameRate) : static_cast<float>((now - loop.lastMs) / 1000.0);
    loop.lastMs = now;
    const auto frame = static_cast<size_t>(clock.frameCount);
    if (loop.settings.steps && frame < loop.settings.steps->size())
    {
        dt = (*loop.settings.steps)[frame];
    }
    world.Step(dt);
    if (loop.settings.recorder)
    {
        loop.settings.recorder->OnFrame(dt, input);
    }

    const platform::UiSystem* ui = platform::UiSystem::Of(world);
    loop.renderer.Render(world, ui ? &ui->GetDrawList() : nullptr);
    if (!loop.shotTaken && world.Clock().realtime >= loop.settings.screenshotAt - 1e-9)
    {
        loop.shotTaken = true;
        std::string error;
        if (!loop.renderer.SavePng(loop.settings.screenshot, error))
        {
            PageGameError(error.c_str());
        }
        // The canvas keeps showing this frame: a page screenshot then sees what the PNG holds.
        Finish(loop);
    }
    loop.window->Present();
    if (!loop.firstFrameShown)
    {
        loop.firstFrameShown = true;
        PageFirstFrame();
    }
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* arg)
{
    WebLoop& loop = *static_cast<WebLoop*>(arg);
    if (loop.finished)
    {
        return EM_FALSE;
    }
    if (event->hidden)
    {
        emscripten_pause_main_loop();
    }
    else
    {
        // The time away is no game time: the next frame steps from now.
        loop.lastMs = emscripten_get_now();
        emscripten_resume_main_loop();
    }
    return EM_FALSE;
}

} // namespace

LoopResult RunLoop(platform::World& world, const LoopSettings& settings, const LoopHooks&)
{
    LoopResult result;
    result.headless = settings.headless;
    static WebLoop loop;
    loop.world = &world;
    loop.settings = settings;
    std::string error;
    loop.window = platform::Window::Open({.headless = settings.headless}, error);
    if (!loop.window || !loop.renderer.Init(error))
    {
        PageGameError(fmt::format("This browser cannot show the game: {}", error).c_str());
        result.exitCode = 4;
        return result;
    }
    if (!settings.headless)
    {
        platform::Haptics::Of(world).SetDevice(std::make_unique<VibrationDevice>());
    }
    loop.shotTaken = settings.screenshot.empty();
    loop.limits = LimitsFor(settings, settings.headless);
    loop.lastMs = emscripten_get_now();
    g_loop = &loop;
    emscripten_set_visibilitychange_callback(&loop, EM_FALSE, OnVisibility);
    // Never returns: the stack of Run (and its world) stays as it is while the page calls Frame.
    emscripten_set_main_loop_arg(Frame, &loop, 0, EM_TRUE);
    return result;
}

} // namespace app

/// For the page and its tests: the game time, frame, scene, state and the player's position as one JSON object.
extern "C" EMSCRIPTEN_KEEPALIVE const char* GameProbe()
{
    app::WebLoop* loop = app::g_loop;
    if (!loop)
    {
        return "{}";
    }
    platform::World& world = *loop->world;
    const auto* manager = world.FindObjectOfType<game::EX_GameManager>();
    const platform::GameObject* player = manager ? manager->player.Get() : nullptr;
    const platform::Vec3 at = player ? player->Xform().Position() : platform::Vec3(0);
    loop->probe =
        fmt::format(R"({{"time":{},"frame":{},"scene":{},"state":"{}","finished":{},"player":{}}})", world.Clock().time,
                    world.Clock().frameCount, world.ActiveSceneIndex(), app::GameStateName(world), loop->finished,
                    player ? fmt::format("[{},{},{}]", at.x, at.y, at.z) : std::string("null"));
    return loop->probe.c_str();
}
