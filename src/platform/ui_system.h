#pragma once

#include "platform/draw_list.h"
#include "platform/handle.h"
#include "platform/ui_atlas.h"
#include "platform/ui_draw.h"
#include "platform/world.h"

#include <vector>

namespace platform
{

class Canvas;
class UiControl;
class UiGraphic;
class Waypoint;

/// The UI service: lays out every canvas, turns the pointer into control events and builds the frame's draw list.
///
/// Each frame, after the game's frame hooks and tweens (Service::OnLateFrame), it sends this frame's press, drags
/// and release to the controls, then rebuilds the draw list for the current window size. Draw order: world-space
/// canvases far to near, then waypoint markers, then screen canvases by sort order; inside a canvas, parents before
/// children and siblings in order. The pointer hits the front-most raycast target of a screen canvas (world-space
/// canvases and markers do not catch it). A steady frame allocates nothing: lists are cleared and reused and text
/// is laid out again only when it changes.
class UiSystem final : public Service
{
public:
    /// A UI for `world`, collecting the canvases and markers already enabled; add it with World::AddService.
    explicit UiSystem(World& world);
    ~UiSystem() override;

    /// The UI of `world`, or null when it has none.
    static UiSystem* Of(World& world) { return world.GetService<UiSystem>(); }

    /// Sets how world points reach the screen (world-space canvases and waypoints). Without it the main camera's
    /// world-to-screen serves; with neither, those are not drawn. Whatever `fn` captures must outlive the UI.
    void SetWorldToScreen(WorldToScreenFn fn) { _project = std::move(fn); }
    /// The projection in use now (the one set, else the main camera's), or null.
    const WorldToScreenFn* Projection() const;

    /// Places every rectangle of every canvas for the current window size. The UI calls it itself whenever it
    /// needs the layout; game code reading a UiRect's results causes it too.
    void Layout();
    /// Sends the current frame's pointer press, drags and release to the controls (once per frame).
    void ProcessPointer();
    /// Rebuilds the draw list for the current window size.
    void BuildDrawList();
    /// The draw list of the last build, valid until the next; the renderer draws it over the 3D view.
    const DrawList& GetDrawList() const { return _drawList; }
    const UiAtlas& Atlas() const { return _atlas; }

    /// The front-most raycast target under the window point (pixels, origin bottom-left), or null.
    UiGraphic* RaycastAt(Vec2 pixels);
    /// True when a raycast target lies under the window point.
    bool IsPointerOverUi(Vec2 pixels);
    /// True when a raycast target lies under the pointer's position now.
    bool IsPointerOverUi();
    /// The control a press at the point would reach (the hit object's or its nearest ancestor's), or null.
    UiControl* ControlAt(Vec2 pixels);

    /// Canvases join when enabled (twice is once) and leave at the next layout once disabled or gone.
    void AddCanvas(Canvas& canvas);
    /// Markers join when enabled and leave at the next frame once disabled or gone.
    void AddWaypoint(Waypoint& waypoint);

    /// The frame's pointer events, then the frame's draw list.
    void OnLateFrame(float dt) override;
    /// Lets go of everything the outgoing scene owns (the layout and the press).
    void OnSceneUnloading() override;

    /// Increases with every layout pass; a UiRect placed by an older pass is not on any canvas now.
    uint64_t LayoutPass() const { return _pass; }

private:
    struct Root
    {
        Canvas* canvas = nullptr;
        /// In the world: drawn before the screen canvases, far to near, and never hit by the pointer.
        bool world = false;
        /// World-space canvases map through the projection vertex by vertex; billboards are an affine map.
        bool projected = false;
        float scale = 1;
        float depth = 0;
        UiMatrix canvasToPixels{1.0f};
        Mat4 canvasToWorld{1.0f};
        uint32_t firstEntry = 0;
        uint32_t endEntry = 0;
    };
    struct Entry
    {
        UiGraphic* graphic = nullptr;
        UiMatrix toCanvas{1.0f};
        UiBox rect;
    };
    void Visit(GameObject& o, const UiMatrix& parentToCanvas, const UiBox& parentRect, const Root& root, bool isRoot);
    void EmitRoot(UiMesh& mesh, const Root& root);
    void EmitWaypoints(UiMesh& mesh);
    void BuildOnce();
    float WaypointScale() const;

    World& _world;
    UiAtlas _atlas;
    WorldToScreenFn _project;
    WorldToScreenFn _cameraProject;
    const WorldToScreenFn* _projection = nullptr;
    DrawList _drawList;
    std::vector<Handle<Canvas>> _canvases;
    std::vector<Handle<Waypoint>> _waypoints;
    std::vector<Root> _roots;
    std::vector<Entry> _entries;
    Handle<UiControl> _pressed;
    Vec2 _screen{0};
    uint64_t _pass = 0;
};

} // namespace platform
