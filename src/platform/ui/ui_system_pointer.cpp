// Pointer routing: what the finger hits and which control gets its press, drags and release.

#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/ui_system.h"

namespace platform
{

// Walks roots and entries backwards, the reverse of draw order, so the first hit is the front-most
// one.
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
            // Takes the pixel back into the graphic's own units, so rotated and scaled graphics
            // are tested exactly. On an unrotated canvas of scale 2, pixel (300, 100) is canvas
            // point (150, 50).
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

// Climbs from the hit graphic and passes over disabled controls. One that is enabled but not
// interactable is still returned, so it absorbs the press instead of handing it to an ancestor.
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
    // A control switched off in mid-press gets a cancel, not a release.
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
            // Stored before the handler runs, as a handle, so a control freed later in the press
            // is simply not found.
            _pressed = pressed->Self<UiControl>();
            pressed->HandlePointerDown(e);
        }
    }
    else if (pressed && in.PointerHeld() && (e.delta.x != 0 || e.delta.y != 0))
    {
        pressed->HandleDrag(e);
    }
    // Not an else branch: a press and release within one frame must deliver both.
    if (in.PointerUp())
    {
        // Fetched again because the handlers above may have destroyed the control.
        pressed = _pressed.Get();
        _pressed = {};
        if (pressed && pressed->IsActiveAndEnabled())
        {
            // Compares controls, not graphics: releasing over another graphic of the same control
            // still counts as over it.
            const bool over = ControlAt(e.position) == pressed;
            pressed->HandlePointerUp(e, over);
        }
    }
}

} // namespace platform
