/*
 * Keeps the boot card over the next scene, then fades its graphics and destroys it. OnCreated
 * secures survival and pointer pass-through, and OnFirstFrame queues the timed work.
 */
#include "framework/title_card.h"

#include "platform/core/object.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/ui/graphics.h"
#include "platform/ui/tweens.h"

#include <vector>

namespace game
{

void TitleCard::OnCreated()
{
    GetWorld().MarkPersistent(Object());
    std::vector<platform::UiGraphic*> graphics;
    Object().GetComponentsInChildren(graphics, true);
    for (platform::UiGraphic* g : graphics)
    {
        g->raycastTarget = false;
    }
}

void TitleCard::OnFirstFrame()
{
    std::vector<platform::UiGraphic*> graphics;
    Object().GetComponentsInChildren(graphics, true);
    for (platform::UiGraphic* g : graphics)
    {
        platform::FadeAlpha(*g, 0.0f, fadeSeconds).SetDelay(holdSeconds).SetEase(platform::Ease::InQuad);
    }
    const platform::ObjectRef self = Object().Ref();
    // With the defaults, removal comes at 0.8 + 0.7 = 1.5 seconds, as the fades end. The callback
    // holds a reference, not a pointer, because the card may already be gone.
    GetWorld()
        .Tweens()
        .Delay(holdSeconds + fadeSeconds, platform::TweenTarget(self))
        .OnComplete(
            [self]
            {
                if (platform::GameObject* card = self.Get())
                {
                    card->GetWorld().Destroy(*card);
                }
            });
}

} // namespace game
