#include "platform/ui/ui_system.h"

#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/waypoint.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform
{

namespace
{
float Determinant(const UiMatrix& m) { return m[0][0] * m[1][1] - m[1][0] * m[0][1]; }

bool HasActiveCanvasAbove(const GameObject& o)
{
    for (const GameObject* p = o.Parent(); p; p = p->Parent())
    {
        if (const Canvas* c = p->GetComponent<Canvas>(); c && c->IsActiveAndEnabled())
        {
            return true;
        }
    }
    return false;
}

/// Bit for bit, so that a NaN field does not count as a change at every read.
bool SameValues(const UiRectValues& a, const UiRectValues& b)
{
    static_assert(sizeof(UiRectValues) == 10 * sizeof(float), "no padding to compare");
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// The parts of a local pose that the layout reads (see UiSystem::Visit).
void ReadPose(const Transform& t, float out[8])
{
    const Vec3 p = t.LocalPosition();
    const Quat q = t.LocalRotation();
    const Vec3 s = t.LocalScale();
    const float pose[8] = {p.x, p.y, q.w, q.x, q.y, q.z, s.x, s.y};
    std::memcpy(out, pose, sizeof pose);
}

template <class T> void AddUnique(std::vector<Handle<T>>& list, Handle<T> h)
{
    if (std::find(list.begin(), list.end(), h) == list.end())
    {
        list.push_back(h);
    }
}
} // namespace

UiSystem::UiSystem(World& world) : _world(world)
{
    _cameraProject = [](const Vec3& p)
    {
        const Camera* camera = Camera::Main();
        return camera ? camera->WorldToScreen(p) : Vec3(0, 0, -1);
    };
    // Canvases and markers enabled before the UI existed announce themselves to nobody: collect them once.
    std::vector<Canvas*> canvases;
    world.FindObjectsOfType(canvases);
    for (Canvas* c : canvases)
    {
        if (c->IsActiveAndEnabled())
        {
            AddCanvas(*c);
        }
    }
    std::vector<Waypoint*> waypoints;
    world.FindObjectsOfType(waypoints);
    for (Waypoint* w : waypoints)
    {
        if (w->IsActiveAndEnabled())
        {
            AddWaypoint(*w);
        }
    }
}

UiSystem::~UiSystem() = default;

void UiSystem::AddCanvas(Canvas& canvas) { AddUnique(_canvases, canvas.Self<Canvas>()); }

void UiSystem::AddWaypoint(Waypoint& waypoint) { AddUnique(_waypoints, waypoint.Self<Waypoint>()); }

const WorldToScreenFn* UiSystem::Projection() const
{
    if (_project)
    {
        return &_project;
    }
    return Camera::Main() ? &_cameraProject : nullptr;
}

void UiSystem::Layout()
{
    if (!Current())
    {
        Relayout();
    }
}

bool UiSystem::TreeCurrent() const
{
    if (_structure != UiStructure::Changes() || _screen != _world.GetInput().ScreenSize())
    {
        return false;
    }
    for (const Root& r : _roots)
    {
        // A canvas destroyed this frame is still allocated (freeing it would have moved the structure count).
        const Canvas& c = *r.canvas;
        size_t next = r.firstWatched;
        if (!c.IsActiveAndEnabled() || c.IsDestroying() || !(c.CurrentShape() == c._laidOut) ||
            !Matches(c.Object(), next, true) || next != r.endWatched)
        {
            return false;
        }
    }
    for (const Entry& e : _entries)
    {
        if (!e.graphic->IsActiveAndEnabled() || e.graphic->IsDestroying())
        {
            return false;
        }
    }
    return true;
}

bool UiSystem::Matches(const GameObject& o, size_t& next, bool isRoot) const
{
    // Walks the tree as it is now beside the list of what the pass visited: objects added, removed, re-ordered,
    // (de)activated or moved in their parent all show, and nothing freed is ever touched.
    if (next >= _watched.size())
    {
        return false;
    }
    const Watched& w = _watched[next++];
    const bool live = o.ActiveInHierarchy() && !o.IsDestroying();
    if (w.object != o.Ref() || w.live != live)
    {
        return false;
    }
    if (!live)
    {
        return true;
    }
    // The root's own pose places the canvas, never what is on it (world canvases are placed at each build).
    if (!isRoot)
    {
        float pose[8];
        ReadPose(o.Xform(), pose);
        if (std::memcmp(pose, w.pose, sizeof pose) != 0)
        {
            return false;
        }
    }
    if (w.rect && (w.rect->IsDestroying() || !SameValues(w.rect->Values(), w.rect->_placed.values)))
    {
        return false;
    }
    if (o.Children().size() != w.children)
    {
        return false;
    }
    for (const GameObject* child : o.Children())
    {
        if (!Matches(*child, next, false))
        {
            return false;
        }
    }
    return true;
}

UiSystem::RectCheck UiSystem::Check(const UiRect& rect) const
{
    if (_structure != UiStructure::Changes() || _screen != _world.GetInput().ScreenSize())
    {
        return RectCheck::Stale;
    }
    const UiRect::Placed& p = rect._placed;
    const uint32_t version = rect.Xform().Version();
    if (p.pass != _pass)
    {
        // Off every canvas at the last look: only a canvas enabled or made (the structure count) or a move
        // of the chain (the version) can put it on one.
        return p.offStructure == _structure && p.offVersion == version ? RectCheck::Current : RectCheck::Unsure;
    }
    if (!p.canvas->IsActiveAndEnabled() || p.canvas->IsDestroying() ||
        !(p.canvas->CurrentShape() == p.canvas->_laidOut))
    {
        return RectCheck::Stale;
    }
    for (const UiRect* r = &rect; r; r = r->_placed.parent)
    {
        const UiRect::Placed& q = r->_placed;
        if (r->IsDestroying() || !SameValues(r->Values(), q.values) ||
            (q.parent && q.parent->_placed.serial != q.parentSerial))
        {
            return RectCheck::Stale;
        }
    }
    // The version covers every transform up the chain and any re-parenting in it.
    return p.version == version ? RectCheck::Current : RectCheck::Unsure;
}

const UiRect::Placed* UiSystem::Place(const UiRect& rect)
{
    UiRect::Placed& p = rect._placed;
    const RectCheck check = Check(rect);
    // Unsure is a changed version that may be only the canvas's object moving in the world, or a rectangle seen
    // on no canvas that was never looked at since: the full check, cheaper than a layout, settles both (placements
    // shifted in place elsewhere do not matter to this chain, which the serials vouch for).
    if (check == RectCheck::Stale || (check == RectCheck::Unsure && !TreeCurrent()))
    {
        Relayout();
    }
    if (check != RectCheck::Current)
    {
        p.version = rect.Xform().Version();
        if (p.pass != _pass)
        {
            p.offStructure = _structure;
            p.offVersion = p.version;
        }
    }
    return p.pass == _pass ? &p : nullptr;
}

void UiSystem::Moved(UiRect& rect, Vec2 delta)
{
    UiRect::Placed& p = rect._placed;
    // The pivot moved by `delta` in the parent's units: only the translation of the map to the canvas changes.
    p.toCanvas[2] += p.parentToCanvas * glm::vec3(delta, 0);
    p.values.anchoredPosition = rect.anchoredPosition;
    p.serial = ++_serial;
    // The rectangles and graphics below it, and the draw list, still hold the old place.
    _stale = true;
}

void UiSystem::Relayout()
{
    ++_pass;
    _stale = false;
    _structure = UiStructure::Changes();
    _screen = _world.GetInput().ScreenSize();
    _roots.clear();
    _entries.clear();
    _watched.clear();
    for (size_t i = 0; i < _canvases.size();)
    {
        Canvas* c = _canvases[i].Get();
        // Disabled canvases leave the list; enabling one adds it back at the end of the order.
        if (!c || !c->IsActiveAndEnabled() || c->IsDestroying())
        {
            _canvases.erase(_canvases.begin() + static_cast<ptrdiff_t>(i));
            continue;
        }
        ++i;
        if (HasActiveCanvasAbove(c->Object()))
        {
            continue;
        }
        c->_laidOut = c->CurrentShape();
        Root r;
        r.canvas = c;
        r.world = c->InWorld();
        r.order = static_cast<uint32_t>(i);
        if (!r.world)
        {
            r.scale = c->ScaleFor(_screen);
            r.canvasToPixels = UiTrs(Vec2(0), 0, Vec2(r.scale));
        }
        _roots.push_back(r);
    }
    // Insertion sort: stable, and unlike std::stable_sort it needs no scratch buffer. World canvases come first;
    // their order among themselves follows the camera and is set at each build.
    const auto before = [](const Root& a, const Root& b)
    {
        if (a.world != b.world)
        {
            return a.world;
        }
        return !a.world && a.canvas->sortOrder < b.canvas->sortOrder;
    };
    for (size_t i = 1; i < _roots.size(); ++i)
    {
        for (size_t j = i; j > 0 && before(_roots[j], _roots[j - 1]); --j)
        {
            std::swap(_roots[j], _roots[j - 1]);
        }
    }
    for (Root& r : _roots)
    {
        r.firstEntry = static_cast<uint32_t>(_entries.size());
        r.firstWatched = static_cast<uint32_t>(_watched.size());
        Visit(r.canvas->Object(), UiMatrix(1.0f), r.canvas->RootBoxFor(_screen), r, true, nullptr);
        r.endEntry = static_cast<uint32_t>(_entries.size());
        r.endWatched = static_cast<uint32_t>(_watched.size());
    }
}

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
            r.visible = true;
        }
        else if (at.z > 1e-3f)
        {
            r.projected = false;
            // How many pixels one canvas unit spans at the object's depth, measured upward.
            const float unit = c.Xform().LossyScale().y;
            const Vec2 up = Vec2((*_projection)(origin + kUp * unit));
            r.scale = glm::length(up - Vec2(at));
            r.canvasToPixels = UiTrs(Vec2(at), 0, Vec2(r.scale));
            r.visible = true;
        }
    }
    // World canvases lead the list: far to near, equal depths in the order they were enabled.
    const auto before = [](const Root& a, const Root& b)
    { return a.depth > b.depth || (a.depth == b.depth && a.order < b.order); };
    for (size_t i = 1; i < worldCount; ++i)
    {
        for (size_t j = i; j > 0 && before(_roots[j], _roots[j - 1]); --j)
        {
            std::swap(_roots[j], _roots[j - 1]);
        }
    }
}

void UiSystem::Visit(GameObject& o, const UiMatrix& parentToCanvas, const UiBox& parentRect, const Root& root,
                     bool isRoot, UiRect* parentUiRect)
{
    const bool live = o.ActiveInHierarchy() && !o.IsDestroying();
    {
        Watched& w = _watched.emplace_back();
        w.object = o.Ref();
        w.live = live;
    }
    if (!live)
    {
        return;
    }
    UiMatrix toCanvas = parentToCanvas;
    UiBox rect = parentRect;
    UiRect* r = o.GetComponent<UiRect>();
    {
        // By reference only until the children are visited: they grow the list.
        Watched& w = _watched.back();
        w.children = static_cast<uint32_t>(o.Children().size());
        ReadPose(o.Xform(), w.pose);
        w.rect = r;
    }
    if (!isRoot)
    {
        Vec2 pivot(0);
        if (r)
        {
            const UiPlacement p = UiPlace(parentRect, r->Values());
            pivot = p.pivotInParent;
            rect = p.local;
        }
        const Transform& t = o.Xform();
        const Quat q = t.LocalRotation();
        float angle = 0;
        if (q.w < 0.9999999f)
        {
            const Vec3 x = q * kRight;
            angle = std::atan2(x.y, x.x);
        }
        toCanvas = parentToCanvas * UiTrs(pivot + Vec2(t.LocalPosition()), angle, Vec2(t.LocalScale()));
    }
    if (r)
    {
        UiRect::Placed& p = r->_placed;
        p.toCanvas = toCanvas;
        p.parentToCanvas = parentToCanvas;
        p.local = rect;
        p.canvasScale = root.world ? 0 : root.scale;
        p.pass = _pass;
        p.values = r->Values();
        p.version = o.Xform().Version();
        p.parent = parentUiRect;
        p.parentSerial = parentUiRect ? parentUiRect->_placed.serial : 0;
        p.serial = ++_serial;
        p.canvas = root.canvas;
        parentUiRect = r;
    }
    for (const auto& c : o.Components())
    {
        if (auto* g = dynamic_cast<UiGraphic*>(c.get()); g && g->IsActiveAndEnabled() && !g->IsDestroying())
        {
            _entries.push_back(Entry{g, toCanvas, rect});
        }
    }
    for (GameObject* child : o.Children())
    {
        Visit(*child, toCanvas, rect, root, false, parentUiRect);
    }
}

UiGraphic* UiSystem::RaycastAt(Vec2 pixels)
{
    Layout();
    for (size_t ri = _roots.size(); ri-- > 0;)
    {
        const Root& r = _roots[ri];
        if (r.world)
        {
            continue;
        }
        for (uint32_t i = r.endEntry; i-- > r.firstEntry;)
        {
            const Entry& e = _entries[i];
            Vec2 local;
            if (e.graphic->raycastTarget && UiApplyInverse(r.canvasToPixels * e.toCanvas, pixels, local) &&
                e.rect.Contains(local))
            {
                return e.graphic;
            }
        }
    }
    return nullptr;
}

bool UiSystem::IsPointerOverUi(Vec2 pixels) { return RaycastAt(pixels) != nullptr; }

bool UiSystem::IsPointerOverUi() { return IsPointerOverUi(_world.GetInput().PointerPosition()); }

UiControl* UiSystem::ControlAt(Vec2 pixels)
{
    UiGraphic* g = RaycastAt(pixels);
    for (GameObject* o = g ? &g->Object() : nullptr; o; o = o->Parent())
    {
        for (const auto& c : o->Components())
        {
            if (auto* control = dynamic_cast<UiControl*>(c.get()); control && control->IsActiveAndEnabled())
            {
                return control;
            }
        }
    }
    return nullptr;
}

void UiSystem::ProcessPointer()
{
    Input& in = _world.GetInput();
    const UiPointerEvent e{in.PointerPosition(), in.PointerDelta()};
    UiControl* pressed = _pressed.Get();
    if (pressed && !pressed->IsActiveAndEnabled())
    {
        pressed->CancelPress();
        _pressed = {};
        pressed = nullptr;
    }
    if (in.PointerDown())
    {
        if (pressed)
        {
            // A release we never saw (the window lost the pointer): end that press quietly.
            pressed->CancelPress();
        }
        _pressed = {};
        pressed = ControlAt(e.position);
        if (pressed && pressed->Interactable())
        {
            _pressed = pressed->Self<UiControl>();
            pressed->HandlePointerDown(e);
        }
        pressed = _pressed.Get();
    }
    else if (pressed && in.PointerHeld() && (e.delta.x != 0 || e.delta.y != 0))
    {
        pressed->HandleDrag(e);
    }
    if (in.PointerUp())
    {
        pressed = _pressed.Get();
        _pressed = {};
        if (pressed && pressed->IsActiveAndEnabled())
        {
            const bool over = ControlAt(e.position) == pressed;
            pressed->HandlePointerUp(e, over);
        }
    }
}

float UiSystem::WaypointScale() const
{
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
    if (_screen.x <= 0 || _screen.y <= 0)
    {
        return;
    }
    UiMesh mesh;
    mesh.Begin(_drawList, &_atlas.Image());
    bool markers = false;
    for (const Root& r : _roots)
    {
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

void UiSystem::OnLateFrame(float)
{
    ProcessPointer();
    BuildDrawList();
}

void UiSystem::OnSceneUnloading()
{
    // The outgoing scene's objects are about to be freed: hold nothing of theirs.
    _roots.clear();
    _entries.clear();
    _watched.clear();
    _pressed = {};
    UiStructure::Changed();
}

} // namespace platform
