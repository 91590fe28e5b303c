// The demo scene from the build list, rendered headless at a fixed game time, against its reference image.

#include "platform/core/input.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/physics/register.h"
#include "platform/render/camera.h"
#include "platform/render/render.h"
#include "platform/render/window.h"
#include "platform/ui/register.h"
#include "platform/ui/ui_system.h"
#include "support/golden.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

// Renders the demo scene after one second of game time, twice, and wants the same bytes both times
// before comparing the first image with the reference. Skips where no headless window can be
// opened.
TEST(DemoScene, ScreenshotAtOneSecondIsByteStableAndMatchesTheReference)
{
    std::string error;
    auto window = Window::Open({.width = 270, .height = 480, .headless = true}, error);
    if (!window)
    {
        GTEST_SKIP() << "no headless GL context here (" << error << "); the offscreen video driver needs EGL";
    }
    Renderer renderer;
    // The window comes first because the renderer needs its GL context.
    ASSERT_TRUE(renderer.Init(error)) << error;
    RegisterRenderComponents();
    RegisterUiComponents();
    RegisterPhysicsComponents();

    // Each call builds its own world and shares only the window, the renderer and the registered
    // types, so state carried over from the first run would show up as a difference in the second.
    auto frameAt = [&](double seconds)
    {
        World world;
        world.GetInput().SetScreenSize(window->DrawableSize());
        auto& ui = world.AddService(std::make_unique<UiSystem>(world));
        ui.SetWorldToScreen(
            [](const Vec3& p)
            {
                const Camera* camera = Camera::Main();
                return camera ? camera->WorldToScreen(p) : Vec3(0, 0, -1);
            });
        SceneFiles files(GAME_ASSETS_DIR);
        EXPECT_TRUE(files.BuildFile(world, std::string(GAME_ASSETS_DIR) + "/scenes/Demo.json"));
        // The clock adds up frame steps, and the sum may land a hair under the target; without the
        // small tolerance that would cost one frame too many.
        while (world.Clock().time < seconds - 1e-9)
        {
            world.StepFrames(1);
        }
        renderer.Render(world, &ui.GetDrawList());
        CpuImage image;
        renderer.ReadPixels(image);
        return image;
    };
    const CpuImage first = frameAt(1.0);
    const CpuImage second = frameAt(1.0);
    EXPECT_TRUE(first.rgba == second.rgba) << "two runs of the same scene gave different bytes";
    testsupport::ExpectMatchesGolden(first, "demo_scene");
}

} // namespace
