/*
 * Tests the game manager's shop panels and its ragdoll switch. Opening a shop activates the panel,
 * scales it in and then fades its backdrop to 0.7; closing runs scale and fade together and hides
 * the panel at the end. A closing latch shared by both shops blocks further closes until the
 * running one ends or is cut short by reopening the same panel. The step lengths are chosen around
 * the half-second tweens, so a change of duration in the manager affects most shop tests.
 */
#include "flow_fixture.h"
#include "framework/ex_game_manager.h"
#include "framework/flow_seams.h"
#include "platform/anim/animator.h"
#include "platform/physics/colliders.h"
#include "platform/ui/graphics.h"

#include <gtest/gtest.h>

using namespace platform;
using game::EX_GameManager;

namespace
{

// Counts the refreshes the manager asks for when a shop opens; the close call has no part in these
// tests and does nothing.
class UpgradeButtonsSpy : public Component, public game::IIncrementalButtons
{
public:
    int refreshed = 0;
    void CloseIncrementalButtons() override {}
    void SetIncrementalButtons() override { ++refreshed; }
};

struct Shop
{
    GameObject* panel = nullptr;
    Image* backdrop = nullptr;
};

// Builds a shop in its closed state: scale zero, a transparent backdrop and an inactive panel.
// Every change seen later therefore comes from the manager.
Shop MakeShop(World& w, const char* name)
{
    Shop s;
    s.panel = &w.CreateObject(name);
    s.panel->Xform().SetLocalScale(Vec3(0));
    GameObject& back = w.CreateObject("Backdrop", s.panel);
    s.backdrop = &back.AddComponent<Image>();
    s.backdrop->SetAlpha(0);
    w.CreateObject("Buttons", s.panel);
    s.panel->SetActive(false);
    return s;
}

class ShopTest : public ::testing::Test, public flowtest::FlowWorld
{
protected:
    void SetUp() override
    {
        gm = &world.CreateObject("Managers").AddComponent<EX_GameManager>();
        upgrades = &world.CreateObject("Upgrades").AddComponent<UpgradeButtonsSpy>();
        suit = MakeShop(world, "SuitShop");
        gun = MakeShop(world, "GunShop");
        gm->suitShop = suit.panel->Ref();
        gm->gunShop = gun.panel->Ref();
    }
    // Reads x alone, which stands for the whole scale in these checks.
    static float ScaleOf(const Shop& s) { return s.panel->Xform().LocalScale().x; }

    EX_GameManager* gm = nullptr;
    UpgradeButtonsSpy* upgrades = nullptr;
    Shop suit, gun;
};

TEST_F(ShopTest, OpeningScalesThePanelInThenFadesTheBackdrop)
{
    gm->OpenSuitShop();
    EXPECT_TRUE(suit.panel->ActiveSelf());
    EXPECT_EQ(upgrades->refreshed, 1);
    // Half-way through the scale tween. The backdrop must still be fully transparent, since its
    // fade waits for the scale to finish.
    StepSeconds(0.25f);
    EXPECT_GT(ScaleOf(suit), 0.5f);
    EXPECT_FLOAT_EQ(suit.backdrop->Alpha(), 0);
    StepSeconds(0.25f);
    EXPECT_NEAR(ScaleOf(suit), 1, 1e-4f);
    StepSeconds(0.1f);
    EXPECT_GT(suit.backdrop->Alpha(), 0);
    // 1.1 s after opening: 0.5 s of scaling, 0.5 s of fading and a little to spare.
    StepSeconds(0.5f);
    EXPECT_NEAR(suit.backdrop->Alpha(), 0.7f, 1e-4f);
    EXPECT_FALSE(gun.panel->ActiveSelf());
}

TEST_F(ShopTest, ClosingIgnoresEveryCloseUntilItEnds)
{
    gm->OpenSuitShop();
    gm->OpenGunShop();
    StepSeconds(1.1f);
    ASSERT_NEAR(ScaleOf(gun), 1, 1e-4f);

    gm->CloseSuitShop();
    EXPECT_TRUE(gm->ClosingShop());
    // Neither a second press nor the other shop's close button acts while the suit shop closes.
    gm->CloseSuitShop();
    gm->CloseGunShop();
    // Part of the way through the suit shop's close; a gun shop at full scale and 0.7 alpha shows
    // that its close was ignored and not queued.
    StepSeconds(0.25f);
    EXPECT_TRUE(suit.panel->ActiveSelf());
    EXPECT_NEAR(ScaleOf(gun), 1, 1e-4f);
    EXPECT_NEAR(gun.backdrop->Alpha(), 0.7f, 1e-4f);
    // 0.55 s after the close began, so it has ended, the panel is hidden and the latch is free
    // again.
    StepSeconds(0.3f);
    EXPECT_FALSE(suit.panel->ActiveSelf());
    EXPECT_NEAR(ScaleOf(suit), 0, 1e-4f);
    EXPECT_NEAR(suit.backdrop->Alpha(), 0, 1e-4f);
    EXPECT_FALSE(gm->ClosingShop());

    // The same call that was ignored above works now that no close is running.
    gm->CloseGunShop();
    StepSeconds(0.55f);
    EXPECT_FALSE(gun.panel->ActiveSelf());
    EXPECT_FALSE(gm->ClosingShop());
}

TEST_F(ShopTest, AnOpenWinsOverTheSamePanelsCloseInFlight)
{
    gm->OpenSuitShop();
    StepSeconds(1.1f);
    gm->CloseSuitShop();
    // The close is still running at this point, so reopening has to stop its tweens as well as its
    // final hiding of the panel.
    StepSeconds(0.3f);
    gm->OpenSuitShop();
    EXPECT_FALSE(gm->ClosingShop()) << "the close it cut short holds the latch no longer";
    StepSeconds(1.1f);
    EXPECT_TRUE(suit.panel->ActiveSelf()) << "the close's end must not hide the panel opened after it";
    EXPECT_NEAR(ScaleOf(suit), 1, 1e-4f);
    EXPECT_NEAR(suit.backdrop->Alpha(), 0.7f, 1e-4f);

    // A tab pressed back and forth, each press opening its shop before closing the other (as the scene binds it).
    gm->OpenGunShop();
    gm->CloseSuitShop();
    StepSeconds(0.2f);
    gm->OpenSuitShop();
    // Acts because reopening the suit shop just released the latch. With these two calls the other
    // way round, the close would be ignored and the gun shop would stay open.
    gm->CloseGunShop();
    StepSeconds(1.1f);
    EXPECT_TRUE(suit.panel->ActiveSelf());
    EXPECT_NEAR(ScaleOf(suit), 1, 1e-4f);
    EXPECT_FALSE(gun.panel->ActiveSelf()) << "the shop tapped away from closes";
    EXPECT_FALSE(gm->ClosingShop());
}

TEST_F(ShopTest, OpeningTheOtherShopLeavesACloseInFlightAndItsLatch)
{
    gm->OpenSuitShop();
    StepSeconds(1.1f);
    gm->CloseSuitShop();
    StepSeconds(0.2f);
    gm->OpenGunShop();
    EXPECT_TRUE(gm->ClosingShop());
    gm->CloseGunShop();
    // 0.6 s after the suit shop's close began, so it has ended; the gun shop's close was dropped
    // while the latch was held and does not run afterwards.
    StepSeconds(0.4f);
    EXPECT_FALSE(suit.panel->ActiveSelf());
    EXPECT_TRUE(gun.panel->ActiveSelf()) << "a close pressed while the other closes still waits for it";
}

TEST_F(ShopTest, ShopTweensFollowTheirEases)
{
    // Opening: the scale overshoots past 1 half-way (out-back), and so does the backdrop's fade after it.
    gm->OpenSuitShop();
    StepSeconds(0.25f);
    // An out-back ease with the usual constants is at about 1.088 at half time, clear of the 1.05
    // limit.
    EXPECT_GT(ScaleOf(suit), 1.05f);
    StepSeconds(0.5f);
    // 0.75 s in, the fade is half-way: 0.7 times 1.088 is about 0.76, above its final 0.7.
    EXPECT_GT(suit.backdrop->Alpha(), 0.72f);
    StepSeconds(0.5f);
    ASSERT_NEAR(ScaleOf(suit), 1, 1e-4f);
    ASSERT_NEAR(suit.backdrop->Alpha(), 0.7f, 1e-4f);

    // Closing: the panel first swells a little before it shrinks (in-back), while the backdrop fades out with the
    // default out-quad: three quarters of the way down at half time.
    gm->CloseSuitShop();
    StepSeconds(0.1f);
    // 0.1 s is a fifth of the close, where the in-back ease has the scale at about 1.047.
    EXPECT_GT(ScaleOf(suit), 1.02f);
    StepSeconds(0.15f);
    // A quarter of the 0.7 is left at half time, which is 0.175.
    EXPECT_NEAR(suit.backdrop->Alpha(), 0.175f, 0.01f);
}

TEST_F(ShopTest, MissingPanelsDoNothing)
{
    gm->suitShop = {};
    gm->OpenSuitShop();
    gm->CloseSuitShop();
    EXPECT_FALSE(gm->ClosingShop());
    // No refresh was asked for, so a missing panel ends the open before the upgrade buttons are
    // touched.
    EXPECT_EQ(upgrades->refreshed, 0);
    // A panel without a backdrop still opens and closes.
    GameObject& bare = world.CreateObject("Bare");
    // The bare object starts active and at full scale, so it can be closed without being opened
    // first.
    gm->gunShop = bare.Ref();
    gm->CloseGunShop();
    StepSeconds(0.6f);
    EXPECT_FALSE(bare.ActiveSelf());
}

TEST(Ragdoll, LimbsGoPhysicalWhileTheRootStaysKinematic)
{
    World world;
    world.GetTrace().SetQuiet(true);
    EX_GameManager& gm = world.CreateObject("Managers").AddComponent<EX_GameManager>();
    GameObject& root = world.CreateObject("Character");
    RigidBody& own = root.AddComponent<RigidBody>();
    Animator& animator = root.AddComponent<Animator>();
    GameObject& arm = world.CreateObject("Arm", &root);
    RigidBody& armBody = arm.AddComponent<RigidBody>();
    GameObject& hand = world.CreateObject("Hand", &arm);
    RigidBody& handBody = hand.AddComponent<RigidBody>();
    // All bodies start kinematic, so a limb that turns physical was changed by the call. The hand
    // hangs below the arm, which checks that the walk goes deeper than the root's direct children.
    for (RigidBody* b : {&own, &armBody, &handBody})
    {
        b->isKinematic = true;
    }

    gm.CharacterRagdoll(root.Xform());
    EXPECT_FALSE(armBody.isKinematic);
    EXPECT_FALSE(handBody.isKinematic);
    EXPECT_TRUE(own.isKinematic);
    EXPECT_FALSE(animator.Enabled());

    // Not a plain return to the start: the limbs become kinematic again, but the root's body,
    // kinematic until now, is released.
    gm.CharacterUnRagdoll(root.Xform());
    EXPECT_TRUE(armBody.isKinematic);
    EXPECT_TRUE(handBody.isKinematic);
    EXPECT_FALSE(own.isKinematic);
    EXPECT_TRUE(animator.Enabled());
}

} // namespace
