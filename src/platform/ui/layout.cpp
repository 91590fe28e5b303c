/*
 * Turns anchors, pivots and canvas settings into rectangles, and takes points and boxes through 2D
 * affine maps. UiPlace gives a child's rectangle around its own pivot, so a map built by UiTrs at
 * pivotInParent carries it into the parent, and UiApplyInverse takes a point back. No state is
 * kept between calls.
 */
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>

namespace platform
{

UiMatrix UiTrs(Vec2 translation, float radians, Vec2 scale)
{
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    UiMatrix m(1.0f);
    // Each column is where a unit axis lands, scaled first and then turned: at 90 degrees with
    // scale (2, 1), the point (1, 0) goes to (0, 2).
    m[0] = glm::vec3(c * scale.x, s * scale.x, 0);
    m[1] = glm::vec3(-s * scale.y, c * scale.y, 0);
    m[2] = glm::vec3(translation, 1);
    return m;
}

UiBox UiBounds(const UiMatrix& m, const UiBox& box)
{
    const Vec2 corners[4] = {box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}};
    UiBox out{UiApply(m, corners[0]), UiApply(m, corners[0])};
    for (const Vec2& c : corners)
    {
        const Vec2 p = UiApply(m, c);
        out.min = glm::min(out.min, p);
        out.max = glm::max(out.max, p);
    }
    return out;
}

bool UiApplyInverse(const UiMatrix& m, Vec2 p, Vec2& out)
{
    const float det = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    // On this path `out` keeps whatever the caller had in it.
    if (std::abs(det) < 1e-12f)
    {
        return false;
    }
    const Vec2 d = p - Vec2(m[2]);
    out.x = (d.x * m[1][1] - d.y * m[1][0]) / det;
    out.y = (d.y * m[0][0] - d.x * m[0][1]) / det;
    return true;
}

UiPlacement UiPlace(const UiBox& parent, const UiRectValues& v)
{
    const Vec2 a0 = parent.At(v.anchorMin);
    const Vec2 a1 = parent.At(v.anchorMax);
    const Vec2 size = (a1 - a0) + v.sizeDelta;
    UiPlacement p;
    // With a parent 0..200 wide, anchors 0 and 1, pivot 0.5 and sizeDelta -20, the width is 180,
    // the pivot lands at 100 and local runs from -90 to 90.
    p.pivotInParent = a0 + (a1 - a0) * v.pivot + v.anchoredPosition;
    p.local.min = -size * v.pivot;
    p.local.max = size * (Vec2(1) - v.pivot);
    return p;
}

float UiCanvasScale(Vec2 screen, Vec2 reference, CanvasScaleMode mode, float matchWidthOrHeight)
{
    if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0)
    {
        return 1.0f;
    }
    const float wr = screen.x / reference.x;
    const float hr = screen.y / reference.y;
    switch (mode)
    {
    case CanvasScaleMode::Expand:
        return std::min(wr, hr);
    case CanvasScaleMode::Shrink:
        return std::max(wr, hr);
    case CanvasScaleMode::MatchWidthOrHeight:
        break;
    }
    // In log space a blend of 0.5 between a window twice as wide and half as tall stays at 1, as the eye expects.
    const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(std::log2(wr) * (1 - t) + std::log2(hr) * t);
}

} // namespace platform
