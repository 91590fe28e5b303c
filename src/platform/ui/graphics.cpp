/*
 * Turns images and labels into triangles for a UiMesh. An image multiplies its tints and passes
 * through EmitSprite, which settles the rectangle and fill amount, then takes one of three routes:
 * a radial fan, a single clipped quad, or nine clipped slices for a rounded rectangle. Straight
 * fills work by shrinking a clip box, so the sprite is cut and not squeezed. A label refreshes its
 * text block and lets that block emit the glyphs.
 */
#include "platform/ui/graphics.h"

#include "platform/ui/internal/atlas.h"

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{

// Cuts `box` (with its UVs) down to `clip`; false when nothing is left.
bool ClipQuad(UiBox& box, UiUv& uv, const UiBox& clip)
{
    const UiBox in = box;
    const UiUv uvIn = uv;
    box.min = glm::max(box.min, clip.min);
    box.max = glm::min(box.max, clip.max);
    if (box.max.x <= box.min.x || box.max.y <= box.min.y)
    {
        return false;
    }
    // Dividing by the size is sound here, because a cut box with area means the input had area
    // too. If 0 to 10 is cut at 4, the right UV lies 0.4 of the way across.
    const Vec2 size = in.Size();
    const Vec2 f0 = (box.min - in.min) / size;
    const Vec2 f1 = (box.max - in.min) / size;
    uv.atMin = uvIn.At(f0);
    uv.atMax = uvIn.At(f1);
    return true;
}

// The point where a ray from the centre of the unit square at `angle` leaves it.
Vec2 SquareEdge(float angle)
{
    const Vec2 d(std::cos(angle), std::sin(angle));
    // Scales the ray until its longer component reaches half the side: angle 0 gives (1, 0.5), and
    // 45 degrees gives the corner (1, 1).
    const float t = 0.5f / std::max(std::abs(d.x), std::abs(d.y));
    return Vec2(0.5f) + d * t;
}

// Draws a pie slice as triangles around the centre. Angles are offsets from the start in the
// direction of the sweep, so both directions share the same code. A clockwise quarter from the
// bottom has offsets 0, 45 and 90 degrees, which makes two triangles meeting at the bottom-left
// corner.
void EmitRadial(UiMesh& mesh, const UiBox& box, const UiUv& uv, const Color& color, float amount, int origin,
                bool clockwise)
{
    constexpr float kTau = 6.28318530718f;
    constexpr float kQuarter = kTau / 4;
    // Origins: bottom, right, top, left.
    static constexpr float kStart[4] = {-kQuarter, 0, kQuarter, 2 * kQuarter};
    const float start = kStart[std::clamp(origin, 0, 3)];
    const float dir = clockwise ? -1.0f : 1.0f;
    const float sweep = amount * kTau;
    // The fan runs through the square's corners that the sweep passes, in sweep order.
    float offsets[6];
    int count = 0;
    offsets[count++] = 0;
    float corners[4];
    int cornerCount = 0;
    for (int k = 0; k < 4; ++k)
    {
        const float corner = kQuarter * 0.5f + static_cast<float>(k) * kQuarter;
        // std::fmod keeps the sign of its input, so negative results are lifted by a full turn to
        // make them comparable with the sweep.
        float off = std::fmod((corner - start) * dir, kTau);
        if (off < 0)
        {
            off += kTau;
        }
        // The strict comparisons leave out corners that coincide with either end of the sweep,
        // which would add triangles without area.
        if (off > 0 && off < sweep)
        {
            corners[cornerCount++] = off;
        }
    }
    // At most four: a hand-written insertion sort (std::sort trips a false array-bounds warning at -O2).
    for (int i = 1; i < cornerCount; ++i)
    {
        for (int j = i; j > 0 && corners[j] < corners[j - 1]; --j)
        {
            std::swap(corners[j], corners[j - 1]);
        }
    }
    for (int k = 0; k < cornerCount; ++k)
    {
        offsets[count++] = corners[k];
    }
    // With the start, up to four corners and this end, the six slots are just enough.
    offsets[count++] = sweep;
    const auto place = [&](Vec2 f) { return box.At(f); };
    const Vec2 centerF(0.5f);
    const Vec2 c = place(centerF);
    const Vec2 cuv = uv.At(centerF);
    for (int k = 0; k + 1 < count; ++k)
    {
        Vec2 fa = SquareEdge(start + dir * offsets[k]);
        Vec2 fb = SquareEdge(start + dir * offsets[k + 1]);
        mesh.Triangle(c, place(fa), place(fb), cuv, uv.At(fa), uv.At(fb), color);
    }
}

} // namespace

void EmitSprite(UiMesh& mesh, UiAtlas& atlas, Sprite sprite, const UiBox& rectIn, const Color& color, FillMethod fill,
                float amount, int origin, bool clockwise, bool preserveAspect, float cornerRadius)
{
    UiBox rect = rectIn;
    if (preserveAspect && sprite != Sprite::None && sprite != Sprite::RoundedRect)
    {
        // The largest centred square that fits: a 100 by 40 rectangle becomes 40 by 40 in its
        // middle. The fill is then measured on that square.
        const Vec2 size = rect.Size();
        const float side = std::min(size.x, size.y);
        const Vec2 c = rect.Center();
        rect = UiBox{c - Vec2(side * 0.5f), c + Vec2(side * 0.5f)};
    }
    if (rect.max.x <= rect.min.x || rect.max.y <= rect.min.y)
    {
        return;
    }
    // Repeated here because callers can pass an amount that did not go through SetFillAmount; NaN
    // counts as empty.
    amount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
    if (fill != FillMethod::None && amount <= 0)
    {
        return;
    }
    const UiUv uv = atlas.SpriteUv(sprite);
    if (fill == FillMethod::Radial)
    {
        if (amount >= 1)
        {
            // A complete turn needs no fan and takes the ordinary path, where a rounded rectangle
            // gets its nine slices.
            fill = FillMethod::None;
        }
        else
        {
            EmitRadial(mesh, rect, uv, color, amount, origin, clockwise);
            return;
        }
    }
    // Only the edge opposite the origin moves. On a bar from 0 to 200 at 0.25, origin 1 keeps 150
    // to 200 and other origins keep 0 to 50.
    UiBox clip = rect;
    const Vec2 size = rect.Size();
    if (fill == FillMethod::Horizontal)
    {
        (origin == 1 ? clip.min.x : clip.max.x) =
            origin == 1 ? rect.max.x - size.x * amount : rect.min.x + size.x * amount;
    }
    else if (fill == FillMethod::Vertical)
    {
        (origin == 1 ? clip.min.y : clip.max.y) =
            origin == 1 ? rect.max.y - size.y * amount : rect.min.y + size.y * amount;
    }
    if (sprite != Sprite::RoundedRect)
    {
        UiBox box = rect;
        UiUv quv = uv;
        if (ClipQuad(box, quv, clip))
        {
            mesh.Quad(box, quv, color);
        }
        return;
    }
    // Nine slices: the corners are quarter circles of the given radius, the edges and the middle stretch the
    // circle's centre line, so the corners stay round at any size.
    const float r = std::max(0.0f, std::min({cornerRadius, size.x * 0.5f, size.y * 0.5f}));
    const float xs[4] = {rect.min.x, rect.min.x + r, rect.max.x - r, rect.max.x};
    const float ys[4] = {rect.min.y, rect.min.y + r, rect.max.y - r, rect.max.y};
    // The repeated 0.5 gives the middle column and row a single texture coordinate along the axis
    // they stretch.
    const float fs[4] = {0, 0.5f, 0.5f, 1};
    for (int j = 0; j < 3; ++j)
    {
        for (int i = 0; i < 3; ++i)
        {
            UiBox box{{xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}};
            UiUv quv{uv.At({fs[i], fs[j]}), uv.At({fs[i + 1], fs[j + 1]})};
            if (ClipQuad(box, quv, clip))
            {
                mesh.Quad(box, quv, color);
            }
        }
    }
}

void UiGraphic::OnEnabled() { UiStructure::Changed(); }

void UiGraphic::OnDisabled() { UiStructure::Changed(); }

void Image::SetFillAmount(float amount)
{
    // A ratio of two zeros (a bar whose maximum is 0) reads as empty rather than poisoning the geometry.
    fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

void Image::Emit(UiMesh& mesh, const UiDrawArgs& args)
{
    // The factors multiply, so zero alpha in one of them hides the image and nothing is emitted.
    const Color c = color * StateTint() * args.tint;
    if (c.w <= 0)
    {
        return;
    }
    EmitSprite(mesh, *args.atlas, sprite, args.rect, c, fillMethod, fillAmount, fillOrigin, fillClockwise,
               preserveAspect, cornerRadius);
}

TextStyle Label::Style() const
{
    TextStyle s;
    s.fontSize = fontSize;
    s.bestFit = bestFit;
    s.minSize = minSize;
    s.maxSize = maxSize;
    s.alignment = alignment;
    s.wrap = wrap;
    s.lineSpacing = lineSpacing;
    return s;
}

void Label::Emit(UiMesh& mesh, const UiDrawArgs& args)
{
    // Measured at the centre, since under a projection the scale differs across the rectangle.
    const float ppu = mesh.PixelsPerUnit(args.rect.Center());
    // Updated before the alpha test, so the block stays current even while the label is fully
    // transparent.
    _block.Update(text, richText, Style(), args.rect.Size(), ppu, args.world, *args.atlas);
    const Color tint = StateTint() * args.tint;
    if (color.w * tint.w <= 0)
    {
        return;
    }
    _block.Emit(mesh, args.rect, color, tint);
}

} // namespace platform
