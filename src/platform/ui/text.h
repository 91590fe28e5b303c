#pragma once

#include "platform/ui/layout.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

class UiAtlas;
class UiMesh;

enum class TextAlign
{
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// One character of a label after its tags are read.
struct RichChar
{
    char32_t codepoint = 0;
    bool bold = false;
    /// Set inside a <color> run; `color` then replaces the label's colour (its alpha multiplies the label's).
    bool colored = false;
    Color color{1};
    /// Filled in by ParseRichText from the face: the glyph, its advance and the kerning after the previous
    /// character, per unit of font size.
    int glyph = 0;
    float advance = 0;
    float kerning = 0;
};

/// Reads `text` (UTF-8) into characters. With `rich`, the tags <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name>
/// (red, green, blue, white, black, yellow, orange, purple), the short form <#RRGGBB>, their </color> and <b>..</b>
/// set colour and weight (runs nest); any other text in angle brackets stays as written. Reuses `out`'s storage.
void ParseRichText(std::string_view text, bool rich, std::vector<RichChar>& out);

/// How a label sets its text.
struct TextStyle
{
    /// Canvas units per em.
    float fontSize = 36;
    /// Pick the largest size in [minSize, maxSize] at which the text fits its rectangle.
    bool bestFit = false;
    float minSize = 10;
    float maxSize = 72;
    TextAlign alignment = TextAlign::MiddleCenter;
    /// Break lines at spaces to stay inside the rectangle's width ('\n' always breaks).
    bool wrap = true;
    /// Multiplies the face's line height.
    float lineSpacing = 1;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

/// The extent of text set at one size in a rectangle of one width.
struct TextMeasure
{
    float width = 0;
    float height = 0;
    int lines = 0;
    /// No line is wider than the rectangle and all lines fit its height.
    bool fits = true;
};

/// Sets `chars` at `size` in a `box`-sized rectangle (canvas units) without placing glyphs.
TextMeasure MeasureText(std::span<const RichChar> chars, float size, Vec2 box, const TextStyle& style);
/// The size a label shows: fontSize, or with best fit the largest size in [minSize, maxSize] that fits `box`
/// (minSize when none does). maxSize caps it even below minSize.
float ChooseTextSize(std::span<const RichChar> chars, Vec2 box, const TextStyle& style);

/// Text laid out in a rectangle, kept until the text, style, rectangle size, raster size or atlas generation
/// changes, so that a steady label costs only its vertices each frame.
class TextBlock
{
public:
    // Every block, copies included, is made with room for a short line: a counter or an amount that gains a digit
    // mid-play, or a pooled copy's first text, then lays out without allocating.
    TextBlock() { ReserveShortLine(); }
    TextBlock(const TextBlock& other)
    {
        *this = other;
        ReserveShortLine();
    }
    TextBlock& operator=(const TextBlock&) = default;

    /// Lays the text out again if anything it depends on changed. `pixelsPerUnit` picks the raster size; with
    /// `coarse`, raster sizes snap to a few steps (world-space text whose scale changes as it moves).
    void Update(std::string_view text, bool rich, const TextStyle& style, Vec2 boxSize, float pixelsPerUnit,
                bool coarse, UiAtlas& atlas);
    /// Appends the glyph quads, placed in the rectangle `box`, tinted by `base` (the label's colour) and `tint`.
    void Emit(UiMesh& mesh, const UiBox& box, const Color& base, const Color& tint) const;

    /// The size the last layout used (best fit's choice).
    float ShownSize() const { return _shownSize; }
    /// The extent of the last layout.
    const TextMeasure& Measure() const { return _measure; }
    /// Times the text was laid out (tests check that a steady label is not laid out again).
    int LayoutCount() const { return _layoutCount; }

private:
    struct Quad
    {
        UiBox box;
        Vec2 uvMin, uvMax;
        bool colored;
        Color color;
    };
    void Layout(UiAtlas& atlas);

    // The text itself has as much room inline.
    static constexpr size_t kShortLine = 16;
    void ReserveShortLine()
    {
        _chars.reserve(kShortLine);
        _quads.reserve(kShortLine);
    }

    std::string _text;
    bool _rich = false;
    bool _valid = false;
    TextStyle _style;
    Vec2 _box{0};
    int _raster = 0;
    uint32_t _generation = 0;
    float _shownSize = 0;
    int _layoutCount = 0;
    TextMeasure _measure;
    std::vector<RichChar> _chars;
    std::vector<Quad> _quads;
};

} // namespace platform
