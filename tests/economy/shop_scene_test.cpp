/*
 * Plays the Shop scene from its asset file and checks that two quick tab taps leave the right shop
 * open at full size and the other one closed. The component types are registered before the scene
 * is built, and both shop objects are looked up before the first frame.
 */
#include "economy/weapon_so.h"
#include "economy_fixture.h"
#include "framework/register.h"
#include "platform/core/scene.h"
#include "platform/render/render.h"
#include "platform/ui/controls.h"
#include "platform/ui/register.h"

#include <gtest/gtest.h>
#include <memory>

using namespace game;

namespace
{

struct ShopScene : ::testing::Test, ecotest::EconomyWorld
{
    ShopScene()
    {
        platform::RegisterUiComponents();
        platform::RegisterRenderComponents();
        framework::RegisterComponents();
        economy::RegisterComponents();
        // The library is a singleton that outlives this world, so it is emptied before and after
        // the test.
        WeaponLibrary::Instance().Clear();
        auto& files = world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        EXPECT_TRUE(files.BuildFile(world, std::string(GAME_ASSETS_DIR) + "/scenes/Shop.json"));
        // Held before the first frame: the gun shop switches itself off then, and a search finds active objects.
        suit = world.Find("/Canvas/SuitShop");
        gun = world.Find("/Canvas/GunShop");
        world.StepFrames(1);
    }
    ~ShopScene() override { WeaponLibrary::Instance().Clear(); }

    // Clicks the tab inside the given shop, which leads to the other one: Tap(suit) brings up the
    // guns.
    static void Tap(platform::GameObject* shop)
    {
        shop->FindChild("Window/Tab")->GetComponent<platform::Button>()->Click();
    }

    platform::GameObject* suit = nullptr;
    platform::GameObject* gun = nullptr;
};

TEST_F(ShopScene, TappingGunsThenSuitWithinHalfASecondLeavesTheSuitShopUp)
{
    ASSERT_TRUE(suit && gun);
    StepSeconds(1.1);
    ASSERT_TRUE(suit->ActiveSelf());
    Tap(suit);
    // A quarter second keeps the second tap inside the half second under test, yet the gun shop is
    // already active and can be tapped.
    StepSeconds(0.25);
    ASSERT_TRUE(gun->ActiveSelf());
    Tap(gun);
    StepSeconds(1.1);
    EXPECT_TRUE(suit->ActiveSelf()) << "the shop tapped last is the one up";
    EXPECT_NEAR(suit->Xform().LocalScale().x, 1, 1e-4f);
    EXPECT_FALSE(gun->ActiveSelf()) << "and the one tapped away from is closed";
}

} // namespace
