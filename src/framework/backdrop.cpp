/*
 * Tweens the alpha of the image on a panel's first child, holding that image by handle because it
 * may be freed before the fade ends.
 */
#include "framework/backdrop.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/graphics.h"

namespace game
{

void FadeBackdrop(platform::GameObject& panel, float alpha, float seconds, platform::Ease ease)
{
    if (panel.Children().empty())
    {
        return;
    }
    platform::UiGraphic* backdrop = panel.Children().front()->GetComponent<platform::UiGraphic>();
    if (!backdrop)
    {
        return;
    }
    const platform::Handle<platform::UiGraphic> h = backdrop->Self<platform::UiGraphic>();
    panel.GetWorld()
        .Tweens()
        .To(
            h,
            [h]
            {
                // The alpha travels in a Vec4 of which the setter reads only x; once the image is
                // gone this yields 0 and the setter does nothing.
                const platform::UiGraphic* g = h.Get();
                return platform::Vec4(g ? g->Alpha() : 0.0f);
            },
            [h](const platform::Vec4& v)
            {
                if (platform::UiGraphic* g = h.Get())
                {
                    g->SetAlpha(v.x);
                }
            },
            platform::Vec4(alpha), seconds)
        .SetEase(ease);
}

} // namespace game
