/*
 * Loads three shipped scenes from the real build list, each into a world of its own, and checks
 * where the currency counters sit on the screen and that one earn floats one amount. The layout is
 * read straight after the load, before any frame has run; the earn comes after the first frame,
 * once the ledger has its floating amount at hand.
 */
#include "app/setup.h"
#include "economy/collect_currency.h"
#include "economy/currency_manager.h"
#include "economy/weapon_so.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace game;

namespace
{

// The currency counters of the shipped scenes, as a player sees them on a 540 × 960 phone: every label sits beside
// its icon, and an earn raises a floating amount over the character.
TEST(ShippedHud, EveryScenesCountersShowTheirDigitsBesideTheIconAndEarnsFloatAnAmount)
{
    app::RegisterAllComponents();
    struct Case
    {
        int buildIndex;
        const char* why;
    };
    const Case cases[] = {
        {2, "Crater Fields, where the counters pop in on an earn"},
        {8, "the shop, where they stay"},
        {1, "the Landing Dome, where they stay too"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // A fresh world for each case, so neither errors nor objects of one scene reach the next.
        platform::World world;
        world.GetTrace().SetQuiet(true);
        auto& files = world.AddService(std::make_unique<platform::SceneFiles>(GAME_ASSETS_DIR));
        ASSERT_TRUE(files.LoadBuildList());
        world.SetSceneSource(&files);
        app::AddEngineServices(world, false);
        world.GetInput().SetScreenSize({540, 960});
        ASSERT_TRUE(world.LoadSceneNow(c.buildIndex));
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(files.Errors().empty()) << files.Errors().front();

        EX_CurrencyManager* ledger = world.FindObjectOfType<EX_CurrencyManager>();
        ASSERT_NE(ledger, nullptr);
        const std::vector<std::pair<platform::Label*, platform::Image*>> counters = {
            {ledger->MoneyText.Get(), ledger->MoneyIcon.Get()}, {ledger->DnaText.Get(), ledger->DnaIcon.Get()},
            {ledger->GemText.Get(), ledger->GemIcon.Get()},     {ledger->FuelText.Get(), ledger->FuelIcon.Get()},
            {ledger->KeyText.Get(), ledger->KeyIcon.Get()},
        };
        for (const auto& [text, icon] : counters)
        {
            ASSERT_TRUE(text && icon);
            const platform::UiBox t = text->Object().GetComponent<platform::UiRect>()->ScreenRect();
            const platform::UiBox i = icon->Object().GetComponent<platform::UiRect>()->ScreenRect();
            // Boxes are compared in screen space, so label and icon may hang under different
            // parents.
            EXPECT_GE(t.min.x, i.max.x) << text->Object().Path() << ": the digits start after the icon";
            EXPECT_GE(t.Size().y, i.Size().y) << "and stand as tall as it";
        }

        world.StepFrames(1);
        EXPECT_NE(ledger->collectoCurrency.Get(), nullptr);
        ledger->EarnDna(3);
        std::vector<CollectCurrency*> floating;
        world.FindObjectsOfType(floating);
        EXPECT_EQ(floating.size(), 1u) << "an earn floats its amount";
    }
    // The library is one shared instance that outlives the worlds above, so it is emptied for the
    // tests that follow.
    WeaponLibrary::Instance().Clear();
}

} // namespace
