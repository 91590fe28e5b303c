/*
 * Turns a label's string into positioned glyph quads in canvas units. ParseRichText strips the
 * tags and stores each character's glyph, advance and kerning per unit of font size, so one parse
 * serves every size. ChooseTextSize tries sizes through MeasureText, and Layout places the glyphs
 * with the same BreakLines, which keeps measured and drawn lines identical. TextBlock::Update must
 * run before Emit: it decides which of these steps are stale, while Emit only offsets and tints
 * the stored quads. Line metrics come from the regular face even where a run is bold.
 */
#include "platform/ui/text.h"

#include "platform/core/registry.h"
#include "platform/ui/draw.h"
#include "platform/ui/internal/atlas.h"
#include "platform/ui/internal/font.h"

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{

// The match is exact and case-sensitive; on failure `out` keeps its old value and the tag is shown
// as text.
bool NamedColor(std::string_view name, Color& out)
{
    static constexpr std::pair<std::string_view, Color> kNames[] = {
        {"red", {1, 0, 0, 1}},       {"green", {0, 1, 0, 1}},
        {"blue", {0, 0, 1, 1}},      {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},     {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.5f, 0, 1}}, {"purple", {0.63f, 0.13f, 0.94f, 1}},
    };
    for (const auto& [n, c] : kNames)
    {
        if (n == name)
        {
            out = c;
            return true;
        }
    }
    return false;
}

bool ParseColorValue(std::string_view v, Color& out)
{
    // Quotes are removed only as a matching pair. The size check stops a lone quote from counting
    // as both its own opening and closing.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    {
        v = v.substr(1, v.size() - 2);
    }
    if (!v.empty() && v.front() == '#')
    {
        return ParseHexColor(v, out);
    }
    return NamedColor(v, out);
}

// The colours open at this point of the text; a fixed depth keeps parsing free of allocations.
struct ColorStack
{
    static constexpr int kDepth = 8;
    Color colors[kDepth];
    int depth = 0;
    int overflow = 0;
    void Push(const Color& c)
    {
        if (depth < kDepth)
        {
            colors[depth++] = c;
        }
        else
        {
            // Colours beyond the eighth are counted, not stored, so their closing tags stay
            // paired. With ten open, the first two pops only bring `overflow` back to 0 and the
            // eighth colour stays in force throughout.
            ++overflow;
        }
    }
    void Pop()
    {
        if (overflow > 0)
        {
            --overflow;
        }
        else if (depth > 0)
        {
            --depth;
        }
    }
};

// May return null, so callers check before using the face.
const UiFont* FontFor(bool bold) { return bold ? UiFont::Bold() : UiFont::Regular(); }

float LineHeight(const TextStyle& style)
{
    const UiFont* f = UiFont::Regular();
    return f ? (f->Ascent() - f->Descent() + f->LineGap()) * style.lineSpacing : 1.2f;
}

// The last line adds only its body, without gap or spacing. With no face loaded, three lines at
// size 10 give 10 * (2 * 1.2 + 1.2) = 36.
float BlockHeight(int lines, float size, const TextStyle& style)
{
    if (lines == 0)
    {
        return 0;
    }
    const UiFont* f = UiFont::Regular();
    const float body = f ? f->Ascent() - f->Descent() : 1.2f;
    return size * (static_cast<float>(lines - 1) * LineHeight(style) + body);
}

// Splits the text into lines, calling emit(begin, end, width) for each; widths at `size`.
template <class Emit> void BreakLines(std::span<const RichChar> chars, float size, float maxWidth, bool wrap, Emit emit)
{
    const size_t n = chars.size();
    size_t begin = 0;
    size_t lastSpace = SIZE_MAX;
    float width = 0;
    float widthAtSpace = 0;
    // Kerning is skipped for a line's first character, because its predecessor sits on another
    // line. An advance therefore depends on where the line begins and must be recomputed after a
    // wrap.
    const auto advanceOf = [&](size_t i, size_t lineBegin)
    { return ((i > lineBegin ? chars[i].kerning : 0.0f) + chars[i].advance) * size; };
    for (size_t i = 0; i < n; ++i)
    {
        const char32_t c = chars[i].codepoint;
        if (c == '\n')
        {
            emit(begin, i, width);
            begin = i + 1;
            width = 0;
            lastSpace = SIZE_MAX;
            continue;
        }
        float adv = advanceOf(i, begin);
        // A space never triggers a break, so it may hang past the edge, and a word with no space
        // before it on its line overflows whole. The small tolerance keeps rounding from wrapping
        // text that fits exactly.
        if (wrap && c != ' ' && width + adv > maxWidth + 1e-4f && lastSpace != SIZE_MAX)
        {
            // The space is dropped and the line gets the width from before it. With every advance
            // 5 and a limit of 20, "ab cd" reaches 25 at 'd': "ab" is emitted with width 10, then
            // 'c' is measured again as the start of the next line.
            emit(begin, lastSpace, widthAtSpace);
            begin = lastSpace + 1;
            lastSpace = SIZE_MAX;
            width = 0;
            for (size_t k = begin; k < i; ++k)
            {
                width += advanceOf(k, begin);
            }
            adv = advanceOf(i, begin);
        }
        if (c == ' ')
        {
            lastSpace = i;
            widthAtSpace = width;
        }
        width += adv;
    }
    // Text ending in '\n' yields a final empty line, so "a\n" has two lines, while empty text
    // yields none.
    if (n > 0)
    {
        emit(begin, n, width);
    }
}

} // namespace

void ParseRichText(std::string_view text, bool rich, std::vector<RichChar>& out)
{
    out.clear();
    ColorStack colors;
    int bold = 0;
    size_t i = 0;
    while (i < text.size())
    {
        if (rich && text[i] == '<')
        {
            const size_t close = text.find('>', i);
            if (close != std::string_view::npos)
            {
                const std::string_view tag = text.substr(i + 1, close - i - 1);
                bool known = true;
                Color c;
                if (tag == "b")
                {
                    ++bold;
                }
                else if (tag == "/b")
                {
                    // Clamped so that a stray closing tag cannot cancel the next opening one.
                    bold = std::max(0, bold - 1);
                }
                else if (tag == "/color")
                {
                    colors.Pop();
                }
                else if (tag.starts_with("color=") && ParseColorValue(tag.substr(6), c))
                {
                    colors.Push(c);
                }
                else if (tag.starts_with("#") && ParseHexColor(tag, c))
                {
                    colors.Push(c);
                }
                else
                {
                    // An unknown tag consumes only its '<' as an ordinary character, and reading
                    // resumes right behind it. In "<<b>" the first '<' is shown and the second
                    // still opens a bold run.
                    known = false;
                }
                if (known)
                {
                    i = close + 1;
                    continue;
                }
            }
        }
        RichChar rc;
        // DecodeUtf8 moves `i` past the character; nothing else advances the loop on this path.
        rc.codepoint = DecodeUtf8(text, i);
        rc.bold = bold > 0;
        rc.colored = colors.depth > 0;
        if (rc.colored)
        {
            rc.color = colors.colors[colors.depth - 1];
        }
        out.push_back(rc);
    }
    for (size_t k = 0; k < out.size(); ++k)
    {
        RichChar& rc = out[k];
        const UiFont* font = FontFor(rc.bold);
        // Newlines, and all characters when the face is missing, keep zero advance and kerning.
        if (!font || rc.codepoint == '\n')
        {
            continue;
        }
        rc.glyph = font->GlyphIndex(rc.codepoint);
        rc.advance = font->Advance(rc.glyph);
        // Glyph indices belong to one face, so a pair that crosses a weight change gets no
        // kerning.
        if (k > 0 && out[k - 1].bold == rc.bold)
        {
            rc.kerning = font->Kerning(out[k - 1].glyph, rc.glyph);
        }
    }
}

TextMeasure MeasureText(std::span<const RichChar> chars, float size, Vec2 box, const TextStyle& style)
{
    TextMeasure m;
    BreakLines(chars, size, box.x, style.wrap,
               [&](size_t, size_t, float w)
               {
                   m.width = std::max(m.width, w);
                   ++m.lines;
               });
    m.height = BlockHeight(m.lines, size, style);
    m.fits = m.width <= box.x + 1e-3f && m.height <= box.y + 1e-3f;
    return m;
}

float ChooseTextSize(std::span<const RichChar> chars, Vec2 box, const TextStyle& style)
{
    if (!style.bestFit)
    {
        return style.fontSize;
    }
    // The largest size is a cap: a world-space label capped at 0.75 units stays under it even though the smallest
    // size left at its default is larger.
    const float hi0 = std::max(0.0f, style.maxSize);
    // The lower bound is pulled under the cap: minSize 10 with maxSize 0.75 searches from 0.75 to
    // 0.75.
    const float lo0 = std::clamp(style.minSize, 0.0f, hi0);
    if (MeasureText(chars, hi0, box, style).fits)
    {
        return hi0;
    }
    // Fitting is monotonic in the size except where a wrap point moves; bisection finds a size that fits and
    // one just above it that does not.
    float lo = lo0, hi = hi0;
    if (!MeasureText(chars, lo, box, style).fits)
    {
        return lo;
    }
    // `lo` always fits and `hi` never does, so returning `lo` is correct wherever the loop stops.
    // For sizes 10 to 72 the gap of 62 drops below 0.0072 after 14 halvings.
    for (int iter = 0; iter < 24 && hi - lo > 1e-4f * hi0; ++iter)
    {
        const float mid = 0.5f * (lo + hi);
        (MeasureText(chars, mid, box, style).fits ? lo : hi) = mid;
    }
    return lo;
}

void TextBlock::Update(std::string_view text, bool rich, const TextStyle& style, Vec2 boxSize, float pixelsPerUnit,
                       bool coarse, UiAtlas& atlas)
{
    // `_valid` forces the first layout even when the text is empty and equals the initial `_text`.
    const bool textChanged = !_valid || _rich != rich || text != _text;
    if (textChanged)
    {
        _text.assign(text);
        _rich = rich;
        ParseRichText(_text, _rich, _chars);
    }
    // The best-fit search is the costly part, so a change of scale or atlas alone reuses the size
    // found before.
    const float size =
        (textChanged || !(_style == style) || _box != boxSize) ? ChooseTextSize(_chars, boxSize, style) : _shownSize;
    float wanted = size * pixelsPerUnit;
    int raster = static_cast<int>(std::lround(wanted));
    if (coarse)
    {
        static constexpr int kSteps[] = {8, 12, 16, 20, 24, 32, 40, 48, 64, 80, 96, 128, 160, 200};
        raster = kSteps[std::size(kSteps) - 1];
        // Takes the first step not below the wanted size, so glyphs are shrunk rather than
        // enlarged: 33 becomes 40. Above 200 the largest step stays.
        for (const int s : kSteps)
        {
            if (static_cast<float>(s) >= wanted)
            {
                raster = s;
                break;
            }
        }
    }
    raster = std::clamp(raster, 0, 200);
    if (!textChanged && _style == style && _box == boxSize && _raster == raster && _generation == atlas.Generation())
    {
        return;
    }
    _style = style;
    _box = boxSize;
    _raster = raster;
    _shownSize = size;
    _valid = true;
    Layout(atlas);
    if (_generation != atlas.Generation())
    {
        // The atlas made room mid-layout and dropped glyphs placed before: place them all again.
        Layout(atlas);
    }
}

void TextBlock::Layout(UiAtlas& atlas)
{
    // Counts passes, so an Update that has to place its glyphs twice adds two.
    ++_layoutCount;
    _quads.clear();
    // Recorded before any glyph is requested; a generation change during this pass then shows up
    // as a mismatch in Update.
    _generation = atlas.Generation();
    const float s = _shownSize;
    _measure = MeasureText(_chars, s, _box, _style);
    const UiFont* regular = UiFont::Regular();
    if (!regular || _chars.empty())
    {
        return;
    }
    const TextAlign a = _style.alignment;
    // Relies on TextAlign listing three columns per row: LowerCenter is 7, giving row 2 and column
    // 1.
    const int row = static_cast<int>(a) / 3;
    const int col = static_cast<int>(a) % 3;
    // y grows upward from the rectangle's bottom. For a box 100 high and text 40 high, the top
    // lies at 100, 70 or 40 for upper, middle and lower.
    float top = _box.y;
    if (row == 1)
    {
        top = 0.5f * (_box.y + _measure.height);
    }
    else if (row == 2)
    {
        top = _measure.height;
    }
    float baseline = top - regular->Ascent() * s;
    const float lineStep = LineHeight(_style) * s;
    // Glyphs smaller than a few pixels are unreadable smudges: keep the layout, draw nothing.
    const bool draw = _raster >= 3;
    // Converts atlas pixels to canvas units, so a rounded or snapped raster size never alters the
    // layout: size 20 rastered at 40 gives 0.5 units per pixel.
    const float unitsPerPixel = _raster > 0 ? s / static_cast<float>(_raster) : 0;
    BreakLines(_chars, s, _box.x, _style.wrap,
               [&](size_t begin, size_t end, float width)
               {
                   // A line wider than the box gets a negative start when centred or
                   // right-aligned, and so sticks out on the left.
                   float pen = col == 0 ? 0 : (col == 1 ? 0.5f * (_box.x - width) : _box.x - width);
                   for (size_t i = begin; i < end; ++i)
                   {
                       const RichChar& rc = _chars[i];
                       pen += (i > begin ? rc.kerning : 0.0f) * s;
                       const UiFont* font = FontFor(rc.bold);
                       if (draw && font && rc.codepoint != ' ')
                       {
                           if (const UiGlyph* g = atlas.Glyph(*font, rc.glyph, _raster); g && g->size.x > 0)
                           {
                               Quad q;
                               q.box.min = Vec2(pen, baseline) + g->offset * unitsPerPixel;
                               q.box.max = q.box.min + g->size * unitsPerPixel;
                               q.uvMin = g->uv.atMin;
                               q.uvMax = g->uv.atMax;
                               q.colored = rc.colored;
                               q.color = rc.color;
                               _quads.push_back(q);
                           }
                       }
                       // The pen advances even when no quad was made, which keeps spaces and
                       // undrawn glyphs in the spacing.
                       pen += rc.advance * s;
                   }
                   baseline -= lineStep;
               });
}

void TextBlock::Emit(UiMesh& mesh, const UiBox& box, const Color& base, const Color& tint) const
{
    for (const Quad& q : _quads)
    {
        // A coloured run replaces the label's colour but still fades with it: alpha 0.5 in the tag
        // and 0.8 on the label give 0.4. The tint applies to both kinds.
        const Color c = q.colored ? Color(Vec3(q.color), q.color.w * base.w) : base;
        mesh.Quad(UiBox{box.min + q.box.min, box.min + q.box.max}, UiUv{q.uvMin, q.uvMax}, c * tint);
    }
}

} // namespace platform
