#pragma once

#include "platform/core/component.h"
#include "platform/ui/draw.h"
#include "platform/ui/sprites.h"
#include "platform/ui/text.h"

#include <string>
#include <string_view>

namespace platform
{

class UiAtlas;

/// What the UI hands a graphic when it draws: its rectangle in its own units, the atlas and the control tint.
struct UiDrawArgs
{
    UiBox rect;
    UiAtlas* atlas = nullptr;
    Color tint{1};
    /// On a world-space canvas (text snaps to coarse raster sizes).
    bool world = false;
};

/// Base of everything the UI draws on a canvas: a colour with alpha and whether it catches the pointer. Drawn in
/// hierarchy order (children over parents, later siblings over earlier); it fills its object's UiRect.
class UiGraphic : public Component
{
public:
    /// Linear RGBA; multiplies the sprite or glyphs.
    Color color{1};
    /// Catches the pointer and blocks what lies under it, even when fully transparent.
    bool raycastTarget = true;

    /// Sets the colour, alpha included.
    void SetColor(const Color& c) { color = c; }
    /// The colour's alpha, 0..1.
    float Alpha() const { return color.w; }
    /// Sets the alpha, keeping the colour.
    void SetAlpha(float alpha) { color.w = alpha; }
    /// A multiplier the owning control sets for its pressed and disabled looks; not part of `color`, so fades and
    /// presses do not fight.
    void SetStateTint(const Color& tint) { _stateTint = tint; }
    /// The multiplier set by the owning control (white when none).
    const Color& StateTint() const { return _stateTint; }

    /// Appends the graphic's triangles. Called by the UI while it builds a frame.
    virtual void Emit(UiMesh& mesh, const UiDrawArgs& args) = 0;

    /// Tells the layout that the graphic joins what it draws and hits.
    void OnEnabled() override;
    /// Tells the layout that the graphic leaves what it draws and hits.
    void OnDisabled() override;

private:
    Color _stateTint{1};
    UiStructureMember _member;
};

/// How an image is cut by its fill amount.
enum class FillMethod
{
    /// Not filled: the whole image shows.
    None,
    /// From the left (origin 0) or the right (origin 1).
    Horizontal,
    /// From the bottom (origin 0) or the top (origin 1).
    Vertical,
    /// A sweep around the centre starting at the bottom (0), right (1), top (2) or left (3).
    Radial,
};

/// A sprite of the built-in set (or a plain rectangle) tinted by its colour, optionally cut by a fill amount.
class Image : public UiGraphic
{
public:
    Sprite sprite = Sprite::None;
    FillMethod fillMethod = FillMethod::None;
    int fillOrigin = 0;
    bool fillClockwise = true;
    /// 0..1 of the image shown (only with a fill method).
    float fillAmount = 1;
    /// Keep the sprite square inside a rectangle of another shape.
    bool preserveAspect = false;
    /// Canvas units; the corners of a RoundedRect sprite.
    float cornerRadius = 24;

    /// Clamps to 0..1; NaN (a ratio of two zeros) counts as 0.
    void SetFillAmount(float amount);
    /// 0..1 of the image shown (with a fill method).
    float FillAmount() const { return fillAmount; }
    /// Shows another built-in sprite from the next frame drawn.
    void SetSprite(Sprite s) { sprite = s; }

    /// Appends the sprite's quads (nine for a RoundedRect) or its radial fan, cut by the fill.
    void Emit(UiMesh& mesh, const UiDrawArgs& args) override;
};

/// A TrueType text in its rectangle, with optional colour and bold tags (see ParseRichText) and best fit.
/// Labels do not catch the pointer unless asked, so HUD text never blocks the controls under it.
class Label : public UiGraphic
{
public:
    Label() { raycastTarget = false; }

    std::string text;
    /// Canvas units per em.
    float fontSize = 36;
    bool bestFit = false;
    float minSize = 10;
    /// The largest size best fit may choose.
    float maxSize = 72;
    TextAlign alignment = TextAlign::MiddleCenter;
    bool wrap = true;
    bool richText = true;
    float lineSpacing = 1;

    /// Replaces the text (UTF-8, with tags when richText); laid out again at the next frame drawn.
    void SetText(const std::string& t) { text = t; }
    /// The text as set, tags included.
    const std::string& Text() const { return text; }
    /// Canvas units per em when best fit is off.
    void SetFontSize(float size) { fontSize = size; }
    /// Sets the largest size best fit may choose.
    void SetMaxSize(float size) { maxSize = size; }
    /// The label's fields as the text layout reads them.
    TextStyle Style() const;
    /// The size the text was last drawn at (best fit's choice); 0 before the first draw.
    float ShownSize() const { return _block.ShownSize(); }
    /// The cached layout (tests check its extent and how often it is redone).
    const TextBlock& Block() const { return _block; }

    /// Lays the text out if it or its rectangle changed, then appends one quad per visible glyph.
    void Emit(UiMesh& mesh, const UiDrawArgs& args) override;

private:
    TextBlock _block;
};

/// Appends an image's triangles for `rect` (local units) with the given final colour. Exposed for tests of the
/// fill geometry and for widgets that draw sprites without a component (the waypoint marker).
void EmitSprite(UiMesh& mesh, UiAtlas& atlas, Sprite sprite, const UiBox& rect, const Color& color,
                FillMethod fill = FillMethod::None, float amount = 1, int origin = 0, bool clockwise = true,
                bool preserveAspect = false, float cornerRadius = 24);

} // namespace platform
