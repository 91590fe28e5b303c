/*
 * Answers where a rectangle lies by fetching its up-to-date placement through Current and mapping
 * points with it. Local units go through toCanvas into canvas units, then times canvasScale into
 * pixels; the way back divides by the scale first and then inverts the matrix. World canvases have
 * a scale of 0, which the pixel queries treat as having no place on the screen.
 */
#include "platform/ui/canvas.h"

#include "platform/core/object.h"
#include "platform/ui/ui_system.h"

#include <cmath>

namespace platform
{

float Canvas::ScaleFor(Vec2 screen) const
{
    if (InWorld())
    {
        return 1;
    }
    return UiCanvasScale(screen, referenceResolution, scaleMode, matchWidthOrHeight);
}

UiBox Canvas::RootBoxFor(Vec2 screen) const
{
    if (InWorld())
    {
        return UiBox{-size * 0.5f, size * 0.5f};
    }
    // A 540 × 1200 window at scale 0.5 gives a box of 1080 × 2400 units.
    return UiBox{Vec2(0), screen / ScaleFor(screen)};
}

void Canvas::OnEnabled()
{
    UiStructure::Changed();
    if (UiSystem* ui = UiSystem::Of(GetWorld()))
    {
        ui->AddCanvas(*this);
    }
}

void Canvas::OnDisabled() { UiStructure::Changed(); }

const UiRect::Placed* UiRect::Current() const
{
    UiSystem* ui = UiSystem::Of(GetWorld());
    // The layout passes over inactive and dying objects: no need to run it to know they are on no canvas.
    if (!ui || !Object().ActiveInHierarchy() || Object().IsDestroying() || IsDestroying())
    {
        return nullptr;
    }
    return ui->Place(*this);
}

bool UiRect::IsPlaced() const { return Current() != nullptr; }

Vec2 UiRect::Size() const { return LocalRect().Size(); }

UiBox UiRect::LocalRect() const
{
    const Placed* p = Current();
    if (!p)
    {
        // Without a parent the anchors span nothing, so sizeDelta alone is the size: the default
        // 100 × 100 with a centred pivot runs from -50 to 50.
        return UiBox{-sizeDelta * pivot, sizeDelta * (Vec2(1) - pivot)};
    }
    return p->local;
}

UiBox UiRect::CanvasRect() const
{
    const Placed* p = Current();
    if (!p)
    {
        return UiBox{};
    }
    return UiBounds(p->toCanvas, p->local);
}

UiBox UiRect::ScreenRect() const
{
    const Placed* p = Current();
    if (!p || p->canvasScale <= 0)
    {
        return UiBox{};
    }
    const UiBox c = UiBounds(p->toCanvas, p->local);
    return UiBox{c.min * p->canvasScale, c.max * p->canvasScale};
}

Vec2 UiRect::ScreenPosition() const
{
    const Placed* p = Current();
    if (!p)
    {
        return Vec2(0);
    }
    // The pivot is the local origin, so mapping zero finds it.
    return UiApply(p->toCanvas, Vec2(0)) * p->canvasScale;
}

void UiRect::SetScreenPosition(Vec2 pixels)
{
    const Placed* p = Current();
    if (!p || p->canvasScale <= 0)
    {
        return;
    }
    Vec2 target, now;
    // Both points are taken into the parent's units, where anchoredPosition is measured, so only
    // their difference matters and the anchors drop out. At scale 2 under an unscaled parent,
    // pixel 300 is unit 150; a pivot at 100 moves by 50. A matrix without an inverse leaves the
    // position unchanged.
    if (!UiApplyInverse(p->parentToCanvas, pixels / p->canvasScale, target) ||
        !UiApplyInverse(p->parentToCanvas, UiApply(p->toCanvas, Vec2(0)), now))
    {
        return;
    }
    const Vec2 delta = target - now;
    anchoredPosition += delta;
    // A joystick moves its knob every frame: shift this placement in step rather than laying the UI out again.
    UiSystem::Of(GetWorld())->Moved(*this, delta);
}

float UiRect::PixelsPerUnit() const
{
    const Placed* p = Current();
    if (!p)
    {
        return 0;
    }
    const UiMatrix& m = p->toCanvas;
    // The determinant is the area factor, so its root averages uneven scales: 2 and 8 give 4. The
    // absolute value admits mirrored rectangles.
    const float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    return std::sqrt(std::abs(det)) * p->canvasScale;
}

bool UiRect::ScreenToLocal(Vec2 pixels, Vec2& local) const
{
    const Placed* p = Current();
    if (!p || p->canvasScale <= 0)
    {
        return false;
    }
    return UiApplyInverse(p->toCanvas, pixels / p->canvasScale, local);
}

bool UiRect::ContainsScreenPoint(Vec2 pixels) const
{
    Vec2 local;
    // ScreenToLocal has to run first, because it refreshes _placed. Testing in local units keeps a
    // turned rectangle exact, where its screen bounds would be too large.
    return ScreenToLocal(pixels, local) && _placed.local.Contains(local);
}

} // namespace platform
