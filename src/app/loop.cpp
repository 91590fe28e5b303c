#include "app/summary.h"
#include "framework/register.h"
#include "platform/world.h"

#include <fmt/format.h>

namespace app
{

void RegisterAllComponents()
{
    framework::RegisterComponents();
}

void AddEngineServices(platform::World&) {}

std::string GameStateName(platform::World&)
{
    return "none";
}

int RunLoop(platform::World& world, const Options& options)
{
    // Headless runs step fixed frames at the target rate, so a run is the same every time.
    const double limitSeconds = options.seconds.value_or(options.frames ? 1e30 : 10.0);
    const long limitFrames = options.frames.value_or(-1);
    const float dt = 1.0f / static_cast<float>(world.Clock().targetFrameRate);
    // A game frozen at time scale 0 would never reach a game-time limit; stop it after ample frames instead.
    const double frameCap = options.seconds ? *options.seconds * 60.0 * 4.0 + 600.0 : 1e18;
    while (!world.Quitting())
    {
        if (static_cast<double>(world.Clock().frameCount) >= frameCap)
        {
            fmt::print(stderr, "Stopped after {} frames: game time stood still.\n", world.Clock().frameCount);
            break;
        }
        if (limitFrames >= 0 && world.Clock().frameCount >= limitFrames)
        {
            break;
        }
        if (world.Clock().time >= limitSeconds - 1e-9)
        {
            break;
        }
        world.Step(dt);
    }
    return kRanHeadless;
}

} // namespace app
