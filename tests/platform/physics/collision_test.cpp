/*
 * Steps small worlds a fixed number of times and compares what the contact callbacks wrote to a
 * shared log, line by line and in order, with an expected list. Spy components append to that log
 * and Take() hands it over and empties it, so a Take() whose result is dropped marks the point
 * from which a test starts listening. The order in which colliders are registered matters, because
 * it decides which pair and which side reports first. The last test builds its objects from scene
 * text instead, checking good ones with queries and bad sizes by their exact messages.
 */
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/physics/register.h"
#include "support/collision_fixture.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace collision_test;

namespace
{

// Contacts

TEST_F(CollisionTest, MovingBodyEntersStaysAndLeavesATrigger)
{
    Box("Zone", Vec3(0), Vec3(2), true);
    SphereCollider& ball = Ball("Ball", Vec3(-3, 0, 0), 0.5f);
    ball.Object().AddComponent<RigidBody>().velocity = Vec3(10, 0, 0);

    // 0.2 units a step: the ball's front reaches the zone's face (x = -1) at step 8 (x = -1.4), its back leaves
    // the far face (x = 1) at step 23 (x = 1.6).
    Log expected;
    // Steps 1 to 7 and 24 to 26 add nothing, so a report one step early or late breaks the
    // comparison. At step 7 the ball's front is at -1.1, still short of the zone; at step 22 its
    // back is at 0.9, still inside.
    for (int step = 1; step <= 26; ++step)
    {
        if (step == 8)
        {
            expected.insert(expected.end(), {"Zone:entered:Ball", "Ball:entered:Zone"});
        }
        else if (step > 8 && step < 23)
        {
            expected.insert(expected.end(), {"Zone:stayed:Ball", "Ball:stayed:Zone"});
        }
        else if (step == 23)
        {
            expected.insert(expected.end(), {"Zone:left:Ball", "Ball:left:Zone"});
        }
    }
    StepPhysics(26);
    EXPECT_EQ(Take(), expected);
    EXPECT_NEAR(ball.Xform().Position().x, -3 + 26 * 0.2f, 1e-4f);
}

TEST_F(CollisionTest, OnlyPairsWithAMoverAndATriggerReport)
{
    struct Case
    {
        const char* why;
        // When aController is set, the controller is A's collider and aTrigger is not read.
        bool aTrigger, aBody, aKinematic, aController, bTrigger, bBody;
        int aLayer, bLayer;
        bool reports;
    };
    const Case cases[] = {
        {"two static colliders, one a trigger: nothing moves them, no contact", false, false, false, false, true, false,
         0, 0, false},
        {"body against a static trigger", false, true, false, false, true, false, 0, 0, true},
        {"kinematic bodies count as movers too", false, true, true, false, true, false, 0, 0, true},
        {"trigger on a body against a static solid", true, true, false, false, false, false, 0, 0, true},
        {"two solids are a collision, not a trigger contact", false, true, false, false, false, true, 0, 0, false},
        {"a character controller is a mover", false, false, false, true, true, false, 0, 0, true},
        {"layers set not to meet never report", false, true, false, false, true, false, 3, 4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // A world of its own for each case keeps contacts and collider slots from carrying over
        // into the next one.
        World local;
        // The pair 3 and 4 is switched off in every case, but only the last row uses those layers.
        // That row otherwise equals the reporting "body against a static trigger" row, so the
        // layers alone explain its silence.
        CollisionWorld::Of(local).SetLayerCollision(3, 4, false);
        // The log pointer is static, shared by all spies, so those in the local world write where
        // Take() reads.
        ContactSpy::log = &log;
        GameObject& a = local.CreateObject("A");
        a.SetLayer(c.aLayer);
        a.AddComponent<ContactSpy>();
        if (c.aController)
        {
            a.AddComponent<CharacterController>();
        }
        else
        {
            a.AddComponent<SphereCollider>().isTrigger = c.aTrigger;
        }
        if (c.aBody)
        {
            a.AddComponent<RigidBody>().isKinematic = c.aKinematic;
        }
        GameObject& b = local.CreateObject("B");
        b.SetLayer(c.bLayer);
        // Half a unit apart the two shapes still overlap, as the reporting rows show, so an empty
        // log comes from the pairing rules and not from distance.
        b.Xform().SetPosition(Vec3(0.5f, 0, 0));
        b.AddComponent<ContactSpy>();
        b.AddComponent<BoxCollider>().isTrigger = c.bTrigger;
        if (c.bBody)
        {
            b.AddComponent<RigidBody>();
        }
        local.Step(local.Clock().fixedDeltaTime);
        // The outer parentheses are needed: the preprocessor would otherwise split the macro's
        // arguments at the comma inside the braces.
        EXPECT_EQ(Take(), (c.reports ? Log{"A:entered:B", "B:entered:A"} : Log{}));
    }
}

TEST_F(CollisionTest, DisablingEndsContactsSilentlyAndEnablingReportsAFreshEnter)
{
    Box("Zone", Vec3(0), Vec3(2), true);
    SphereCollider& ball = Ball("Ball", Vec3(0), 0.5f);
    // The body gets no velocity. It is there to make the ball a mover, since two static colliders
    // report nothing, while the ball stays inside the zone.
    ball.Object().AddComponent<RigidBody>();
    StepPhysics(2);
    EXPECT_EQ(Take(), (Log{"Zone:entered:Ball", "Ball:entered:Zone", "Zone:stayed:Ball", "Ball:stayed:Zone"}));

    struct Toggle
    {
        const char* why;
        std::function<void(bool)> set;
    };
    const Toggle toggles[] = {
        {"the collider's own flag", [&](bool on) { ball.SetEnabled(on); }},
        {"the object's active flag", [&](bool on) { ball.Object().SetActive(on); }},
    };
    // Each round ends with the contact live again, which the next round needs as its starting
    // point.
    for (const Toggle& t : toggles)
    {
        SCOPED_TRACE(t.why);
        t.set(false);
        StepPhysics(2);
        EXPECT_EQ(Take(), Log{});
        // An empty log alone could mean a contact that is kept but muted; the zero count shows
        // that it has been dropped.
        EXPECT_EQ(Physics().ContactCount(), 0u);
        t.set(true);
        StepPhysics(1);
        EXPECT_EQ(Take(), (Log{"Zone:entered:Ball", "Ball:entered:Zone"}));
    }

    // Off and on again between two steps is a new registration too: no leave, a fresh enter.
    ball.SetEnabled(false);
    ball.SetEnabled(true);
    StepPhysics(1);
    EXPECT_EQ(Take(), (Log{"Zone:entered:Ball", "Ball:entered:Zone"}));
}

TEST_F(CollisionTest, DestroyedPartnerEndsTheContactWithoutLeaving)
{
    Box("Zone", Vec3(0), Vec3(2), true);
    SphereCollider& ball = Ball("Ball", Vec3(0), 0.5f);
    ball.Object().AddComponent<RigidBody>();
    StepPhysics(1);
    Take();
    world.Destroy(ball.Object());
    StepPhysics(3);
    EXPECT_EQ(Take(), Log{});
    EXPECT_EQ(Physics().ColliderCount(), 1u);
}

TEST_F(CollisionTest, SceneLoadsEndOnlyTheOutgoingContacts)
{
    // The player and a zone survive the load; the scene's own zone is freed with its scene.
    SphereCollider& player = Ball("Player", Vec3(0), 0.5f);
    player.Object().AddComponent<RigidBody>();
    world.MarkPersistent(player.Object());
    BoxCollider& kept = Box("Kept", Vec3(0), Vec3(2), true);
    world.MarkPersistent(kept.Object());
    Box("Local", Vec3(0), Vec3(2), true);
    StepPhysics(1);
    Take();
    // The loader adds nothing and reports success, so whatever is left afterwards was carried over
    // from before the load.
    world.ReplaceScene([](World&) { return true; });
    StepPhysics(1);
    // A stay, not an enter, proves that the contact itself lived through the load. The player's
    // contact with Local ends without a leave.
    EXPECT_EQ(Take(), (Log{"Player:stayed:Kept", "Kept:stayed:Player"}));
}

TEST_F(CollisionTest, ReportsGoOnlyToEnabledComponents)
{
    Box("Zone", Vec3(0), Vec3(2), true);
    SphereCollider& ball = Ball("Ball", Vec3(0), 0.5f);
    ball.Object().AddComponent<RigidBody>();
    // This is a second spy on the ball, next to the enabled one that Ball() provides. If it were
    // called, "Ball:entered:Zone" would appear twice.
    ball.Object().AddComponent<ContactSpy>().SetEnabled(false);
    StepPhysics(1);
    EXPECT_EQ(Take(), (Log{"Zone:entered:Ball", "Ball:entered:Zone"}));
}

TEST_F(CollisionTest, CallbacksMayChangeTheWorldMidDispatch)
{
    // The player meets two zones in the same step. Entering the first switches the player's controller off (as a
    // dome door does), moves and destroys the second zone and adds a new one: the second zone's pending reports
    // are dropped, the new zone reports nothing yet, and nothing reads freed memory.
    GameObject& player = Make("Player", Vec3(0));
    CharacterController& controller = player.AddComponent<CharacterController>();
    Box("Door", Vec3(0.5f, 0, 0), Vec3(1), true);
    BoxCollider& gate = Box("Gate", Vec3(-0.5f, 0, 0), Vec3(1), true);
    bool fired = false;
    // Slots: Player 0, Door 1, Gate 2; pairs are reported in slot order, so Player–Door comes first.
    player.GetComponent<ContactSpy>()->onEnter = [&](Collider&)
    {
        // The player enters triggers again in the second half of the test. Without this guard the
        // callback would then use `gate` after its object had been destroyed.
        if (fired)
        {
            return;
        }
        fired = true;
        controller.SetEnabled(false);
        gate.Xform().SetPosition(Vec3(50, 0, 0));
        world.Destroy(gate.Object());
        GameObject& late = world.CreateObject("Late");
        // Objects made directly through the world carry no spy, so Late needs one for its own side
        // of the contact to be logged.
        late.AddComponent<ContactSpy>();
        late.AddComponent<BoxCollider>().isTrigger = true;
    };
    StepPhysics(1);
    // Door's half of the pair is missing as well: the player's side is told first, and its
    // callback has already switched the controller off.
    EXPECT_EQ(Take(), (Log{"Player:entered:Door"}));

    // The gate is gone; the late zone (which took the controller's old slot) and the door are met afresh.
    controller.SetEnabled(true);
    StepPhysics(1);
    // Re-enabling gives the controller a slot behind Late and Door, so the player is now the
    // second partner in both pairs. Late and Door overlap too but stay silent, since neither is a
    // mover.
    EXPECT_EQ(Take(),
              (Log{"Late:entered:Player", "Player:entered:Late", "Door:entered:Player", "Player:entered:Door"}));
}

TEST_F(CollisionTest, SceneFilesDeclareCollidersAndRejectBadSizes)
{
    // The component types are registered before any text is built, so that the type names in the
    // JSON can be resolved.
    RegisterPhysicsComponents();
    SceneFiles files("");
    const char* good = R"({"objects": [
        {"name": "Rock", "position": [0, 0, 5], "layer": 3,
         "components": [{"type": "CapsuleCollider", "radius": 1, "height": 4, "axis": "X", "isTrigger": false}]},
        {"name": "Bullet", "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.6], "isTrigger": true},
                                          {"type": "RigidBody", "velocity": [0, 0, 5], "isKinematic": false}]},
        {"name": "Hero", "components": [{"type": "CharacterController", "radius": 0.4, "height": 1.8,
                                         "skinWidth": 0.01, "center": [0, 0.9, 0]}]}]})";
    ASSERT_TRUE(files.BuildText(world, good, "good.json")) << ::testing::PrintToString(files.Errors());
    CollisionWorld& w = CollisionWorld::Of(world);
    // Four components are declared, but the RigidBody is not a collider.
    EXPECT_EQ(w.ColliderCount(), 3u);
    RaycastHit hit;
    // The capsule lies along X: 4 long, so it reaches x = 1.9 at the ray's height.
    ASSERT_TRUE(w.Raycast(Vec3(1.9f, 0, 0), Vec3(0, 0, 1), 10, 1u << 3, hit));
    // With radius 1 and height 4 the cap centres sit at x = -1 and x = 1. The ray at x = 1.9
    // passes 0.9 from the nearer one, so it meets the surface sqrt(1 - 0.81), about 0.436, before
    // z = 5, at a distance of about 4.564.
    EXPECT_NEAR(hit.distance, 5 - std::sqrt(1 - 0.9f * 0.9f), 1e-3f);

    struct Case
    {
        const char* why;
        const char* text;
        const char* message;
    };
    // The messages are compared whole, which pins down the file name, the slash-joined path of a
    // nested object, the component type and the offending value.
    const Case cases[] = {
        {"zero box size",
         R"({"objects": [{"name": "Crate", "components": [{"type": "BoxCollider", "size": [1, 0, 1]}]}]})",
         "bad.json: object 'Crate', field 'BoxCollider': size must be greater than zero on every axis, found [1, 0, "
         "1]"},
        {"negative radius",
         R"({"objects": [{"name": "Orb", "components": [{"type": "SphereCollider", "radius": -2}]}]})",
         "bad.json: object 'Orb', field 'SphereCollider': radius must be greater than zero, found -2"},
        {"zero capsule radius under a parent",
         R"({"objects": [{"name": "Ore", "children": [{"name": "Deposit", "components": [{"type": "CapsuleCollider", "radius": 0}]}]}]})",
         "bad.json: object 'Ore/Deposit', field 'CapsuleCollider': radius must be greater than zero, found 0"},
        {"negative controller height",
         R"({"objects": [{"name": "Hero", "components": [{"type": "CharacterController", "height": -1}]}]})",
         "bad.json: object 'Hero', field 'CharacterController': height must not be negative, found -1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        World local;
        EXPECT_FALSE(files.BuildText(local, c.text, "bad.json"));
        ASSERT_EQ(files.Errors().size(), 1u);
        EXPECT_EQ(files.Errors()[0], c.message);
        // The bad value is replaced by a sound one and the collider still loads.
        EXPECT_EQ(CollisionWorld::Of(local).ColliderCount(), 1u);
        EXPECT_TRUE(CollisionWorld::Of(local).CheckSphere(Vec3(0), 0.1f, kAllLayers));
    }
}

} // namespace
