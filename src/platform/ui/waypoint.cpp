/*
 * Places and draws markers that follow an object in the world. Each draw projects the target's
 * position and turns it into a window position, either the point itself or a spot on the inset
 * window edge in its direction. The sprite, the arrow and the text are then laid out around that
 * spot in canvas units.
 */
#include "platform/ui/waypoint.h"

#include "platform/core/object.h"
#include "platform/ui/graphics.h"
#include "platform/ui/internal/atlas.h"
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace platform
{

// For a 1080 by 1920 window, margin 60 and a point in front at (2000, 960), the centre is (540,
// 960), d is (1460, 0) and half is (480, 900). So t is 480 / 1460 and the marker sits at (1020,
// 960) with angle 0.
WaypointPlacement PlaceWaypoint(const Vec3& projected, Vec2 screen, float marginPixels)
{
    WaypointPlacement out;
    const Vec2 p(projected);
    const bool inFront = projected.z > 0;
    if (inFront && p.x >= 0 && p.y >= 0 && p.x <= screen.x && p.y <= screen.y)
    {
        out.onScreen = true;
        out.position = p;
        return out;
    }
    const Vec2 center = screen * 0.5f;
    Vec2 d = p - center;
    if (!inFront)
    {
        // A point behind the eye projects mirrored through the centre, so its direction is turned
        // round.
        d = -d;
    }
    if (glm::length(d) < 1e-4f)
    {
        // Straight behind: any edge is as good as another; below reads as "turn around".
        d = Vec2(0, -1);
    }
    // A margin wider than half the window gives 0 here, which keeps the marker on the centre line
    // instead of flipping its side.
    const Vec2 half = glm::max(center - Vec2(marginPixels), Vec2(0));
    float t = 1e30f;
    if (std::abs(d.x) > 1e-6f)
    {
        // The smaller ratio wins, as that edge is reached first.
        t = std::min(t, half.x / std::abs(d.x));
    }
    if (std::abs(d.y) > 1e-6f)
    {
        t = std::min(t, half.y / std::abs(d.y));
    }
    out.position = center + d * t;
    out.angle = std::atan2(d.y, d.x);
    return out;
}

void Waypoint::OnEnabled()
{
    // Without a UI yet nothing is lost: its constructor collects the markers already enabled.
    if (UiSystem* ui = UiSystem::Of(GetWorld()))
    {
        ui->AddWaypoint(*this);
    }
}

void Waypoint::Draw(UiMesh& mesh, UiAtlas& atlas, const WorldToScreenFn& project, Vec2 screen, float scale)
{
    // Each early return below leaves the marker recorded as not shown.
    _shown = false;
    if (!tracking)
    {
        return;
    }
    // An unset target means the marker's own object; a set one that is gone ends the draw.
    GameObject* t = target.IsNull() ? &Object() : target.Get();
    if (!t || !t->ActiveInHierarchy())
    {
        return;
    }
    const Vec3 projected = project(t->Xform().Position() + offset);
    _placement = PlaceWaypoint(projected, screen, margin * scale);
    _shown = true;

    // Local units are canvas units centred on the marker.
    const UiMatrix base = UiTrs(_placement.position, 0, Vec2(scale));
    const Vec2 half = size * 0.5f;
    mesh.SetAffine(base);
    EmitSprite(mesh, atlas, _placement.onScreen ? onScreenSprite : offScreenSprite, UiBox{-half, half}, color,
               FillMethod::None, 1, 0, true, true);
    if (!_placement.onScreen && showArrow)
    {
        const Vec2 dir(std::cos(_placement.angle), std::sin(_placement.angle));
        // For a marker 100 wide the arrow's centre lies 60 units out, 10 past the side edge.
        mesh.SetAffine(base * UiTrs(dir * (size.x * 0.6f), _placement.angle, Vec2(1)));
        const Vec2 arrow = size * 0.2f;
        EmitSprite(mesh, atlas, Sprite::Arrow, UiBox{-arrow, arrow}, arrowColor);
    }
    if (description.empty())
    {
        return;
    }
    TextStyle style;
    style.fontSize = fontSize;
    style.wrap = false;
    // With size 64 and font size 28 the box is 256 by 36.4 units. At scale 1 the text moves above
    // once the marker's y is under 32 + 36.4 = 68.4 pixels.
    const Vec2 box(std::max(size.x * 4, fontSize * 8), fontSize * 1.3f);
    // Near the bottom edge the text goes above the marker so that it stays in the window.
    const bool above = _placement.position.y - (half.y + box.y) * scale < 0;
    style.alignment = above ? TextAlign::LowerCenter : TextAlign::UpperCenter;
    const UiBox textBox = above ? UiBox{{-box.x * 0.5f, half.y}, {box.x * 0.5f, half.y + box.y}}
                                : UiBox{{-box.x * 0.5f, -half.y - box.y}, {box.x * 0.5f, -half.y}};
    mesh.SetAffine(base);
    _text.Update(description, true, style, box, scale, false, atlas);
    _text.Emit(mesh, textBox, textColor, Color(1));
}

} // namespace platform
