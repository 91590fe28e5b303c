/*
 * Runs a boot scene whose loader opens the next scene while a title card is on screen, and follows
 * the card through its hold, its fade and its end. The card has to outlive the scene that made it,
 * and its backdrop must let input through to the scene below.
 */
#include "flow_fixture.h"
#include "framework/scene_loader.h"
#include "framework/title_card.h"
#include "platform/core/store.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

// The boot scene opens the stored scene at once; its title card stays over that scene, fades and goes.
TEST(TitleCard, StaysOverTheOpenedSceneThenFadesAndGoes)
{
    flowtest::FlowWorld f;
    f.scenes.builders = {
        [](World& w)
        {
            w.CreateObject("Loader").AddComponent<game::SceneLoader>();
            GameObject& card = w.CreateObject("Title Card");
            card.AddComponent<Canvas>();
            auto& title = card.AddComponent<game::TitleCard>();
            title.holdSeconds = 0.5f;
            title.fadeSeconds = 0.5f;
            GameObject& backdrop = w.CreateObject("Backdrop", &card);
            backdrop.AddComponent<UiRect>();
            backdrop.AddComponent<Image>();
        },
        [](World& w) { w.CreateObject("Dome"); },
    };
    ASSERT_TRUE(f.world.LoadSceneNow(0));
    f.world.StepFrames(1);
    EXPECT_EQ(f.world.ActiveSceneIndex(), 1) << "the loader did not wait for the card";
    GameObject* card = f.world.Find("Title Card");
    ASSERT_NE(card, nullptr) << "the card survives the load";
    Image* backdrop = card->FindChild("Backdrop")->GetComponent<Image>();
    EXPECT_FALSE(backdrop->raycastTarget) << "the opened scene's controls work under it";
    // The card holds for 0.5 s and fades for 0.5 s. The checks fall at about 0.4 s (still opaque),
    // 0.75 s (half way through the fade) and 1.15 s (gone).
    f.StepSeconds(0.4f);
    EXPECT_FLOAT_EQ(backdrop->Alpha(), 1.0f);
    f.StepSeconds(0.35f);
    EXPECT_GT(backdrop->Alpha(), 0.0f);
    EXPECT_LT(backdrop->Alpha(), 1.0f);
    f.StepSeconds(0.4f);
    EXPECT_EQ(f.world.Find("Title Card"), nullptr);
}

} // namespace
