/*
 * Commits one contract breach per case and expects the process to die with a message naming the
 * broken rule. The breaches are stored as functions, so nothing happens until the death check
 * calls them.
 */
#include "platform/physics/internal/collision_grid.h"
#include "support/collision_fixture.h"

#include <functional>
#include <gtest/gtest.h>

using namespace collision_test;

namespace
{

// GoogleTest runs suites whose names end in DeathTest before the others, which is why these cases
// do not sit in CollisionTest itself.
class PhysicsContractDeathTest : public CollisionTest
{
};

/// Does `act` from inside a trigger callback of a world of its own.
void FromTriggerCallback(const std::function<void(CollisionWorld&)>& act)
{
    World local;
    CollisionWorld& physics = CollisionWorld::Of(local);
    GameObject& zone = local.CreateObject("Zone");
    zone.AddComponent<BoxCollider>().isTrigger = true;
    GameObject& ball = local.CreateObject("Ball");
    ball.AddComponent<SphereCollider>();
    // Without a body neither collider would be a mover, the callback would never fire and `act`
    // would not run.
    ball.AddComponent<RigidBody>();
    ball.AddComponent<ContactSpy>().onEnter = [&](Collider&) { act(physics); };
    local.Step(local.Clock().fixedDeltaTime);
}

CollisionGrid::Entry GridBall(uint32_t id, const Vec3& at)
{
    WorldShape s;
    s.center = at;
    s.radius = 1;
    return CollisionGrid::MakeEntry(id, s, 0, 0);
}

TEST_F(PhysicsContractDeathTest, BrokenContractsStopTheSanitizerBuildWithTheirReason)
{
#if !defined(PLATFORM_ASSERTS)
    // The skip also returns from the test body, so the breaches below are not run in a build where
    // nothing would stop them.
    GTEST_SKIP() << "contract checks are compiled out of this build";
#endif
    struct Case
    {
        const char* why;
        std::function<void()> breach;
        const char* reason;
    };
    const Case cases[] = {
        {"re-listing every collider while their contacts are being reported",
         [] { FromTriggerCallback([](CollisionWorld& physics) { physics.SetCellSize(4); }); },
         "not from a trigger callback"},
        {"a broadphase id inserted while it is listed",
         []
         {
             CollisionGrid grid;
             grid.Insert(GridBall(3, Vec3(0)));
             grid.Insert(GridBall(3, Vec3(20, 0, 0)));
         },
         "grid insert of an id already listed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // The breach runs in a child process, so the loop survives it and goes on to the next
        // case. The reason is matched as a regular expression against the child's error output.
        EXPECT_DEATH(c.breach(), c.reason);
    }
}

} // namespace
