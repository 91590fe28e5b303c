/*
 * Builds tweens that move one property of a UI component to a target value over a duration. Each
 * function hands Make a getter, a setter and the target; Make wraps them around a handle and
 * starts the tween in the component's own world. Every value travels as a Vec4, so scalars use the
 * x lane and leave the others zero, and getter, setter and target must agree on the lanes.
 */
#include "platform/ui/tweens.h"

#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"

namespace platform
{

namespace
{
// The getters and setters hold handles, never pointers: the tween may outlive the component by a frame.
template <class T, class Get, class Set> Tween Make(T& c, Get get, Set set, const Vec4& to, float duration)
{
    const Handle<T> h = c.template Self<T>();
    return c.GetWorld().Tweens().To(
        TweenTarget(h),
        [h, get]() -> Vec4
        {
            // The handle is resolved on each call; once the component is gone the getter reports
            // zero and the setter does nothing.
            const T* t = h.Get();
            return t ? get(*t) : Vec4(0);
        },
        [h, set](const Vec4& v)
        {
            if (T* t = h.Get())
            {
                set(*t, v);
            }
        },
        to, duration);
}
} // namespace

Tween FadeColor(UiGraphic& graphic, const Color& to, float duration)
{
    return Make(
        graphic, [](const UiGraphic& g) { return g.color; }, [](UiGraphic& g, const Vec4& v) { g.color = v; }, to,
        duration);
}

Tween FadeAlpha(UiGraphic& graphic, float to, float duration)
{
    // Writes alpha alone, so colour changes made by other code during the fade survive.
    return Make(
        graphic, [](const UiGraphic& g) { return Vec4(g.color.w, 0, 0, 0); },
        [](UiGraphic& g, const Vec4& v) { g.color.w = v.x; }, Vec4(to, 0, 0, 0), duration);
}

Tween FillAmount(Image& image, float to, float duration)
{
    // Goes through SetFillAmount instead of writing the field that the getter reads.
    return Make(
        image, [](const Image& i) { return Vec4(i.fillAmount, 0, 0, 0); },
        [](Image& i, const Vec4& v) { i.SetFillAmount(v.x); }, Vec4(to, 0, 0, 0), duration);
}

Tween AnchorPos(UiRect& rect, const Vec2& to, float duration)
{
    return Make(
        rect, [](const UiRect& r) { return Vec4(r.anchoredPosition, 0, 0); },
        [](UiRect& r, const Vec4& v) { r.anchoredPosition = Vec2(v); }, Vec4(to, 0, 0), duration);
}

Tween AnchorPosX(UiRect& rect, float to, float duration)
{
    // Only x is written back, so a separate tween can drive y at the same time; AnchorPos would
    // overwrite both.
    return Make(
        rect, [](const UiRect& r) { return Vec4(r.anchoredPosition.x, 0, 0, 0); },
        [](UiRect& r, const Vec4& v) { r.anchoredPosition.x = v.x; }, Vec4(to, 0, 0, 0), duration);
}

Tween AnchorPosY(UiRect& rect, float to, float duration)
{
    // The y coordinate travels in the x lane, hence `v.x` here.
    return Make(
        rect, [](const UiRect& r) { return Vec4(r.anchoredPosition.y, 0, 0, 0); },
        [](UiRect& r, const Vec4& v) { r.anchoredPosition.y = v.x; }, Vec4(to, 0, 0, 0), duration);
}

Tween SliderValue(Slider& slider, float to, float duration)
{
    return Make(
        slider, [](const Slider& s) { return Vec4(s.Value(), 0, 0, 0); },
        [](Slider& s, const Vec4& v) { s.SetValue(v.x); }, Vec4(to, 0, 0, 0), duration);
}

} // namespace platform
