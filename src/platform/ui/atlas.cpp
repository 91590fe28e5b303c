/*
 * Keeps one square RGBA image with painted sprites in fixed cells at the top and glyph bitmaps
 * packed below them. The constructor copies the sprites in and then calls ClearGlyphs, which
 * starts the glyph area and its hash table empty. A glyph lookup that misses reserves space
 * through Place, rasterizes into that space and records the result in a slot. When space or slots
 * run out, all glyphs are dropped together while the sprites stay, so glyph pointers and UVs
 * obtained before that no longer hold.
 */
#include "platform/ui/internal/atlas.h"

#include "platform/ui/internal/font.h"

#include <algorithm>
#include <cstring>

namespace platform
{

namespace
{
constexpr int kCellsPerRow = UiAtlas::kSize / UiAtlas::kCell;
// Rounds up so that a partly filled last row still gets its space: with 8 cells per row, 17
// sprites would need (17 + 7) / 8 = 3 rows.
constexpr int kSpriteRows = (static_cast<int>(Sprite::Count) + kCellsPerRow - 1) / kCellsPerRow;
constexpr int kGlyphPadding = 1;
constexpr int kMaxGlyph = 256;
} // namespace

UiAtlas::UiAtlas()
{
    _image.width = kSize;
    _image.height = kSize;
    _image.rgba.assign(static_cast<size_t>(kSize * kSize * 4), 0);
    // Painting the sprites costs far more than copying them: do it once per process.
    static const std::vector<uint8_t> sprites = []
    {
        std::vector<uint8_t> rows(static_cast<size_t>(kSpriteRows * kCell) * kSize * 4, 0);
        for (int i = 0; i < static_cast<int>(Sprite::Count); ++i)
        {
            const int cx = (i % kCellsPerRow) * kCell;
            const int cy = (i / kCellsPerRow) * kCell;
            uint8_t* cell = rows.data() + (static_cast<size_t>(cy) * kSize + static_cast<size_t>(cx)) * 4;
            PaintSprite(static_cast<Sprite>(i), cell, kCell, kCellPadding, kSize * 4);
        }
        return rows;
    }();
    std::copy(sprites.begin(), sprites.end(), _image.rgba.begin());
    _glyphTop = kSpriteRows * kCell;
    _slots.resize(kSlots);
    _scratch.resize(static_cast<size_t>(kMaxGlyph * kMaxGlyph));
    ClearGlyphs();
}

UiUv UiAtlas::SpriteUv(Sprite sprite) const
{
    const int i = static_cast<int>(sprite);
    const float inv = 1.0f / static_cast<float>(kSize);
    const float x0 = static_cast<float>((i % kCellsPerRow) * kCell);
    const float y0 = static_cast<float>((i / kCellsPerRow) * kCell);
    if (sprite == Sprite::None)
    {
        // One texel deep inside the solid cell: every fragment samples pure white.
        const Vec2 c = (Vec2(x0, y0) + Vec2(kCell * 0.5f)) * inv;
        return UiUv{c, c};
    }
    const float pad = static_cast<float>(kCellPadding);
    const float far = static_cast<float>(kCell - kCellPadding);
    // The image's first row is its top, so the bottom of a sprite has the larger v.
    return UiUv{Vec2(x0 + pad, y0 + far) * inv, Vec2(x0 + far, y0 + pad) * inv};
}

void UiAtlas::ClearGlyphs()
{
    // White with no coverage, so that filtering at a glyph's edge fades it out instead of darkening it.
    for (size_t i = static_cast<size_t>(_glyphTop) * kSize * 4; i < _image.rgba.size(); i += 4)
    {
        _image.rgba[i] = _image.rgba[i + 1] = _image.rgba[i + 2] = 255;
        _image.rgba[i + 3] = 0;
    }
    // Key 0 marks a free slot, so resetting the keys is enough; the old glyph data stays until its
    // slot is reused.
    for (Slot& s : _slots)
    {
        s.key = 0;
    }
    _shelfX = 0;
    _shelfY = _glyphTop;
    _shelfHeight = 0;
    _glyphCount = 0;
    ++_generation;
    ++_image.version;
}

// Packs rectangles left to right on shelves, each as tall as its tallest entry. On a shelf 100
// wide, a 50-wide box after a 60-wide one would start a new shelf at x = 0. On failure x and y are
// left untouched.
bool UiAtlas::Place(int w, int h, int& x, int& y)
{
    if (w > kSize || h > kSize - _glyphTop)
    {
        return false;
    }
    if (_shelfX + w > kSize)
    {
        _shelfY += _shelfHeight;
        _shelfX = 0;
        _shelfHeight = 0;
    }
    if (_shelfY + h > kSize)
    {
        return false;
    }
    x = _shelfX;
    y = _shelfY;
    _shelfX += w;
    _shelfHeight = std::max(_shelfHeight, h);
    return true;
}

const UiGlyph* UiAtlas::Glyph(const UiFont& font, int glyph, int pixelSize)
{
    const uint64_t fontBits = (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&font)) >> 4) & 0x3FFFFFFFFull;
    // The low 20 bits hold the glyph index plus one, so glyph 0 cannot produce the free key 0; the
    // next 10 hold the pixel size and the upper 34 come from the font's address. Sizes up to 1023
    // stay distinct. Glyph 65 at size 32 stores 66 and 32 in the first two fields.
    const uint64_t key = (static_cast<uint64_t>(glyph + 1) & 0xFFFFF) |
                         (static_cast<uint64_t>(pixelSize & 0x3FF) << 20) | (fontBits << 30);
    // Masking replaces a modulo, which requires kSlots to be a power of two.
    const size_t mask = kSlots - 1;
    size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
    for (size_t probe = 0; probe < kSlots; ++probe, i = (i + 1) & mask)
    {
        if (_slots[i].key == key)
        {
            return &_slots[i].glyph;
        }
        // A free slot proves the key absent: slots are never freed singly, only all at once, so no
        // probe chain has holes.
        if (_slots[i].key == 0)
        {
            break;
        }
    }
    // A new glyph. Keep the table at most three quarters full so that probes stay short.
    const GlyphBitmapBox box = font.BitmapBox(glyph, static_cast<float>(pixelSize));
    // With its border the glyph must fit kMaxGlyph each way, which also keeps the bitmap within
    // _scratch. A larger one is refused before the atlas is touched.
    if (box.width > kMaxGlyph - 2 * kGlyphPadding || box.height > kMaxGlyph - 2 * kGlyphPadding)
    {
        return nullptr;
    }
    const int w = box.width + 2 * kGlyphPadding;
    const int h = box.height + 2 * kGlyphPadding;
    int x = 0, y = 0;
    if (_glyphCount >= kSlots * 3 / 4 || !Place(w, h, x, y))
    {
        ClearGlyphs();
        if (!Place(w, h, x, y))
        {
            return nullptr;
        }
        return Glyph(font, glyph, pixelSize);
    }
    // An empty box, such as a blank's, still takes a slot and its border texels, so later lookups
    // hit, but it leaves the image version alone.
    if (box.width > 0 && box.height > 0)
    {
        // The buffer is shared by all glyphs, so the previous bitmap's coverage has to be wiped;
        // rows are packed tightly at box.width bytes.
        std::memset(_scratch.data(), 0, static_cast<size_t>(box.width * box.height));
        font.Rasterize(glyph, static_cast<float>(pixelSize), _scratch.data(), box.width, box.height, box.width);
        for (int row = 0; row < box.height; ++row)
        {
            uint8_t* dst =
                _image.rgba.data() +
                (static_cast<size_t>(y + kGlyphPadding + row) * kSize + static_cast<size_t>(x + kGlyphPadding)) * 4;
            const uint8_t* src = _scratch.data() + static_cast<size_t>(row * box.width);
            for (int col = 0; col < box.width; ++col)
            {
                dst[col * 4 + 0] = 255;
                dst[col * 4 + 1] = 255;
                dst[col * 4 + 2] = 255;
                dst[col * 4 + 3] = src[col];
            }
        }
        ++_image.version;
    }
    i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
    // Ends for certain, since the fill limit checked above leaves at least a quarter of the slots
    // free.
    while (_slots[i].key != 0)
    {
        i = (i + 1) & mask;
    }
    Slot& s = _slots[i];
    s.key = key;
    const float inv = 1.0f / static_cast<float>(kSize);
    const float left = static_cast<float>(x + kGlyphPadding);
    const float top = static_cast<float>(y + kGlyphPadding);
    // The box counts y downwards and the offset upwards, so this yields the bottom-left corner: a
    // top of -20 and a height of 25 give -5, five pixels below the origin.
    s.glyph.offset = Vec2(static_cast<float>(box.left), static_cast<float>(-(box.top + box.height)));
    s.glyph.size = Vec2(static_cast<float>(box.width), static_cast<float>(box.height));
    s.glyph.uv = UiUv{Vec2(left, top + s.glyph.size.y) * inv, Vec2(left + s.glyph.size.x, top) * inv};
    ++_glyphCount;
    // Points into _slots, which is never resized after construction, so it holds until the next
    // ClearGlyphs.
    return &s.glyph;
}

} // namespace platform
