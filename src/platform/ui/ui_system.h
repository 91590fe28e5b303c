#pragma once

#include "platform/core/handle.h"
#include "platform/core/world.h"
#include "platform/render/draw_list.h"
#include "platform/ui/canvas.h"
#include "platform/ui/draw.h"
#include "platform/ui/internal/atlas.h"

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
///
/// The layout (where every rectangle and graphic sits on its canvas) is kept from pass to pass and redone only
/// when something it was made from changed: a rectangle's or canvas's fields, an object's local pose, activation
/// or children, a graphic or canvas made, freed, enabled or disabled, the window size. Checking costs one walk
/// over what the last pass saw (a UiRect's read checks only its own chain, by transform versions); where world
/// canvases and billboards land on the screen is worked out at each build, as their objects and cameras move.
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

    /// Brings the layout up to date for the current window size: lays every canvas out again when anything it
    /// depends on changed since the last pass, else only checks. The UI calls it itself whenever it needs the
    /// layout; a UiRect's read checks (and lays out) on its own. Any time.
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

    /// Increases with every layout pass (not with checks that find the layout current); a UiRect placed by an
    /// older pass is not on any canvas now.
    uint64_t LayoutPass() const { return _pass; }

private:
    friend class UiRect;
    struct Root
    {
        Canvas* canvas = nullptr;
        /// In the world: drawn before the screen canvases, far to near, and never hit by the pointer.
        bool world = false;
        /// World-space canvases map through the projection vertex by vertex; billboards are an affine map.
        bool projected = false;
        /// Drawn this frame: world canvases only when a projection is set and, billboards, in front of the eye.
        bool visible = true;
        float scale = 1;
        float depth = 0;
        UiMatrix canvasToPixels{1.0f};
        Mat4 canvasToWorld{1.0f};
        uint32_t firstEntry = 0;
        uint32_t endEntry = 0;
        /// The canvas's place in the list, so that world canvases at one depth keep the order they were enabled in.
        uint32_t order = 0;
        /// The range of the watch list its pass visited.
        uint32_t firstWatched = 0;
        uint32_t endWatched = 0;
    };
    struct Entry
    {
        UiGraphic* graphic = nullptr;
        UiMatrix toCanvas{1.0f};
        UiBox rect;
    };
    /// An object the last pass visited, in visiting order, with what of it the pass read.
    struct Watched
    {
        ObjectRef object;
        /// Active and not being destroyed; a visited object that was not is watched only for becoming so.
        bool live = false;
        uint32_t children = 0;
        /// The local pose as the layout reads it: position x y, rotation, scale x y.
        float pose[8] = {};
        /// Its rectangle, whose fields the pass read (null when it has none).
        const UiRect* rect = nullptr;
    };
    /// How a rectangle's placement (or its absence) stands: current; unsure, when a transform up its chain has a
    /// new version (a billboard's object moves every frame without changing what is on its canvas) or it lies on
    /// no canvas and was not looked at since the last pass; or stale.
    enum class RectCheck
    {
        Current,
        Unsure,
        Stale,
    };
    /// True when the last pass still holds: nothing it read has changed since.
    bool Current() const { return !_stale && TreeCurrent(); }
    /// Current() but for placements shifted in place since the pass (see Moved).
    bool TreeCurrent() const;
    /// The walk behind Current(): `o` and what lies below it match the watch list from `next` on.
    bool Matches(const GameObject& o, size_t& next, bool isRoot) const;
    /// How `r`'s placement (or its absence) stands, checking only what it depends on.
    RectCheck Check(const UiRect& r) const;
    /// The rectangle's placement brought up to date (laying out when needed), or null off every canvas.
    const UiRect::Placed* Place(const UiRect& r);
    /// `r` moved by `delta` (its parent's units) through SetScreenPosition: shifts its placement to match.
    void Moved(UiRect& r, Vec2 delta);
    /// Lays every canvas out now.
    void Relayout();
    /// Where the world canvases land on the screen this frame, and their far-to-near order.
    void PlaceWorldRoots();
    void Visit(GameObject& o, const UiMatrix& parentToCanvas, const UiBox& parentRect, const Root& root, bool isRoot,
               UiRect* parentUiRect);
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
    std::vector<Watched> _watched;
    Handle<UiControl> _pressed;
    Vec2 _screen{0};
    uint64_t _pass = 0;
    /// UiStructure's count when the last pass ran.
    uint64_t _structure = 0;
    /// Set when the last pass no longer holds though the checks would not see it (a placement shifted in place).
    bool _stale = true;
    uint64_t _serial = 0;
};

} // namespace platform
