#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform
{

/// The box of one rasterized glyph, in pixels: `left` and `top` place its top-left corner relative to the pen on
/// the baseline (y down, as rasterizers count), `width` and `height` its size.
struct GlyphBitmapBox
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

/// A TrueType face, loaded once per process and read-only afterwards. Metrics are per unit of font size (one em).
class UiFont
{
public:
    /// Faces live as long as their owner (the built-in ones for the whole process).
    ~UiFont();
    UiFont(const UiFont&) = delete;
    UiFont& operator=(const UiFont&) = delete;

    /// DejaVu Sans, the game's face; null when its file is missing (text then draws nothing; logged once).
    static const UiFont* Regular();
    /// DejaVu Sans Bold, for <b> runs; falls back to Regular().
    static const UiFont* Bold();
    /// Loads a face from a .ttf file; null when it cannot be read or parsed.
    static std::unique_ptr<UiFont> Load(const std::string& path);

    /// The glyph for a code point (0, the missing-glyph box, when the face lacks it).
    int GlyphIndex(char32_t codepoint) const;
    /// Above the baseline, per em.
    float Ascent() const { return _ascent; }
    /// Below the baseline: negative.
    float Descent() const { return _descent; }
    /// Extra space between lines, per em.
    float LineGap() const { return _lineGap; }
    /// How far the pen moves past `glyph`, per em.
    float Advance(int glyph) const;
    /// The adjustment between two neighbouring glyphs, per em (negative pulls them together).
    float Kerning(int left, int right) const;

    /// The pixel box `glyph` covers when drawn at `pixelSize` pixels per em.
    GlyphBitmapBox BitmapBox(int glyph, float pixelSize) const;
    /// Draws `glyph` at `pixelSize` into an 8-bit coverage buffer of the box's size with row stride `stride`.
    void Rasterize(int glyph, float pixelSize, uint8_t* out, int width, int height, int stride) const;

private:
    UiFont() = default;
    struct Impl;
    std::unique_ptr<Impl> _impl;
    float _ascent = 0;
    float _descent = 0;
    float _lineGap = 0;
};

/// Reads one code point from UTF-8 at `i`, advancing `i`; malformed bytes read as U+FFFD one byte at a time.
char32_t DecodeUtf8(std::string_view text, size_t& i);

} // namespace platform
