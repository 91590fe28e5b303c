#pragma once

#include "platform/render/draw_list.h"
#include "platform/ui/layout.h"

#include <functional>

namespace platform
{

/// A world point to the screen: x and y in pixels (origin bottom-left), z the depth along the view direction
/// (> 0 in front; behind the camera x and y come out mirrored, as a perspective divide leaves them).
using WorldToScreenFn = std::function<Vec3(const Vec3&)>;

/// Where a rectangle of the atlas lands: the UVs at the rectangle's bottom-left and top-right corners.
struct UiUv
{
    Vec2 atMin{0};
    Vec2 atMax{0};
    /// The UV at fractions `f` across the rectangle.
    Vec2 At(Vec2 f) const { return atMin + (atMax - atMin) * f; }
};

/// Appends a graphic's triangles to a draw list, mapping the graphic's local units to pixels: by an affine map on
/// screen canvases, or into a world-space canvas's plane and through the camera. Consecutive triangles with the
/// same image share one draw command. Used while the UI builds its frame; never keeps the list past it.
class UiMesh
{
public:
    /// Starts appending to `list`; every triangle samples `image` (null: plain colour).
    void Begin(DrawList& list, const CpuImage* image);
    /// Local units to pixels through `toPixels`.
    void SetAffine(const UiMatrix& toPixels);
    /// Local units to a world canvas's units through `toCanvas`, then into the world by `canvasToWorld` (the
    /// canvas plane is its object's local XY plane), then to pixels by `project`, which must outlive the call.
    void SetProjected(const UiMatrix& toCanvas, const Mat4& canvasToWorld, const WorldToScreenFn* project);
    /// Pixels of one local unit near `local` (an average over both axes); picks raster sizes for text.
    float PixelsPerUnit(Vec2 local) const;
    /// True when every corner of `box` projects in front of the camera (always true on screen canvases).
    bool Visible(const UiBox& box) const;

    /// An axis-aligned rectangle in local units, with UVs interpolated across it.
    void Quad(const UiBox& box, const UiUv& uv, const Color& color);
    /// One triangle.
    void Triangle(Vec2 a, Vec2 b, Vec2 c, Vec2 uvA, Vec2 uvB, Vec2 uvC, const Color& color);
    /// The pixel position of a local point under the current map.
    Vec2 Map(Vec2 local) const;

    /// The list being appended to (null before Begin).
    DrawList* List() const { return _list; }

private:
    uint32_t Vertex(Vec2 local, Vec2 uv, const Color& color);
    void AddIndices(uint32_t count);

    DrawList* _list = nullptr;
    const CpuImage* _image = nullptr;
    UiMatrix _map{1.0f};
    Mat4 _world{1.0f};
    const WorldToScreenFn* _project = nullptr;
};

} // namespace platform
