/*
 * Turns pointer input into control state, tints and fired bindings. The base control keeps one
 * pressed flag: a press sets it, drags and the release count only while it is set, and disabling
 * or cancelling clears it, so a release arriving later is ignored. Derived controls act in the
 * PressStarted, Dragged and PressEnded hooks. Slider input goes from pixels to a fraction of the
 * track and then to a value; SetValue and both range setters end in Apply, which stores the
 * clamped value and moves the rectangles before it notifies.
 */
#include "platform/ui/controls.h"

#include "platform/core/object.h"

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{
void FireAll(const std::vector<EventBinding>& bindings)
{
    // By index: a binding may switch objects or controls, but never this list.
    for (size_t i = 0; i < bindings.size(); ++i)
    {
        bindings[i].Fire();
    }
}
} // namespace

void UiControl::SetInteractable(bool on)
{
    interactable = on;
    if (!on)
    {
        _pressed = false;
    }
    ApplyTint();
}

void UiControl::ApplyTint()
{
    UiGraphic* g = targetGraphic.Get();
    if (!g)
    {
        g = Object().GetComponent<UiGraphic>();
    }
    if (g)
    {
        // Disabled wins over pressed, and a tint of all ones leaves the graphic's own colour
        // unchanged.
        g->SetStateTint(!interactable ? disabledTint : (_pressed ? pressedTint : Color(1)));
    }
}

void UiControl::HandlePointerDown(const UiPointerEvent& e)
{
    if (!interactable)
    {
        return;
    }
    // Flag and tint are set before the hook runs: a binding fired by PressStarted may disable the
    // control, and its disabled tint must not be overwritten afterwards.
    _pressed = true;
    ApplyTint();
    PressStarted(e);
}

void UiControl::HandleDrag(const UiPointerEvent& e)
{
    if (_pressed && interactable)
    {
        Dragged(e);
    }
}

void UiControl::HandlePointerUp(const UiPointerEvent& e, bool over)
{
    if (!_pressed)
    {
        return;
    }
    _pressed = false;
    ApplyTint();
    // The public field can be cleared during a press without SetInteractable; the press then ends
    // here without reaching the hook.
    if (interactable)
    {
        PressEnded(e, over);
    }
}

void UiControl::CancelPress()
{
    _pressed = false;
    ApplyTint();
}

void UiControl::OnEnabled() { ApplyTint(); }

void UiControl::OnDisabled() { CancelPress(); }

void Button::Click()
{
    if (!interactable)
    {
        return;
    }
    FireAll(onClick);
    // The size is read again on each pass, so a listener added during this click still runs in it,
    // and RemoveAllListeners called from a listener ends the loop.
    for (size_t i = 0; i < _listeners.size(); ++i)
    {
        // Called from a copy: a listener that adds another may move the list under the one running.
        const Callback fn = _listeners[i];
        fn();
    }
}

void Button::PressEnded(const UiPointerEvent&, bool over)
{
    if (over)
    {
        Click();
    }
}

PointerDownZone::PointerDownZone() { pressedTint = Color(1); }

void PointerDownZone::PressStarted(const UiPointerEvent&) { FireAll(onPointerDown); }

void PointerDownZone::Dragged(const UiPointerEvent&) { FireAll(onDrag); }

void PointerDownZone::PressEnded(const UiPointerEvent&, bool) { FireAll(onPointerUp); }

// Rounds first and clamps second, so an end that is not whole can still be returned: in a range of
// 0 to 2.5, 2.6 rounds to 3 and comes back as 2.5. The ends are sorted because std::clamp needs
// the lower bound first, and NaN becomes the lower end.
float Slider::Clamp(float v) const
{
    const float lo = std::min(_minValue, _maxValue);
    const float hi = std::max(_minValue, _maxValue);
    if (wholeNumbers)
    {
        v = std::round(v);
    }
    return std::isnan(v) ? lo : std::clamp(v, lo, hi);
}

void Slider::Apply(float v, bool notify)
{
    const float next = Clamp(v);
    const bool changed = next != _value;
    _value = next;
    // Needed even when the value is unchanged, since a new minimum or maximum moves its place on
    // the track.
    UpdateVisuals();
    if (!changed || !notify)
    {
        return;
    }
    for (size_t i = 0; i < onValueChanged.size(); ++i)
    {
        // The binding carries the value only for this call, so firing allocates nothing.
        EventBinding& b = onValueChanged[i];
        const bool carry = b.arg.kind == EventArg::Kind::None;
        if (carry)
        {
            b.arg.kind = EventArg::Kind::Number;
            b.arg.number = _value;
        }
        b.Fire();
        // Firing may have resized the list, so the entry is looked up again instead of through b,
        // which could dangle.
        if (carry && i < onValueChanged.size())
        {
            onValueChanged[i].arg.kind = EventArg::Kind::None;
        }
    }
}

void Slider::SetValue(float v) { Apply(v, true); }

void Slider::SetMinValue(float v)
{
    _minValue = v;
    Apply(_value, true);
}

void Slider::SetMaxValue(float v)
{
    _maxValue = v;
    Apply(_value, true);
}

float Slider::NormalizedValue() const
{
    // The span keeps its sign, so swapped ends still work: minimum 10, maximum 0 and value 8 give
    // -2 / -10 = 0.2.
    const float span = _maxValue - _minValue;
    if (std::abs(span) < 1e-12f)
    {
        return 0;
    }
    return std::clamp((_value - _minValue) / span, 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(_minValue + (_maxValue - _minValue) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::UpdateVisuals()
{
    const float n = NormalizedValue();
    const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    // Anchors count from the left or bottom, so reversed directions are mirrored: at 0.25 a
    // RightToLeft slider puts the handle at 0.75 and fills from 0.75 to 1.
    const float at = reversed ? 1 - n : n;
    if (UiRect* fill = fillRect.Get())
    {
        const float from = reversed ? at : 0;
        const float to = reversed ? 1 : at;
        fill->SetAnchors(horizontal ? Vec2(from, 0) : Vec2(0, from), horizontal ? Vec2(to, 1) : Vec2(1, to));
    }
    if (UiRect* handle = handleRect.Get())
    {
        handle->SetAnchors(horizontal ? Vec2(at, 0) : Vec2(0, at), horizontal ? Vec2(at, 1) : Vec2(1, at));
    }
}

void Slider::OnCreated() { Apply(_value, false); }

void Slider::OnEnabled()
{
    UiControl::OnEnabled();
    UpdateVisuals();
}

void Slider::SetFromPointer(Vec2 pixels)
{
    // The handle (or fill) travels across its parent's rectangle: that is the track the pointer is read along.
    const UiRect* track = nullptr;
    for (const Handle<UiRect>& h : {handleRect, fillRect})
    {
        if (const UiRect* r = h.Get(); r && r->Object().Parent())
        {
            track = r->Object().Parent()->GetComponent<UiRect>();
            if (track)
            {
                break;
            }
        }
    }
    if (!track)
    {
        track = Object().GetComponent<UiRect>();
    }
    Vec2 local;
    if (!track || !track->ScreenToLocal(pixels, local))
    {
        return;
    }
    const UiBox box = track->LocalRect();
    const Vec2 size = box.Size();
    const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
    const float span = horizontal ? size.x : size.y;
    if (span <= 0)
    {
        return;
    }
    // The fraction may fall outside 0 to 1 when the pointer leaves the track; SetNormalizedValue
    // pins it to an end.
    float t = horizontal ? (local.x - box.min.x) / span : (local.y - box.min.y) / span;
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom)
    {
        t = 1 - t;
    }
    SetNormalizedValue(t);
}

void Slider::PressStarted(const UiPointerEvent& e) { SetFromPointer(e.position); }

void Slider::Dragged(const UiPointerEvent& e) { SetFromPointer(e.position); }

} // namespace platform
