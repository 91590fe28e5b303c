/*
 * Checks text on its way from markup to vertices: parsing tags into styled characters, measuring
 * and sizing those characters, and drawing them through a label. ParseRichText yields the
 * characters that MeasureText and ChooseTextSize work on, so the sizing tests parse first and then
 * measure against a box. The label tests put a label on a canvas, build the draw list or step
 * frames, and read back bounds, vertex colours and layout counts. The last test fills a glyph
 * atlas until it starts over.
 */
#include "platform/ui/internal/atlas.h"
#include "platform/ui/internal/font.h"
#include "platform/ui/text.h"
#include "ui_fixture.h"

#include <gtest/gtest.h>
#include <string>

using namespace platform;

namespace
{

// Drops the styling, so a case can compare the shown text on its own before looking at colours.
std::u32string Codepoints(const std::vector<RichChar>& chars)
{
    std::u32string s;
    for (const RichChar& c : chars)
    {
        s.push_back(c.codepoint);
    }
    return s;
}

TEST(UiRichText, TagsSetColourAndWeightAndEverythingElseStaysText)
{
    struct Case
    {
        const char* why;
        const char* text;
        std::u32string shown;
        // Per shown character: 'r' red, 'g' green, 'h' half-transparent red, '.' uncoloured; upper case is bold.
        const char* style;
    };
    const Case cases[] = {
        {"a colour run ends at its closing tag", "<color=#ff0000>ab</color>c", U"abc", "rr."},
        {"bold runs", "x<b>yz</b>", U"xyz", "..."},
        {"runs nest; the inner colour wins until it closes", "<color=#ff0000>a<color=#00ff00>b</color>c</color>",
         U"abc", "rgr"},
        {"named colours and the short form", "<color=red>a</color><#00ff00>b</color>", U"ab", "rg"},
        {"an alpha in the tag", "<color=#ff000080>a</color>", U"a", "h"},
        {"a colour left open runs to the end", "<color=#ff0000>ab", U"ab", "rr"},
        {"unknown tags are shown as written", "<i>x</i>", U"<i>x</i>", "........"},
        {"a lone angle bracket is text", "1 < 2", U"1 < 2", "....."},
        {"a malformed colour is text", "<color=#zz0000>a", U"<color=#zz0000>a", "................"},
        {"a closing tag with nothing open is ignored", "a</color>b", U"ab", ".."},
        {"UTF-8 decodes to code points", "\xC3\xA9\xE2\x82\xAC", U"\u00e9\u20ac", ".."},
    };
    // One vector serves all the cases, so the text comparison also fails if ParseRichText appends
    // to old contents instead of replacing them.
    std::vector<RichChar> out;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        ParseRichText(c.text, true, out);
        // Must be an ASSERT: with a longer result than expected, the loop below would read past
        // the end of the style string.
        ASSERT_EQ(Codepoints(out), c.shown);
        for (size_t i = 0; i < out.size(); ++i)
        {
            const char s = c.style[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(out[i].colored, s != '.');
            if (s == 'r')
            {
                EXPECT_EQ(out[i].color, Color(1, 0, 0, 1));
            }
            if (s == 'g')
            {
                EXPECT_EQ(out[i].color, Color(0, 1, 0, 1));
            }
            if (s == 'h')
            {
                // The tag's last byte 80 is hexadecimal for 128, so the alpha is 128 / 255, about
                // 0.502.
                EXPECT_NEAR(out[i].color.w, 128.0f / 255.0f, 1e-4f);
            }
        }
    }
    // The style letters above test colour alone; weight is checked here, on the character before
    // the tag and the two inside it.
    ParseRichText("x<b>yz</b>", true, out);
    EXPECT_FALSE(out[0].bold);
    EXPECT_TRUE(out[1].bold && out[2].bold);

    ParseRichText("<b>x</b>", false, out);
    EXPECT_EQ(Codepoints(out), U"<b>x</b>") << "with rich text off tags are plain text";
}

class UiTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Measuring needs real glyph widths. A skip raised in SetUp also keeps the test body from
        // running.
        if (!UiFont::Regular())
        {
            GTEST_SKIP() << "DejaVu Sans is not installed";
        }
    }
    std::vector<RichChar> Chars(const char* text)
    {
        std::vector<RichChar> c;
        ParseRichText(text, true, c);
        return c;
    }
};

TEST_F(UiTextTest, BestFitPicksTheLargestSizeThatFits)
{
    TextStyle style;
    style.bestFit = true;
    style.minSize = 10;
    style.maxSize = 400;
    style.wrap = false;
    const auto hello = Chars("Hello");
    const Vec2 box(600, 400);
    // The bounds are wide apart on purpose: a result strictly between 10 and 400 shows that the
    // box decided the size, not a limit.
    const float s = ChooseTextSize(hello, box, style);
    EXPECT_GT(s, style.minSize);
    EXPECT_LT(s, style.maxSize);
    EXPECT_TRUE(MeasureText(hello, s, box, style).fits);
    // Together with the line above this brackets the answer: s fits and s plus 1% does not, so the
    // search may stop at most 1% short of the true limit.
    EXPECT_FALSE(MeasureText(hello, s * 1.01f, box, style).fits) << "a slightly larger size must overflow";
    // The width binds here (five letters are far wider than tall): the text spans nearly all of it.
    EXPECT_NEAR(MeasureText(hello, s, box, style).width, box.x, box.x * 0.01f);

    // The box allowed more than 40 a moment ago only if the search is not capped, so the limit
    // itself must now come back exactly.
    style.maxSize = 40;
    EXPECT_FLOAT_EQ(ChooseTextSize(hello, box, style), 40) << "room to spare: the largest size allowed";
    style.maxSize = 400;
    EXPECT_FLOAT_EQ(ChooseTextSize(hello, Vec2(5, 5), style), 10) << "nothing fits: the smallest size";
    style.maxSize = 0.75f; // a world-space label: the cap holds though the smallest size is left at 10
    EXPECT_FLOAT_EQ(ChooseTextSize(hello, box, style), 0.75f);
    style.maxSize = 400;
    style.bestFit = false;
    style.fontSize = 33;
    EXPECT_FLOAT_EQ(ChooseTextSize(hello, Vec2(5, 5), style), 33) << "without best fit the size is the size";
}

TEST_F(UiTextTest, WrappingBreaksAtSpacesAndBestFitUsesTheLines)
{
    TextStyle style;
    style.wrap = true;
    const auto text = Chars("one two three four");
    // At 2000 wide the text stays on one line, and its measured width then sets the narrow box.
    // The test therefore holds without knowing any glyph width.
    const TextMeasure wide = MeasureText(text, 40, Vec2(2000, 500), style);
    EXPECT_EQ(wide.lines, 1);
    const TextMeasure narrow = MeasureText(text, 40, Vec2(wide.width * 0.6f, 500), style);
    EXPECT_EQ(narrow.lines, 2);
    EXPECT_LE(narrow.width, wide.width * 0.6f);
    // Two lines should come to about twice the height; 1.5 leaves room for how line spacing is
    // counted.
    EXPECT_GT(narrow.height, wide.height * 1.5f);

    const auto newline = Chars("a\nb\nc");
    // The box is far wider than any of these letters, so the three lines can come only from the
    // newlines.
    EXPECT_EQ(MeasureText(newline, 40, Vec2(2000, 500), style).lines, 3) << "'\\n' always breaks";

    // A single word wider than the box cannot wrap: it does not fit, so best fit shrinks it instead.
    const auto word = Chars("Unbreakable");
    EXPECT_FALSE(MeasureText(word, 60, Vec2(100, 500), style).fits);
    style.bestFit = true;
    style.maxSize = 60;
    const float s = ChooseTextSize(word, Vec2(100, 500), style);
    EXPECT_LT(s, 60);
    // The word must have shrunk whole: a break inside it would also make it fit, but on more than
    // one line.
    EXPECT_EQ(MeasureText(word, s, Vec2(100, 500), style).lines, 1);
}

class UiLabelTest : public UiFixture
{
protected:
    // Builds a new canvas on each call and centres the label on it, with anchors and pivot in the
    // middle. Size is in canvas units, which are half a pixel in the fixture's 540 × 960 window.
    Label& MakeLabel(const char* text, Vec2 size, TextAlign align)
    {
        Label& l = MakeRect(MakeCanvas(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, size).AddComponent<Label>();
        l.SetText(text);
        l.alignment = align;
        l.fontSize = 60;
        return l;
    }
};

TEST_F(UiLabelTest, AlignmentPutsTheTextAgainstTheRightEdges)
{
    struct Case
    {
        const char* why;
        TextAlign align;
        int column; // 0 left, 1 centre, 2 right
        int row;    // 0 top, 1 middle, 2 bottom
    };
    const Case cases[] = {
        {"upper left", TextAlign::UpperLeft, 0, 0},
        {"middle centre", TextAlign::MiddleCenter, 1, 1},
        {"lower right", TextAlign::LowerRight, 2, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        Label& l = MakeLabel("Ab", {800, 400}, c.align);
        ui.BuildDrawList();
        // The label's box is (140, 760)..(940, 1160) canvas units: pixels (70, 380)..(470, 580).
        const UiBox b = DrawnBounds(ui.GetDrawList());
        // Bounds mean nothing when no glyph was drawn, so the case stops here before judging them.
        ASSERT_GT(ui.GetDrawList().indices.size(), 0u);
        const float slack = 12; // glyph side bearings and the descender
        if (c.column == 0)
        {
            EXPECT_NEAR(b.min.x, 70, slack);
        }
        if (c.column == 1)
        {
            EXPECT_NEAR((b.min.x + b.max.x) * 0.5f, 270, slack);
        }
        if (c.column == 2)
        {
            EXPECT_NEAR(b.max.x, 470, slack);
        }
        // Y grows upward, so the top row is measured at max.y and the bottom row at min.y.
        if (c.row == 0)
        {
            EXPECT_NEAR(b.max.y, 580, slack);
        }
        if (c.row == 1)
        {
            EXPECT_NEAR((b.min.y + b.max.y) * 0.5f, 480, slack);
        }
        if (c.row == 2)
        {
            EXPECT_NEAR(b.min.y, 380, slack);
        }
        // Removes the case's whole canvas, the label's parent, and lets a frame pass. Otherwise
        // this label would still be in the draw list and widen the bounds of the next case.
        world.Destroy(l.Object().Parent() ? *l.Object().Parent() : l.Object());
        StepFrames(1);
    }
}

TEST_F(UiLabelTest, ColourTagsAndTheLabelAlphaReachTheVertices)
{
    Label& l = MakeLabel("<color=#ff0000>A</color>B", {800, 400}, TextAlign::MiddleCenter);
    l.color = Color(0, 0, 1, 0.5f);
    ui.BuildDrawList();
    const auto& v = ui.GetDrawList().vertices;
    ASSERT_EQ(v.size(), 8u) << "two glyph quads";
    // Each glyph has four vertices, so 0 belongs to A and 4 to B. The tag names an opaque red, yet
    // A comes out at 0.5, which lets a label fade its coloured runs along with the rest.
    EXPECT_EQ(v[0].color, Color(1, 0, 0, 0.5f)) << "the tag's colour, the label's alpha";
    EXPECT_EQ(v[4].color, Color(0, 0, 1, 0.5f));
}

TEST_F(UiLabelTest, SteadyTextIsLaidOutOnceAndChangesAreSeen)
{
    Label& l = MakeLabel("13.9", {400, 120}, TextAlign::MiddleCenter);
    l.bestFit = true;
    l.maxSize = 500;
    StepFrames(10);
    // Ten frames with nothing changed must cost a single layout.
    EXPECT_EQ(l.Block().LayoutCount(), 1);
    const float first = l.ShownSize();
    EXPECT_GT(first, 0);
    l.SetText("13.8");
    StepFrames(1);
    EXPECT_EQ(l.Block().LayoutCount(), 2);
    l.SetMaxSize(20);
    StepFrames(1);
    // The new cap is far below the size the box allows, so it is the shown size. This is the third
    // layout.
    EXPECT_FLOAT_EQ(l.ShownSize(), 20);
    // A new window size changes the raster size: the text is placed again at the new pixel density.
    SetScreen({1080, 1920});
    StepFrames(1);
    // One layout each for the first text, the new text, the new cap and the new window, whose
    // scale goes from 0.5 to 1.
    EXPECT_EQ(l.Block().LayoutCount(), 4);
}

TEST_F(UiLabelTest, FullGlyphAreaStartsOverAndTextStillDraws)
{
    UiAtlas atlas;
    const UiFont& font = *UiFont::Regular();
    const uint32_t before = atlas.Generation();
    // Large glyphs of many sizes: far more than the glyph area holds.
    for (int size = 100; size < 200 && atlas.Generation() == before; ++size)
    {
        for (char32_t c = 'A'; c <= 'Z'; ++c)
        {
            // Even the request that makes the area start over must come back with a glyph.
            ASSERT_NE(atlas.Glyph(font, font.GlyphIndex(c), size), nullptr);
        }
    }
    EXPECT_NE(atlas.Generation(), before) << "the glyph area must have filled and started over";
    // The count must cover what was placed since the start over, not the sum of all requests.
    EXPECT_LT(atlas.GlyphCount(), 200);
    EXPECT_EQ(atlas.Glyph(font, font.GlyphIndex('Q'), 400), nullptr) << "a glyph larger than the atlas is refused";

    Label& l = MakeLabel("Hi", {800, 400}, TextAlign::MiddleCenter);
    ui.BuildDrawList();
    EXPECT_EQ(ui.GetDrawList().vertices.size(), 8u);
    (void)l;
}

} // namespace
