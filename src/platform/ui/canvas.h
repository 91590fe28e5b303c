#pragma once

#include "platform/core/component.h"
#include "platform/ui/layout.h"

namespace platform
{

enum class CanvasRenderMode
{
    /// Drawn over the 3D view in pixels, scaled from the reference resolution.
    ScreenSpace,
    /// A flat rectangle in the world (gate numbers, signs): `size` canvas units in the object's local XY plane,
    /// centred on the object; the object's transform (its scale above all) maps units into the world.
    WorldSpace,
    /// Stands in the world but always faces the screen upright (health bars over creatures): centred on the
    /// object's projected position, one canvas unit as large as the object's scale (y) in world units there.
    Billboard,
};

/// The root of a UI tree: every UiRect, Image, Label and control below this object draws on it.
///
/// Screen canvases are laid out in canvas units of a portrait reference resolution (1080 × 1920). The scale
/// (pixels per unit) follows `scaleMode`; the default, Expand, takes the smaller of the width and height ratios, so
/// the whole reference rectangle always fits the window and the canvas grows along the other axis (a taller phone
/// gets more units of height, a landscape desktop window more units of width). The canvas rectangle's origin is the
/// window's bottom-left corner.
class Canvas : public Component
{
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
    Vec2 referenceResolution{1080, 1920};
    CanvasScaleMode scaleMode = CanvasScaleMode::Expand;
    /// With MatchWidthOrHeight: 0 follows the width, 1 the height, between blends in log space.
    float matchWidthOrHeight = 0.5f;
    /// Screen canvases draw in increasing order; equal orders keep the order the canvases were enabled in.
    int sortOrder = 0;
    /// World-space canvases: the rectangle in canvas units.
    Vec2 size{100, 100};

    /// True for the canvases that live in the world (world-space and billboard).
    bool InWorld() const { return renderMode != CanvasRenderMode::ScreenSpace; }
    /// Pixels per canvas unit for a window of `screen` pixels (1 on world canvases).
    float ScaleFor(Vec2 screen) const;
    /// The canvas rectangle in canvas units: (0,0)..screen/scale on screen canvases, centred on world ones.
    UiBox RootBoxFor(Vec2 screen) const;

    /// Joins the UI's list of canvases (disabled canvases leave it at the next layout).
    void OnEnabled() override;
    /// Tells the layout that the canvas is gone from it.
    void OnDisabled() override;

private:
    friend class UiSystem;
    /// The fields the layout reads, as it last read them: a write to any of them is seen at the next read.
    struct Shape
    {
        CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
        Vec2 referenceResolution{0};
        CanvasScaleMode scaleMode = CanvasScaleMode::Expand;
        float matchWidthOrHeight = 0;
        int sortOrder = 0;
        Vec2 size{0};
        friend bool operator==(const Shape&, const Shape&) = default;
    };
    Shape CurrentShape() const
    {
        return {renderMode, referenceResolution, scaleMode, matchWidthOrHeight, sortOrder, size};
    }
    Shape _laidOut;
    UiStructureMember _member;
};

/// A rectangle placed in its parent's rectangle (the nearest ancestor with a UiRect, or the canvas): anchors
/// (fractions of the parent), pivot (a fraction of itself), the pivot's offset from the anchor point, and the
/// size beyond the anchors' span, all in canvas units. The object's transform adds to it: its local position
/// (x, y) offsets the pivot in the parent's units, its local scale scales and its local Z angle turns the
/// rectangle about the pivot, children included, so transform tweens (punches, slides) move UI too. Re-parent UI
/// objects with keepWorldPose = false unless their transforms are at rest.
///
/// The rectangle's results (size, canvas and screen rectangles) come from the UI's layout, which runs on demand
/// and is kept until something it depends on changes, so they are current at any point of a frame and repeated
/// reads cost a check, not a layout. Nothing needs announcing: the fields below, the canvas's fields and the
/// transforms may be written directly or through the setters; a read compares them (and the transforms'
/// versions) up the rectangle's chain with what the last layout used. Objects activated, re-parented, made or
/// destroyed and components enabled are seen the same way.
class UiRect : public Component
{
public:
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 anchoredPosition{0};
    Vec2 sizeDelta{100, 100};

    /// The designer values as one record (what the layout reads).
    UiRectValues Values() const { return {anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta}; }
    /// The pivot's offset from the anchor point, canvas units.
    Vec2 AnchoredPosition() const { return anchoredPosition; }
    /// Moves the pivot's offset from the anchor point (canvas units); seen by the next read.
    void SetAnchoredPosition(Vec2 p) { anchoredPosition = p; }
    /// Moves the anchored position along one axis.
    void SetAnchoredX(float x) { anchoredPosition.x = x; }
    /// Moves the anchored position along one axis.
    void SetAnchoredY(float y) { anchoredPosition.y = y; }
    /// The size beyond the anchors' span, canvas units.
    void SetSizeDelta(Vec2 s) { sizeDelta = s; }
    /// Sets both anchors (fractions of the parent's rectangle).
    void SetAnchors(Vec2 min, Vec2 max)
    {
        anchorMin = min;
        anchorMax = max;
    }

    /// The rectangle's width and height in its own units (before its transform's scale).
    Vec2 Size() const;
    /// The rectangle in its own local units, the pivot at the origin.
    UiBox LocalRect() const;
    /// Bounds of the rectangle in its canvas's units.
    UiBox CanvasRect() const;
    /// Bounds of the rectangle in window pixels (origin bottom-left); empty off any screen canvas.
    UiBox ScreenRect() const;
    /// Where the pivot is on the screen, pixels.
    Vec2 ScreenPosition() const;
    /// Moves the anchored position so that the pivot lands on `pixels` (a screen canvas's window pixels). This
    /// rectangle's own results follow at once without a layout; what hangs below it is laid out at its next read.
    void SetScreenPosition(Vec2 pixels);
    /// Window pixels per unit of this rectangle (the canvas scale times the transforms' scales).
    float PixelsPerUnit() const;
    /// True when the window point lies inside the (possibly turned) rectangle.
    bool ContainsScreenPoint(Vec2 pixels) const;
    /// The window point in this rectangle's local units; false off a screen canvas or at a zero scale.
    bool ScreenToLocal(Vec2 pixels, Vec2& local) const;
    /// True when the last layout placed this rectangle on a canvas.
    bool IsPlaced() const;

private:
    friend class UiSystem;
    struct Placed
    {
        Placed() = default;
        /// A copy (an instantiated clone) starts unplaced: the layout places it on its own.
        Placed(const Placed&) {}
        Placed& operator=(const Placed&) = delete;

        UiMatrix toCanvas{1.0f};
        UiMatrix parentToCanvas{1.0f};
        UiBox local;
        /// Pixels per canvas unit; 0 on world canvases.
        float canvasScale = 0;
        /// The layout pass that placed it; the rectangle is placed only when it matches the UI's latest pass.
        uint64_t pass = 0;
        // What the placement was made from, compared at each read.
        UiRectValues values;
        uint32_t version = 0;
        /// The nearest rectangle above on the same canvas (null under the canvas's own box) and its serial then.
        const UiRect* parent = nullptr;
        uint64_t parentSerial = 0;
        /// Changes whenever this placement is rewritten, so that the rectangles below know theirs is stale.
        uint64_t serial = 0;
        const Canvas* canvas = nullptr;
        /// When a layout found this active rectangle on no canvas: the structure count and transform version
        /// then, so that repeated reads of a rectangle off every canvas do not lay out again.
        uint64_t offStructure = 0;
        uint32_t offVersion = 0;
    };
    /// The placement brought up to date, or null when the rectangle is on no canvas (or there is no UI).
    const Placed* Current() const;
    mutable Placed _placed;
    UiStructureMember _member;
};

} // namespace platform
