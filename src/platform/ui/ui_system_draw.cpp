// Draw emission: where the world canvases land this frame, then the frame's draw list from the layout.

#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/waypoint.h"

#include <cmath>

namespace platform
{

namespace
{
// Signed area factor of the map's 2x2 part; near 0 when a scale of 0 has flattened the graphic.
float Determinant(const UiMatrix& m) { return m[0][0] * m[1][1] - m[1][0] * m[0][1]; }
} // namespace

// Needs the order Relayout leaves, world canvases first: the sort at the end touches only the
// first worldCount roots. Runs at every build because cameras and objects move without making the
// layout stale.
void UiSystem::PlaceWorldRoots()
{
    _projection = Projection();
    size_t worldCount = 0;
    for (Root& r : _roots)
    {
        if (!r.world)
        {
            continue;
        }
        ++worldCount;
        // Roots outlive a build, so last frame's answer is cleared before this frame's is worked
        // out.
        r.visible = false;
        if (!_projection)
        {
            continue;
        }
        const Canvas& c = *r.canvas;
        const Vec3 origin = c.Xform().Position();
        const Vec3 at = (*_projection)(origin);
        r.depth = at.z;
        if (c.renderMode == CanvasRenderMode::WorldSpace)
        {
            r.projected = true;
            r.canvasToWorld = c.Xform().LocalToWorld();
            // Shown whatever the depth of its origin: a large canvas can reach into view from
            // behind the eye, so EmitRoot tests each graphic instead.
            r.visible = true;
        }
        else if (at.z > 1e-3f)
        {
            r.projected = false;
            // How many pixels one canvas unit spans at the object's depth, measured upward.
            const float unit = c.Xform().LossyScale().y;
            // Projects a second point one canvas unit above the origin and takes the distance in
            // pixels. If the origin lands at y 500 and that point at y 502, the scale is 2 and a
            // rectangle 100 units wide covers 200 pixels.
            const Vec2 up = Vec2((*_projection)(origin + kUp * unit));
            r.scale = glm::length(up - Vec2(at));
            r.canvasToPixels = UiTrs(Vec2(at), 0, Vec2(r.scale));
            r.visible = true;
        }
    }
    // World canvases lead the list: far to near, equal depths in the order they were enabled.
    const auto before = [](const Root& a, const Root& b)
    { return a.depth > b.depth || (a.depth == b.depth && a.order < b.order); };
    // Each root carries its own entry and watch ranges, so swapping roots leaves those lists
    // valid. Depths 5, 9, 5 become 9, 5, 5, with the two equal ones in their enabled order.
    for (size_t i = 1; i < worldCount; ++i)
    {
        for (size_t j = i; j > 0 && before(_roots[j], _roots[j - 1]); --j)
        {
            std::swap(_roots[j], _roots[j - 1]);
        }
    }
}

float UiSystem::WaypointScale() const
{
    // Markers belong to no canvas, so their scale comes from a fixed reference size of 1080 by
    // 1920.
    return UiCanvasScale(_screen, Vec2(1080, 1920), CanvasScaleMode::Expand, 0.5f);
}

void UiSystem::EmitRoot(UiMesh& mesh, const Root& root)
{
    if (!root.visible)
    {
        return;
    }
    for (uint32_t i = root.firstEntry; i < root.endEntry; ++i)
    {
        const Entry& e = _entries[i];
        // A graphic flattened to a line or point covers no pixels and is skipped.
        if (std::abs(Determinant(e.toCanvas)) < 1e-12f)
        {
            continue;
        }
        if (root.projected)
        {
            mesh.SetProjected(e.toCanvas, root.canvasToWorld, _projection);
            if (!mesh.Visible(e.rect))
            {
                continue;
            }
        }
        else
        {
            // Applied right to left: graphic to canvas, then canvas to pixels.
            mesh.SetAffine(root.canvasToPixels * e.toCanvas);
        }
        UiDrawArgs args;
        args.rect = e.rect;
        args.atlas = &_atlas;
        args.world = root.world;
        e.graphic->Emit(mesh, args);
    }
}

void UiSystem::EmitWaypoints(UiMesh& mesh)
{
    const float scale = WaypointScale();
    for (size_t i = 0; i < _waypoints.size();)
    {
        Waypoint* w = _waypoints[i].Get();
        if (!w || !w->IsActiveAndEnabled() || w->IsDestroying())
        {
            if (w)
            {
                w->Hide();
            }
            // The index stays put after an erase, since the next marker has moved into this slot.
            _waypoints.erase(_waypoints.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        ++i;
        if (_projection)
        {
            w->Draw(mesh, _atlas, *_projection, _screen, scale);
        }
        else
        {
            w->Hide();
        }
    }
}

void UiSystem::BuildOnce()
{
    _drawList.Clear();
    Layout();
    PlaceWorldRoots();
    // With no window area the list stays as cleared above, with nothing in it.
    if (_screen.x <= 0 || _screen.y <= 0)
    {
        return;
    }
    UiMesh mesh;
    mesh.Begin(_drawList, &_atlas.Image());
    bool markers = false;
    for (const Root& r : _roots)
    {
        // World roots come first, so the first screen root marks the point where markers belong:
        // over the world canvases, under the screen ones. With no screen root they are emitted
        // after the loop.
        if (!r.world && !markers)
        {
            EmitWaypoints(mesh);
            markers = true;
        }
        EmitRoot(mesh, r);
    }
    if (!markers)
    {
        EmitWaypoints(mesh);
    }
}

void UiSystem::BuildDrawList()
{
    const uint32_t generation = _atlas.Generation();
    BuildOnce();
    if (_atlas.Generation() != generation)
    {
        // The glyph area was cleared mid-build: text drawn before that points at glyphs that are gone.
        BuildOnce();
    }
}

} // namespace platform
