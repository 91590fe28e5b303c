/*
 * Computes a canvas's scale and root box, and answers geometry queries about a placed rectangle.
 * Those queries go through IsPlaced, which first asks the UI system for a layout and then compares
 * pass numbers, so cached placement is read only when it belongs to the current pass. Values move
 * from local units to canvas units through toCanvas, then to window pixels through canvasScale.
 */
#include "platform/ui_canvas.h"

#include "platform/object.h"
#include "platform/ui_system.h"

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
    // Dividing by the scale turns pixels into canvas units: a 1920x1080 window at scale 1.5 gets a
    // 1280x720 root box.
    return UiBox{Vec2(0), screen / ScaleFor(screen)};
}

void Canvas::OnEnabled()
{
    if (UiSystem* ui = UiSystem::Of(GetWorld()))
    {
        ui->AddCanvas(*this);
    }
}

void UiRect::Refresh() const
{
    if (UiSystem* ui = UiSystem::Of(GetWorld()))
    {
        ui->Layout();
    }
}

bool UiRect::IsPlaced() const
{
    Refresh();
    const UiSystem* ui = UiSystem::Of(GetWorld());
    return ui && _placed.pass == ui->LayoutPass();
}

Vec2 UiRect::Size() const { return LocalRect().Size(); }

UiBox UiRect::LocalRect() const
{
    if (!IsPlaced())
    {
        // With no placement, the box comes from sizeDelta alone, around the pivot as origin: size
        // (100, 40) with pivot (0.5, 0) spans (-50, 0) to (50, 40).
        return UiBox{-sizeDelta * pivot, sizeDelta * (Vec2(1) - pivot)};
    }
    return _placed.local;
}

UiBox UiRect::CanvasRect() const
{
    if (!IsPlaced())
    {
        return UiBox{};
    }
    return UiBounds(_placed.toCanvas, _placed.local);
}

UiBox UiRect::ScreenRect() const
{
    if (!IsPlaced() || _placed.canvasScale <= 0)
    {
        return UiBox{};
    }
    const UiBox c = UiBounds(_placed.toCanvas, _placed.local);
    return UiBox{c.min * _placed.canvasScale, c.max * _placed.canvasScale};
}

Vec2 UiRect::ScreenPosition() const
{
    if (!IsPlaced())
    {
        return Vec2(0);
    }
    return UiApply(_placed.toCanvas, Vec2(0)) * _placed.canvasScale;
}

void UiRect::SetScreenPosition(Vec2 pixels)
{
    if (!IsPlaced() || _placed.canvasScale <= 0)
    {
        return;
    }
    Vec2 target, now;
    if (!UiApplyInverse(_placed.parentToCanvas, pixels / _placed.canvasScale, target) ||
        !UiApplyInverse(_placed.parentToCanvas, UiApply(_placed.toCanvas, Vec2(0)), now))
    {
        return;
    }
    // Both points are in the parent's space, so adding their difference moves the pivot onto the
    // pixel without touching the anchors.
    anchoredPosition += target - now;
}

float UiRect::PixelsPerUnit() const
{
    if (!IsPlaced())
    {
        return 0;
    }
    const UiMatrix& m = _placed.toCanvas;
    const float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    // The determinant is an area factor, so its root is a mean length scale: axes scaled by 2 and
    // 8 give 4. The absolute value keeps mirrored rectangles valid.
    return std::sqrt(std::abs(det)) * _placed.canvasScale;
}

bool UiRect::ScreenToLocal(Vec2 pixels, Vec2& local) const
{
    if (!IsPlaced() || _placed.canvasScale <= 0)
    {
        return false;
    }
    return UiApplyInverse(_placed.toCanvas, pixels / _placed.canvasScale, local);
}

bool UiRect::ContainsScreenPoint(Vec2 pixels) const
{
    Vec2 local;
    return ScreenToLocal(pixels, local) && _placed.local.Contains(local);
}

} // namespace platform
