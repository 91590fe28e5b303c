/*
 * Paints the built-in sprites from formulas into square RGBA cells and registers their scene
 * names. PaintSprite starts a transparent Painter, uses the enum value as the row in kPainters,
 * and runs that row's function, which lays shapes and text over each other from back to front.
 * Painter::Write then turns the result into bytes. Shapes are distance functions in a unit square
 * with y up that spans the cell without its padding; pixels count from the top down.
 */
#include "platform/ui/sprites.h"

#include "platform/core/math.h"
#include "platform/core/registry.h"
#include "platform/ui/internal/font.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace platform
{

void RegisterSpriteNames()
{
    // "None" and "Rect" are two names for the same plain white cell, so a scene can ask for a
    // rectangle by either.
    RegisterEnum<Sprite>({{"None", Sprite::None},
                          {"Rect", Sprite::None},
                          {"RoundedRect", Sprite::RoundedRect},
                          {"Circle", Sprite::Circle},
                          {"Ring", Sprite::Ring},
                          {"Arrow", Sprite::Arrow},
                          {"Dna", Sprite::Dna},
                          {"Gem", Sprite::Gem},
                          {"Money", Sprite::Money},
                          {"Fuel", Sprite::Fuel},
                          {"Key", Sprite::Key},
                          {"Lock", Sprite::Lock},
                          {"Cave", Sprite::Cave},
                          {"QuestionMark", Sprite::QuestionMark},
                          {"Heart", Sprite::Heart},
                          {"Oxygen", Sprite::Oxygen},
                          {"Star", Sprite::Star},
                          {"Check", Sprite::Check},
                          {"Cross", Sprite::Cross}});
}

namespace
{

// Signed distances in the cell's unit square [-1, 1]² (y up); negative inside.
float Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

// `half` is the full half-extent, rounding included: the box is shrunk by `radius` and grown back
// by it. With half (0.95, 0.58) and radius 0.12, the point (0.95, 0) gives q.x = 0.12 and a
// distance of 0, exactly on the edge.
float Box(Vec2 p, Vec2 c, Vec2 half, float radius = 0)
{
    const Vec2 q = glm::abs(p - c) - half + Vec2(radius);
    // The first term measures points outside the shrunken box, the second those inside it; at
    // least one of the two is zero for a given point.
    return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Segment(Vec2 p, Vec2 a, Vec2 b, float halfWidth)
{
    const Vec2 pa = p - a, ba = b - a;
    const float len2 = glm::dot(ba, ba);
    // A segment of no length is a dot; dividing by its length would poison every texel with NaN.
    const float h = len2 > 1e-12f ? std::clamp(glm::dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
    // h is the fraction along a to b of the nearest point. Clamping it to 0..1 is what rounds the
    // ends, each reaching halfWidth past its end point.
    return glm::length(pa - ba * h) - halfWidth;
}

// Convex polygon with counter-clockwise corners: the largest distance outside any edge's line.
float Convex(Vec2 p, std::initializer_list<Vec2> corners)
{
    const Vec2* c = corners.begin();
    const size_t n = corners.size();
    float d = -1e9f;
    for (size_t i = 0; i < n; ++i)
    {
        const Vec2 a = c[i], b = c[(i + 1) % n];
        const Vec2 e = glm::normalize(b - a);
        // Points outward only for counter-clockwise corners with y up: along a bottom edge e is
        // (1, 0) and this gives (0, -1).
        const Vec2 outward(e.y, -e.x);
        // A point is inside when it is behind the lines of all edges, so the largest value
        // decides.
        d = std::max(d, glm::dot(p - a, outward));
    }
    return d;
}

// A five-pointed star of outer radius r; rf sets how deep the notches between the points go.
float Star5(Vec2 p, float r, float rf)
{
    // k1 and k2 are unit normals of two mirror lines. Together with the abs on x they fold the
    // plane onto one half of the top point, so a single edge stands for all ten.
    const Vec2 k1(0.809016994f, -0.587785252f);
    const Vec2 k2(-k1.x, k1.y);
    p.x = std::abs(p.x);
    p -= 2.0f * std::max(glm::dot(k1, p), 0.0f) * k1;
    p -= 2.0f * std::max(glm::dot(k2, p), 0.0f) * k2;
    p.x = std::abs(p.x);
    // Moves the tip of the point to the origin, from which the edge runs along ba to the notch.
    p.y -= r;
    const Vec2 ba = rf * Vec2(-k1.y, k1.x) - Vec2(0, 1);
    // The edge is r times ba long, hence the clamp to r. The notch sits at radius r * rf: 0.98 and
    // 0.45 put it at about 0.44.
    const float h = std::clamp(glm::dot(p, ba) / glm::dot(ba, ba), 0.0f, r);
    const float s = p.y * ba.x - p.x * ba.y;
    return glm::length(p - ba * h) * (s > 0 ? 1.0f : -1.0f);
}

// Layers shapes over each other in premultiplied colour, then writes straight alpha into the cell.
class Painter
{
public:
    // The picture spans `size` less the padding on both sides: 128 with padding 4 leaves 120.
    // `size` must exceed twice the padding, since the unit scale divides by _draw.
    Painter(int size, int padding) : _size(size), _draw(size - 2 * padding), _pad(padding), _px(size * size, Vec4(0)) {}

    template <class Sdf> void Fill(const Color& color, Sdf sdf)
    {
        // The size of one texel in unit coordinates, as the painted area is 2 units across: 1/60
        // for 120 texels.
        const float texel = 2.0f / static_cast<float>(_draw);
        for (int y = 0; y < _size; ++y)
        {
            for (int x = 0; x < _size; ++x)
            {
                // Smooths the edge over one texel: a centre on the outline gets 0.5, one half a
                // texel inside gets 1, and one half a texel outside gets 0.
                const float coverage = std::clamp(0.5f - sdf(ToUnit(x, y)) / texel, 0.0f, 1.0f);
                Over(x, y, color, coverage);
            }
        }
    }

    // Text from the bold face, centred on `center` (unit coordinates), `em` units tall per em.
    void Text(std::string_view text, Vec2 center, float em, const Color& color)
    {
        const UiFont* font = UiFont::Bold();
        // Without the font the lettering is left out and the rest of the sprite still appears.
        if (!font)
        {
            return;
        }
        // The unit square is 2 high, so half of _draw is one unit: an em of 0.75 over 120 texels
        // is 45 pixels.
        const float pixelEm = em * static_cast<float>(_draw) * 0.5f;
        struct Placed
        {
            int glyph;
            float pen;
            GlyphBitmapBox box;
        };
        std::vector<Placed> placed;
        float pen = 0;
        int prev = 0;
        // Starting extents that any real glyph replaces. They cancel out in the sum below when the
        // text is empty.
        int top = 1 << 20, bottom = -(1 << 20);
        // Each char is taken as one code point without UTF-8 decoding, so the text has to be
        // ASCII.
        for (const char ch : text)
        {
            const int g = font->GlyphIndex(static_cast<char32_t>(ch));
            // Zero means no glyph before this one. It is also the index of the missing-glyph box,
            // so nothing is kerned against that either.
            if (prev)
            {
                pen += font->Kerning(prev, g) * pixelEm;
            }
            const GlyphBitmapBox b = font->BitmapBox(g, pixelEm);
            placed.push_back({g, pen, b});
            top = std::min(top, b.top);
            bottom = std::max(bottom, b.top + b.height);
            pen += font->Advance(g) * pixelEm;
            prev = g;
        }
        // Centring uses the inked extent, not the pen advances, so the blank margins around the
        // first and last glyph do not push the text off centre.
        const float left = placed.empty() ? 0 : static_cast<float>(placed.front().box.left);
        const float right =
            placed.empty() ? 0
                           : placed.back().pen + static_cast<float>(placed.back().box.left + placed.back().box.width);
        const Vec2 c = ToPixel(center);
        const float originX = c.x - (left + right) * 0.5f;
        const float originY = c.y - static_cast<float>(top + bottom) * 0.5f;
        std::vector<uint8_t> coverage;
        for (const Placed& p : placed)
        {
            // A blank such as a space has no bitmap, but its advance already moved the pens of the
            // glyphs after it.
            if (p.box.width <= 0 || p.box.height <= 0)
            {
                continue;
            }
            coverage.assign(static_cast<size_t>(p.box.width * p.box.height), 0);
            font->Rasterize(p.glyph, pixelEm, coverage.data(), p.box.width, p.box.height, p.box.width);
            // The pen is rounded to a whole pixel because the bitmap is copied texel for texel,
            // without resampling.
            const int x0 = static_cast<int>(std::lround(originX + p.pen)) + p.box.left;
            const int y0 = static_cast<int>(std::lround(originY)) + p.box.top;
            for (int y = 0; y < p.box.height; ++y)
            {
                for (int x = 0; x < p.box.width; ++x)
                {
                    const int tx = x0 + x, ty = y0 + y;
                    // Glyphs are cut at the edge of the cell, not of the painted area, so large
                    // text may run into the padding.
                    if (tx >= 0 && ty >= 0 && tx < _size && ty < _size)
                    {
                        Over(tx, ty, color, coverage[static_cast<size_t>(y * p.box.width + x)] / 255.0f);
                    }
                }
            }
        }
    }

    // Fills the padding as well, so filtering at the border of the plain cell still reads white.
    void SolidWhite() { std::fill(_px.begin(), _px.end(), Vec4(1)); }

    void Write(uint8_t* cell, int stride) const
    {
        // Transparent texels take the colour of an inked neighbour, so filtering at shape edges does not darken.
        std::vector<Vec4> straight(_px.size());
        for (size_t i = 0; i < _px.size(); ++i)
        {
            const Vec4 p = _px[i];
            // Dividing by alpha undoes the premultiplication. A red of -1 marks a texel that has
            // no colour yet, which real colours cannot be mistaken for because they are not
            // negative.
            straight[i] = p.w > 1e-4f ? Vec4(Vec3(p) / p.w, p.w) : Vec4(-1, -1, -1, 0);
        }
        for (int pass = 0; pass < 3; ++pass)
        {
            // Each pass reads the old copy and writes a new one, so colour spreads exactly one
            // texel per pass. Writing in place would let it run along the scan direction.
            std::vector<Vec4> next = straight;
            for (int y = 0; y < _size; ++y)
            {
                for (int x = 0; x < _size; ++x)
                {
                    Vec4& t = next[static_cast<size_t>(y * _size + x)];
                    if (t.x >= 0)
                    {
                        continue;
                    }
                    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                    {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < _size && ny < _size &&
                            straight[static_cast<size_t>(ny * _size + nx)].x >= 0)
                        {
                            // Only the colour is borrowed; alpha stays 0, so the shape does not
                            // grow.
                            t = Vec4(Vec3(straight[static_cast<size_t>(ny * _size + nx)]), 0);
                            break;
                        }
                    }
                }
            }
            straight.swap(next);
        }
        for (int y = 0; y < _size; ++y)
        {
            // The stride is in bytes and may be larger than size * 4, which lets the cell be part
            // of a wider image.
            uint8_t* row = cell + static_cast<ptrdiff_t>(y) * stride;
            for (int x = 0; x < _size; ++x)
            {
                Vec4 t = straight[static_cast<size_t>(y * _size + x)];
                if (t.x < 0)
                {
                    // Texels more than three steps from any ink become transparent white, so the
                    // -1 marker never reaches the output.
                    t = Vec4(1, 1, 1, 0);
                }
                for (int k = 0; k < 4; ++k)
                {
                    row[x * 4 + k] = static_cast<uint8_t>(std::lround(std::clamp(t[k], 0.0f, 1.0f) * 255.0f));
                }
            }
        }
    }

private:
    Vec2 ToUnit(int x, int y) const
    {
        // Samples at texel centres and flips y. With padding 4 and 120 texels, x = 4 gives (0.5 -
        // 60) / 60, about -0.99; padding texels fall outside -1..1.
        const float half = static_cast<float>(_draw) * 0.5f;
        return Vec2((static_cast<float>(x - _pad) + 0.5f - half) / half,
                    (half - (static_cast<float>(y - _pad) + 0.5f)) / half);
    }
    Vec2 ToPixel(Vec2 unit) const
    {
        const float half = static_cast<float>(_draw) * 0.5f;
        return Vec2(static_cast<float>(_pad) + half + unit.x * half, static_cast<float>(_pad) + half - unit.y * half);
    }
    void Over(int x, int y, const Color& color, float coverage)
    {
        if (coverage <= 0)
        {
            return;
        }
        Vec4& p = _px[static_cast<size_t>(y * _size + x)];
        const float a = color.w * coverage;
        // Source-over in premultiplied form. Two opaque fills that each cover half a texel leave
        // an alpha of 0.5 + 0.5 * 0.5 = 0.75.
        p = Vec4(Vec3(color) * a, a) + p * (1 - a);
    }

    int _size;
    int _draw;
    int _pad;
    std::vector<Vec4> _px;
};

void PaintDna(Painter& p)
{
    // Sideways offset of one strand at height y; the other strand is its mirror image.
    const auto strand = [](float y) { return 0.42f * std::sin(y * 3.3f); };
    for (int i = 0; i < 7; ++i)
    {
        const float y = -0.78f + 0.26f * static_cast<float>(i);
        // The rungs run from y = -0.78 to 0.78 and are painted first, so the strands cover their
        // ends. The middle one lies where the strands cross and shrinks to a dot, which Segment
        // allows for.
        p.Fill({0.95f, 0.85f, 1.0f, 1}, [&](Vec2 q) { return Segment(q, {strand(y), y}, {-strand(y), y}, 0.045f); });
    }
    for (const float side : {1.0f, -1.0f})
    {
        const Color c = side > 0 ? Color(0.85f, 0.3f, 0.9f, 1) : Color(0.4f, 0.5f, 1.0f, 1);
        p.Fill(c,
               [&](Vec2 q)
               {
                   float d = 1e9f;
                   // The curve is approximated by 24 straight pieces that share end points; their
                   // round ends hide the joints.
                   for (int k = 0; k < 24; ++k)
                   {
                       const float y0 = -0.92f + 1.84f * static_cast<float>(k) / 24.0f;
                       const float y1 = -0.92f + 1.84f * static_cast<float>(k + 1) / 24.0f;
                       d = std::min(d, Segment(q, {side * strand(y0), y0}, {side * strand(y1), y1}, 0.1f));
                   }
                   return d;
               });
    }
}

// White sprites take on the graphic's colour unchanged when it multiplies them.
const Color kWhite(1);

void PaintSolidWhite(Painter& p) { p.SolidWhite(); }

// A rounded rectangle is the same disc: the image draws it in nine slices, quarter circles at the corners.
void PaintDisc(Painter& p)
{
    p.Fill(kWhite, [](Vec2 q) { return Circle(q, {0, 0}, 1.0f); });
}

struct SpritePainter
{
    Sprite sprite;
    void (*paint)(Painter&);
};

// One row per sprite in the enum's order (checked below), so that a sprite added without a picture fails to build.
constexpr SpritePainter kPainters[] = {
    {Sprite::None, PaintSolidWhite},
    {Sprite::RoundedRect, PaintDisc},
    {Sprite::Circle, PaintDisc},
    {Sprite::Ring,
     [](Painter& p) {
         // A band of 0.14 to either side of radius 0.84, so from 0.70 to 0.98.
         p.Fill(kWhite, [](Vec2 q) { return std::abs(Circle(q, {0, 0}, 0.84f)) - 0.14f; });
     }},
    {Sprite::Arrow,
     [](Painter& p)
     {
         p.Fill(kWhite,
                [](Vec2 q) {
                    // The shaft ends at x = 0.05 and the head begins at -0.05; the overlap keeps a
                    // seam from showing between them.
                    return std::min(Box(q, {-0.4f, 0}, {0.45f, 0.2f}),
                                    Convex(q, {{-0.05f, -0.7f}, {0.92f, 0}, {-0.05f, 0.7f}}));
                });
     }},
    {Sprite::Dna, PaintDna},
    {Sprite::Gem,
     [](Painter& p)
     {
         p.Fill({0.2f, 0.85f, 0.95f, 1},
                [](Vec2 q) {
                    return Convex(q, {{0, -0.85f}, {0.9f, 0.25f}, {0.45f, 0.72f}, {-0.45f, 0.72f}, {-0.9f, 0.25f}});
                });
         p.Fill({0.1f, 0.6f, 0.8f, 1},
                [](Vec2 q) {
                    return Convex(q, {{-0.9f, 0.25f}, {-0.25f, 0.25f}, {0, -0.85f}});
                });
         p.Fill({0.6f, 0.97f, 1.0f, 1},
                [](Vec2 q) {
                    return Convex(q, {{-0.25f, 0.25f}, {0.25f, 0.25f}, {0.45f, 0.72f}, {-0.45f, 0.72f}});
                });
     }},
    {Sprite::Money,
     [](Painter& p)
     {
         p.Fill({0.15f, 0.55f, 0.25f, 1}, [](Vec2 q) { return Box(q, {0, 0}, {0.95f, 0.58f}, 0.12f); });
         p.Fill({0.4f, 0.82f, 0.42f, 1}, [](Vec2 q) { return Box(q, {0, 0}, {0.8f, 0.44f}, 0.08f); });
         p.Fill({0.8f, 0.96f, 0.72f, 1}, [](Vec2 q) { return Circle(q, {0, 0}, 0.36f); });
         p.Text("$", {0, 0}, 0.75f, {0.1f, 0.45f, 0.2f, 1});
     }},
    {Sprite::Fuel,
     [](Painter& p)
     {
         p.Fill({0.6f, 0.1f, 0.08f, 1}, [](Vec2 q) { return Box(q, {-0.12f, 0.8f}, {0.3f, 0.12f}, 0.08f); });
         // Painted before the body, which then covers the lower end of this stroke.
         p.Fill({0.35f, 0.35f, 0.38f, 1}, [](Vec2 q) { return Segment(q, {0.4f, 0.65f}, {0.72f, 0.92f}, 0.1f); });
         p.Fill({0.9f, 0.22f, 0.15f, 1}, [](Vec2 q) { return Box(q, {0, -0.12f}, {0.66f, 0.78f}, 0.16f); });
         p.Fill({0.68f, 0.1f, 0.08f, 1},
                [](Vec2 q)
                {
                    return std::min(Segment(q, {-0.4f, -0.7f}, {0.4f, 0.45f}, 0.07f),
                                    Segment(q, {-0.4f, 0.45f}, {0.4f, -0.7f}, 0.07f));
                });
     }},
    {Sprite::Key,
     [](Painter& p)
     {
         p.Fill({1.0f, 0.78f, 0.2f, 1},
                [](Vec2 q)
                {
                    const float ring = std::abs(Circle(q, {-0.5f, 0}, 0.3f)) - 0.13f;
                    // The shaft starts at x = -0.28, inside the ring's band (its hole ends at
                    // -0.33), so it joins the ring without poking into the hole.
                    const float shaft = Box(q, {0.32f, 0}, {0.6f, 0.1f});
                    const float teeth =
                        std::min(Box(q, {0.62f, -0.2f}, {0.07f, 0.18f}), Box(q, {0.82f, -0.16f}, {0.07f, 0.14f}));
                    return std::min(ring, std::min(shaft, teeth));
                });
     }},
    {Sprite::Lock,
     [](Painter& p)
     {
         p.Fill({0.75f, 0.76f, 0.8f, 1},
                [](Vec2 q)
                {
                    // Taking the maximum intersects the ring with the half-plane above y = 0.25,
                    // leaving an arch. The legs continue it downwards with the same half-width,
                    // and the body painted next hides their lower ends.
                    const float arc = std::max(std::abs(Circle(q, {0, 0.25f}, 0.42f)) - 0.12f, 0.25f - q.y);
                    const float legs = std::min(Segment(q, {-0.42f, 0.25f}, {-0.42f, -0.1f}, 0.12f),
                                                Segment(q, {0.42f, 0.25f}, {0.42f, -0.1f}, 0.12f));
                    return std::min(arc, legs);
                });
         p.Fill({0.95f, 0.7f, 0.15f, 1}, [](Vec2 q) { return Box(q, {0, -0.42f}, {0.72f, 0.5f}, 0.12f); });
         p.Fill({0.3f, 0.2f, 0.1f, 1},
                [](Vec2 q)
                {
                    return std::min(Circle(q, {0, -0.3f}, 0.14f),
                                    Convex(q, {{-0.12f, -0.72f}, {0.12f, -0.72f}, {0.07f, -0.35f}, {-0.07f, -0.35f}}));
                });
     }},
    {Sprite::Cave,
     [](Painter& p)
     {
         p.Fill({0.55f, 0.45f, 0.35f, 1},
                [](Vec2 q) {
                    return Convex(q, {{-0.95f, -0.75f}, {0.95f, -0.75f}, {0.45f, 0.45f}, {0.1f, 0.75f}, {-0.4f, 0.5f}});
                });
         p.Fill({0.68f, 0.58f, 0.46f, 1},
                [](Vec2 q) {
                    return Convex(q, {{-0.95f, -0.75f}, {-0.55f, -0.75f}, {0.1f, 0.75f}, {-0.4f, 0.5f}});
                });
         p.Fill({0.12f, 0.08f, 0.06f, 1},
                [](Vec2 q) {
                    // The circle is centred on the top edge of the box and has the same
                    // half-width, 0.34, which makes an arched opening.
                    return std::min(Box(q, {0, -0.52f}, {0.34f, 0.24f}), Circle(q, {0, -0.28f}, 0.34f));
                });
     }},
    {Sprite::QuestionMark,
     [](Painter& p) {
         p.Text("?", {0, 0}, 2.3f, kWhite);
     }},
    {Sprite::Heart,
     [](Painter& p)
     {
         p.Fill({0.95f, 0.2f, 0.3f, 1},
                [](Vec2 q)
                {
                    // The lobes overlap in the middle because their centres lie 0.42 from the axis
                    // and their radius is 0.48.
                    const float lobes = std::min(Circle(q, {-0.42f, 0.3f}, 0.48f), Circle(q, {0.42f, 0.3f}, 0.48f));
                    return std::min(lobes, Convex(q, {{0, -0.9f}, {0.86f, 0.12f}, {0, 0.45f}, {-0.86f, 0.12f}}));
                });
     }},
    {Sprite::Oxygen,
     [](Painter& p)
     {
         p.Fill({0.35f, 0.72f, 1.0f, 1}, [](Vec2 q) { return Circle(q, {0, 0}, 0.92f); });
         p.Fill({0.8f, 0.93f, 1.0f, 1}, [](Vec2 q) { return Circle(q, {-0.45f, 0.45f}, 0.14f); });
         p.Text("O2", {0.02f, -0.04f}, 0.8f, kWhite);
     }},
    {Sprite::Star, [](Painter& p) { p.Fill(kWhite, [](Vec2 q) { return Star5(q - Vec2(0, -0.06f), 0.98f, 0.45f); }); }},
    {Sprite::Check,
     [](Painter& p)
     {
         p.Fill(kWhite,
                [](Vec2 q)
                {
                    // Both strokes share the point (-0.18, -0.5), where their round ends form a
                    // smooth elbow.
                    return std::min(Segment(q, {-0.65f, 0.0f}, {-0.18f, -0.5f}, 0.15f),
                                    Segment(q, {-0.18f, -0.5f}, {0.7f, 0.55f}, 0.15f));
                });
     }},
    {Sprite::Cross,
     [](Painter& p)
     {
         p.Fill(kWhite,
                [](Vec2 q)
                {
                    return std::min(Segment(q, {-0.62f, -0.62f}, {0.62f, 0.62f}, 0.15f),
                                    Segment(q, {-0.62f, 0.62f}, {0.62f, -0.62f}, 0.15f));
                });
     }},
};

constexpr bool OneRowPerSpriteInOrder()
{
    for (size_t i = 0; i < std::size(kPainters); ++i)
    {
        if (kPainters[i].sprite != static_cast<Sprite>(i))
        {
            return false;
        }
    }
    // The loop checks only the rows that exist; comparing with Count catches rows missing at the
    // end.
    return std::size(kPainters) == static_cast<size_t>(Sprite::Count);
}
static_assert(OneRowPerSpriteInOrder(), "kPainters has one row per sprite, in the enum's order");

} // namespace

// `cell` must have room for `size` rows `stride` bytes apart, with size * 4 bytes written in each.
// The whole cell is overwritten, padding included, so nothing needs clearing beforehand.
void PaintSprite(Sprite sprite, uint8_t* cell, int size, int padding, int stride)
{
    Painter p(size, padding);
    const auto row = static_cast<size_t>(sprite);
    // Count names no picture: it paints the plain cell, as None does.
    (row < std::size(kPainters) ? kPainters[row].paint : PaintSolidWhite)(p);
    p.Write(cell, stride);
}

} // namespace platform
