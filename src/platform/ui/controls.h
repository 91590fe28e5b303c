#pragma once

#include "platform/core/function.h"
#include "platform/core/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"

#include <vector>

namespace platform
{

/// The pointer as the UI hands it to a control: window pixels, origin bottom-left.
struct UiPointerEvent
{
    Vec2 position{0};
    Vec2 delta{0};
};

/// Base of the widgets the pointer works: the UI finds the control on the object it hit or the nearest ancestor,
/// sends it the press, the drags and the release, and tints its target graphic while pressed or disabled. A
/// control that is not interactable still blocks the pointer but reacts to nothing.
class UiControl : public Component
{
public:
    bool interactable = true;
    /// The graphic tinted by the control's state (null: the first graphic on the control's object).
    Handle<UiGraphic> targetGraphic;
    Color pressedTint{0.8f, 0.8f, 0.8f, 1};
    Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

    /// False: the control blocks the pointer but reacts to nothing.
    bool Interactable() const { return interactable; }
    /// Switches reacting on or off; switching off ends a press and shows the disabled tint.
    void SetInteractable(bool on);
    /// True between a press on this control and its release.
    bool IsPressed() const { return _pressed; }

    /// A press began on the control (called by the UI; nothing when not interactable).
    void HandlePointerDown(const UiPointerEvent& e);
    /// The held pointer moved during this control's press (called by the UI).
    void HandleDrag(const UiPointerEvent& e);
    /// This control's press ended; `over` tells whether the pointer is still over it (called by the UI).
    void HandlePointerUp(const UiPointerEvent& e, bool over);
    /// Ends a press without a release event (the control's object went away).
    void CancelPress();

    /// Shows the tint of the current state.
    void OnEnabled() override;
    /// Ends a press without a release.
    void OnDisabled() override;

protected:
    virtual void PressStarted(const UiPointerEvent&) {}
    virtual void Dragged(const UiPointerEvent&) {}
    virtual void PressEnded(const UiPointerEvent&, bool /*over*/) {}
    void ApplyTint();

private:
    bool _pressed = false;
};

/// A tap target: a press and a release over it is a click, which fires `onClick` (the bindings named in the scene,
/// in order) and then the listeners code added.
class Button : public UiControl
{
public:
    /// A button with no bindings.
    Button() = default;
    /// Copies keep the scene's bindings, never listeners added by code.
    Button(const Button& other) : UiControl(other), onClick(other.onClick) {}

    std::vector<EventBinding> onClick;

    /// Adds a code listener, called after the bindings on every click; lives as long as the button.
    void AddListener(Callback fn) { _listeners.push_back(std::move(fn)); }
    /// Drops every code listener (scene bindings stay).
    void RemoveAllListeners() { _listeners.clear(); }
    /// Fires the click as a tap would (nothing when not interactable).
    void Click();

protected:
    void PressEnded(const UiPointerEvent&, bool over) override;

private:
    std::vector<Callback> _listeners;
};

/// A zone that reports the raw pointer: `onPointerDown` when a press starts on it, `onDrag` each frame the held
/// pointer moves, `onPointerUp` when that press ends (wherever the pointer is then). Invisible zones are an Image
/// with alpha 0 and this component. Tints nothing unless asked.
class PointerDownZone : public UiControl
{
public:
    /// A zone tints nothing when pressed.
    PointerDownZone();

    std::vector<EventBinding> onPointerDown;
    std::vector<EventBinding> onPointerUp;
    std::vector<EventBinding> onDrag;

protected:
    void PressStarted(const UiPointerEvent&) override;
    void Dragged(const UiPointerEvent&) override;
    void PressEnded(const UiPointerEvent&, bool over) override;
};

enum class SliderDirection
{
    LeftToRight,
    RightToLeft,
    BottomToTop,
    TopToBottom,
};

/// A value between a minimum and a maximum shown by a fill rectangle stretched from the start to the value and
/// a handle rectangle standing at it (their anchors are the slider's to set). The value is always clamped to the
/// range; dragging sets it from the pointer's place along the handle's (or fill's) parent rectangle.
class Slider : public UiControl
{
public:
    Handle<UiRect> fillRect;
    Handle<UiRect> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    bool wholeNumbers = false;
    /// Fired when the value changes; a binding with no "arg" receives the new value.
    std::vector<EventBinding> onValueChanged;

    /// The current value, always inside the range.
    float Value() const { return _value; }
    /// Clamps to the range (and rounds with wholeNumbers), moves the fill and handle, fires onValueChanged.
    void SetValue(float v);
    /// The range's ends as set (the value keeps between them whichever is larger).
    float MinValue() const { return _minValue; }
    /// The range's ends as set.
    float MaxValue() const { return _maxValue; }
    /// Sets the minimum; the value is clamped into the new range (firing onValueChanged if it moves).
    void SetMinValue(float v);
    /// Sets the maximum; the value is clamped into the new range (firing onValueChanged if it moves).
    void SetMaxValue(float v);
    /// 0 at the minimum, 1 at the maximum (0 for an empty range).
    float NormalizedValue() const;
    /// Sets the value at fraction `t` (clamped to 0..1) of the range.
    void SetNormalizedValue(float t);

    /// Clamps the value read from the scene into the range, silently.
    void OnCreated() override;
    /// Puts the fill and handle where the value says.
    void OnEnabled() override;

protected:
    void PressStarted(const UiPointerEvent& e) override;
    void Dragged(const UiPointerEvent& e) override;

private:
    friend void RegisterUiComponents();
    float Clamp(float v) const;
    void Apply(float v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(Vec2 pixels);

    float _minValue = 0;
    float _maxValue = 1;
    float _value = 0;
};

} // namespace platform
