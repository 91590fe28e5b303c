#pragma once

#include "platform/core/tween.h"

namespace platform
{
class GameObject;
}

namespace game
{

/// Fades the alpha of the backdrop image of a panel (the image on the panel's first child) to `alpha` over
/// `seconds` with `ease`. Does nothing when the panel has no child or the child no image.
void FadeBackdrop(platform::GameObject& panel, float alpha, float seconds,
                  platform::Ease ease = platform::Ease::OutQuad);

} // namespace game
