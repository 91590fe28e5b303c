// The layout cache: where every rectangle and graphic sits on its canvas, kept from pass to pass and checked
// against what it was made from.

#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"
#include "platform/ui/ui_system.h"

#include <cmath>
#include <cstring>

namespace platform
{

namespace
{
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
} // namespace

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

} // namespace platform
