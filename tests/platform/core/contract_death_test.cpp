/*
 * Breaks the world's rules on purpose and checks that the process dies with the right reason. Each
 * breach is a function that EXPECT_DEATH runs in a child process, so the world it ruins does not
 * touch the test itself.
 */
#include "platform/core/world.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace
{

// Exists so that one service type can be added twice.
struct Probe : Service
{
    int steps = 0;
    void OnLateFrame(float) override { ++steps; }
};

TEST(WorldContractDeathTest, BrokenContractsStopTheSanitizerBuildWithTheirReason)
{
#if !defined(PLATFORM_ASSERTS)
    // Skipping returns from the test, so the cases below are compiled but not run.
    GTEST_SKIP() << "contract checks are compiled out of this build";
#endif
    struct Case
    {
        const char* why;
        std::function<void()> breach;
        const char* reason;
    };
    const Case cases[] = {
        {"a service type is one per world: a second one would leave two in the step order",
         []
         {
             World world;
             world.AddService(std::make_unique<Probe>());
             world.AddService(std::make_unique<Probe>());
             world.StepFrames(1);
         },
         "one service per type"},
        {"closing a hook batch that was never opened",
         []
         {
             World world;
             world.EndHookBatch();
         },
         "hook batch closed that was never opened"},
        {"stepping a frame with a hook batch still open would hold its hooks back for ever",
         []
         {
             World world;
             world.BeginHookBatch();
             world.CreateObject("Held");
             world.Step(0.02f);
         },
         "frame stepped inside a hook batch"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // The reason is a pattern looked for in the child's error output, so a death from another
        // cause fails the case.
        EXPECT_DEATH(c.breach(), c.reason);
    }
}

} // namespace
