#pragma once

#include "platform/render/draw_list.h"
#include "platform/ui/draw.h"
#include "platform/ui/sprites.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform
{

class UiFont;

/// One glyph in the atlas at one pixel size: where its bitmap sits relative to the pen (pixels, y up, from the
/// pen on the baseline to the bitmap's bottom-left corner), its size in pixels and its UVs.
struct UiGlyph
{
    Vec2 offset{0};
    Vec2 size{0};
    UiUv uv;
};

/// The UI's one texture: the built-in sprites in the top rows and the glyphs rasterized so far below them, so that
/// a whole canvas draws with a single image. Glyphs are added on first use; when their area is full it is cleared
/// and `Generation()` moves on, telling cached text to look its glyphs up again.
class UiAtlas
{
public:
    static constexpr int kSize = 1024;
    static constexpr int kCell = 128;
    static constexpr int kCellPadding = 4;

    /// Paints the sprites (once per process, then copied) and leaves the glyph area empty.
    UiAtlas();

    /// The image the draw list names; lives as long as the atlas.
    const CpuImage& Image() const { return _image; }
    /// The UVs of a sprite's painted area (the padding excluded). None gives a point of solid white.
    UiUv SpriteUv(Sprite sprite) const;
    /// The glyph `glyph` of `font` at `pixelSize` pixels per em, rasterized on first use; null when it cannot be
    /// placed even in an empty glyph area (a size beyond the atlas).
    const UiGlyph* Glyph(const UiFont& font, int glyph, int pixelSize);
    /// Moves on whenever glyphs were dropped to make room.
    uint32_t Generation() const { return _generation; }
    /// Glyphs held now (tests watch the cache fill and clear).
    int GlyphCount() const { return _glyphCount; }

private:
    struct Slot
    {
        uint64_t key = 0;
        UiGlyph glyph;
    };
    static constexpr int kSlots = 4096;
    void ClearGlyphs();
    bool Place(int w, int h, int& x, int& y);

    CpuImage _image;
    int _glyphTop = 0;
    int _shelfX = 0;
    int _shelfY = 0;
    int _shelfHeight = 0;
    int _glyphCount = 0;
    uint32_t _generation = 1;
    std::vector<Slot> _slots;
    std::vector<uint8_t> _scratch;
};

} // namespace platform
