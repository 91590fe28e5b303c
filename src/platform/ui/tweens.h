#pragma once

#include "platform/core/tween.h"

namespace platform
{

class UiGraphic;
class Image;
class Slider;
class UiRect;

// Tweens of UI properties through the world's tween engine. Each tween's target is the component's handle, so
// KillTarget / CompleteTarget on it (TweenTarget(c.Self())) reach these tweens, and a tween on a freed component
// stops silently. Chain the usual options (ease, delay, loops, id, completion) on the result.

/// Fades an image's or label's colour, alpha included, to `to` over `duration` seconds of game time.
Tween FadeColor(UiGraphic& graphic, const Color& to, float duration);
/// Fades only the alpha of an image or label.
Tween FadeAlpha(UiGraphic& graphic, float to, float duration);
/// Runs an image's fill amount to `to` (0..1).
Tween FillAmount(Image& image, float to, float duration);
/// Moves a rectangle's anchored position (canvas units), whole or one axis.
Tween AnchorPos(UiRect& rect, const Vec2& to, float duration);
/// Moves only the anchored x (canvas units).
Tween AnchorPosX(UiRect& rect, float to, float duration);
/// Moves only the anchored y (canvas units).
Tween AnchorPosY(UiRect& rect, float to, float duration);
/// Runs a slider's value (clamped by the slider at every step).
Tween SliderValue(Slider& slider, float to, float duration);

} // namespace platform
