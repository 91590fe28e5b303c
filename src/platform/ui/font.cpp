/*
 * Loads TrueType files through stb_truetype and answers questions about their glyphs, and also
 * decodes UTF-8 text. Metrics are stored for an em of one pixel, so callers multiply them by the
 * pixel size, while BitmapBox and Rasterize take that size directly. Regular and Bold each load
 * their font once and share it for the rest of the run.
 */
#include "platform/ui/internal/font.h"

#include <cstdio>
#include <fmt/format.h>
#include <stb_truetype.h>
#include <vector>

namespace platform
{

namespace
{
constexpr const char* kRegularPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
} // namespace

struct UiFont::Impl
{
    // The font info points into these bytes instead of copying them, so they must stay unchanged
    // for as long as it is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float unitScale = 1;
};

// Defined here because destroying the owned Impl needs its complete type.
UiFont::~UiFont() = default;

std::unique_ptr<UiFont> UiFont::Load(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
    {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    unsigned char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    {
        impl->data.insert(impl->data.end(), buffer, buffer + n);
    }
    std::fclose(f);
    const int offset = stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
    if (impl->data.size() < 12 || offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset))
    {
        return nullptr;
    }
    std::unique_ptr<UiFont> font(new UiFont());
    // Pixels per font unit for an em of one pixel: with 2048 units to the em, an ascent of 1536
    // becomes 0.75.
    impl->unitScale = stbtt_ScaleForMappingEmToPixels(&impl->info, 1.0f);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl->info, &ascent, &descent, &gap);
    font->_ascent = static_cast<float>(ascent) * impl->unitScale;
    font->_descent = static_cast<float>(descent) * impl->unitScale;
    font->_lineGap = static_cast<float>(gap) * impl->unitScale;
    font->_impl = std::move(impl);
    return font;
}

const UiFont* UiFont::Regular()
{
    // Initialised on the first call only, so a failed load is remembered as null: the message
    // prints once and the file is not tried again.
    static const std::unique_ptr<UiFont> font = []
    {
        auto f = Load(kRegularPath);
        if (!f)
        {
            std::fputs(fmt::format("ui: cannot read the font {}; labels will be empty\n", kRegularPath).c_str(),
                       stderr);
        }
        return f;
    }();
    return font.get();
}

const UiFont* UiFont::Bold()
{
    static const std::unique_ptr<UiFont> font = Load(kBoldPath);
    // Falls back to the regular face, which may itself be null.
    return font ? font.get() : Regular();
}

int UiFont::GlyphIndex(char32_t codepoint) const
{
    // stb_truetype returns 0, the missing-glyph index, for a codepoint the font lacks.
    return stbtt_FindGlyphIndex(&_impl->info, static_cast<int>(codepoint));
}

float UiFont::Advance(int glyph) const
{
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&_impl->info, glyph, &advance, &bearing);
    return static_cast<float>(advance) * _impl->unitScale;
}

float UiFont::Kerning(int left, int right) const
{
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&_impl->info, left, right)) * _impl->unitScale;
}

GlyphBitmapBox UiFont::BitmapBox(int glyph, float pixelSize) const
{
    const float s = _impl->unitScale * pixelSize;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&_impl->info, glyph, s, s, &x0, &y0, &x1, &y1);
    return GlyphBitmapBox{x0, y0, x1 - x0, y1 - y0};
}

// Writes one coverage byte per pixel, with rows `stride` bytes apart. Width and height should come
// from BitmapBox at the same pixel size, or the glyph is cut off.
void UiFont::Rasterize(int glyph, float pixelSize, uint8_t* out, int width, int height, int stride) const
{
    const float s = _impl->unitScale * pixelSize;
    stbtt_MakeGlyphBitmap(&_impl->info, out, width, height, stride, s, s, glyph);
}

// Decodes the codepoint at `i`, which must be inside the text, and moves `i` past it. The bytes C3
// A9 give 3 << 6 | 0x29 = 0xE9 and advance by two. Malformed input yields U+FFFD and advances by
// one byte, so a caller's loop always makes progress and the bytes after a broken lead are
// examined afresh.
char32_t DecodeUtf8(std::string_view text, size_t& i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80)
    {
        ++i;
        return c;
    }
    if ((c & 0xE0) == 0xC0)
    {
        extra = 1;
        cp = c & 0x1F;
    }
    else if ((c & 0xF0) == 0xE0)
    {
        extra = 2;
        cp = c & 0x0F;
    }
    else if ((c & 0xF8) == 0xF0)
    {
        extra = 3;
        cp = c & 0x07;
    }
    else
    {
        ++i;
        return 0xFFFD;
    }
    // The last continuation byte must lie inside the text, or the loop below would read past its
    // end.
    if (i + static_cast<size_t>(extra) >= text.size())
    {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k)
    {
        const unsigned char b = byte(i + static_cast<size_t>(k));
        if ((b & 0xC0) != 0x80)
        {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

} // namespace platform
