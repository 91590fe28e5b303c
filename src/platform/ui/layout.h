#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <glm/mat3x3.hpp>

namespace platform
{

/// An axis-aligned rectangle, `min` at the bottom-left; in whatever units the caller works in.
struct UiBox
{
    Vec2 min{0};
    Vec2 max{0};

    /// Width and height (negative when the box is inside out).
    Vec2 Size() const { return max - min; }
    /// The middle point.
    Vec2 Center() const { return (min + max) * 0.5f; }
    /// True when `p` lies inside; edges included, so that two touching rectangles both claim the shared edge.
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    /// The point at fractions `f` of the rectangle (0,0 bottom-left, 1,1 top-right).
    Vec2 At(Vec2 f) const { return min + (max - min) * f; }
    friend bool operator==(const UiBox&, const UiBox&) = default;
};

/// A 2D affine map as a 3×3 matrix acting on (x, y, 1).
using UiMatrix = glm::mat3;

/// Applies a 2D affine map to a point.
inline Vec2 UiApply(const UiMatrix& m, Vec2 p) { return Vec2(m * glm::vec3(p, 1)); }
/// Translation, then rotation by `radians` counter-clockwise, then scale, as one map (T · R · S).
UiMatrix UiTrs(Vec2 translation, float radians, Vec2 scale);
/// The axis-aligned bounds of `box` mapped through `m`.
UiBox UiBounds(const UiMatrix& m, const UiBox& box);
/// Maps a point back through `m`; false when `m` collapses the plane (a zero scale).
bool UiApplyInverse(const UiMatrix& m, Vec2 p, Vec2& out);

/// The designer values of a rectangle inside its parent: anchors as fractions of the parent's rectangle, the pivot
/// as a fraction of its own, the pivot's offset from the anchor point, and the size beyond the anchors' span.
struct UiRectValues
{
    Vec2 anchorMin{0.5f};
    Vec2 anchorMax{0.5f};
    Vec2 pivot{0.5f};
    Vec2 anchoredPosition{0};
    Vec2 sizeDelta{100, 100};
};

/// Where a child rectangle lands in its parent's space.
struct UiPlacement
{
    /// The child's pivot, in the parent's local units.
    Vec2 pivotInParent{0};
    /// The child's rectangle in its own local space, where the pivot is the origin.
    UiBox local;
};

/// Places a rectangle in its parent's rectangle `parent` (given in the parent's local units). The anchor span
/// (anchorMin to anchorMax on the parent) plus sizeDelta is the size; the pivot sits at the anchor reference point
/// (the span at the pivot fraction) plus anchoredPosition.
UiPlacement UiPlace(const UiBox& parent, const UiRectValues& v);

/// Counts the changes to the UI's make-up that its layout cannot see by comparing values: a rectangle, graphic or
/// canvas made, copied or freed, a graphic or canvas enabled or disabled, a scene unloaded. The layout stores the
/// count it was made at and is redone once it moves, so it never reads a component that was freed since.
/// Process-wide (changes in one world only cost another an extra layout); main thread only.
class UiStructure
{
public:
    /// The count now; it only grows.
    static uint64_t Changes() { return _changes; }
    /// Records a change of make-up; any time.
    static void Changed() { ++_changes; }

private:
    static inline uint64_t _changes = 1;
};

/// A member that reports its owner's making, copying and freeing to UiStructure (copies keep nothing).
struct UiStructureMember
{
    /// The owner was made.
    UiStructureMember() { UiStructure::Changed(); }
    /// The owner was copied (an instantiated clone).
    UiStructureMember(const UiStructureMember&) { UiStructure::Changed(); }
    /// Assignment copies nothing: the owner stays what it is.
    UiStructureMember& operator=(const UiStructureMember&) { return *this; }
    /// The owner is being freed.
    ~UiStructureMember() { UiStructure::Changed(); }
};

/// How a screen canvas turns its reference resolution into pixels.
enum class CanvasScaleMode
{
    /// Blend the width and height ratios in log space by matchWidthOrHeight (0: width, 1: height).
    MatchWidthOrHeight,
    /// The smaller ratio: the whole reference rectangle always fits, the canvas grows in the other direction.
    Expand,
    /// The larger ratio: the canvas never exceeds the reference in either direction and may be cropped.
    Shrink,
};

/// Pixels per canvas unit for a window of `screen` pixels and a canvas designed for `reference` units.
float UiCanvasScale(Vec2 screen, Vec2 reference, CanvasScaleMode mode, float matchWidthOrHeight);

} // namespace platform
