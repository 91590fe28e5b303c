#include "support/collision_fixture.h"

#include <functional>
#include <gtest/gtest.h>

using namespace collision_test;

namespace
{

class PhysicsContractDeathTest : public CollisionTest
{
};

TEST_F(PhysicsContractDeathTest, BrokenContractsStopTheSanitizerBuildWithTheirReason)
{
#if !defined(PLATFORM_ASSERTS)
    GTEST_SKIP() << "contract checks are compiled out of this build";
#endif
    struct Case
    {
        const char* why;
        std::function<void(CollisionWorld&)> fromEnter;
        const char* reason;
    };
    const Case cases[] = {
        {"re-listing every collider while their contacts are being reported",
         [](CollisionWorld& physics) { physics.SetCellSize(4); }, "not from a trigger callback"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        EXPECT_DEATH(
            {
                World local;
                CollisionWorld& physics = CollisionWorld::Of(local);
                GameObject& zone = local.CreateObject("Zone");
                zone.AddComponent<BoxCollider>().isTrigger = true;
                GameObject& ball = local.CreateObject("Ball");
                ball.AddComponent<SphereCollider>();
                ball.AddComponent<RigidBody>();
                ball.AddComponent<ContactSpy>().onEnter = [&](Collider&) { c.fromEnter(physics); };
                local.Step(local.Clock().fixedDeltaTime);
            },
            c.reason);
    }
}

} // namespace
