#pragma once

#include "platform/function.h"
#include "platform/registry.h"
#include "platform/ui_canvas.h"
#include "platform/ui_graphics.h"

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

    bool Interactable() const { return interactable; }
    void SetInteractable(bool on);
    /// True between a press on this control and its release.
    bool IsPressed() const { return _pressed; }

    /// Called by the UI; `over` tells whether the pointer is still over the control when it lifts.
    void HandlePointerDown(const UiPointerEvent& e);
    void HandleDrag(const UiPointerEvent& e);
    void HandlePointerUp(const UiPointerEvent& e, bool over);
    /// Ends a press without a release event (the control's object went away).
    void CancelPress();

    void OnEnabled() override;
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
    Button() = default;
    /// Copies keep the scene's bindings, never listeners added by code.
    Button(const Button& other) : UiControl(other), onClick(other.onClick) {}

    std::vector<EventBinding> onClick;

    /// Adds a code listener, called after the bindings on every click; lives as long as the button.
    void AddListener(Callback fn) { _listeners.push_back(std::move(fn)); }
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

    float Value() const { return _value; }
    /// Clamps to the range (and rounds with wholeNumbers), moves the fill and handle, fires onValueChanged.
    void SetValue(float v);
    float MinValue() const { return _minValue; }
    float MaxValue() const { return _maxValue; }
    /// Changing the range clamps the value into it.
    void SetMinValue(float v);
    void SetMaxValue(float v);
    /// 0 at the minimum, 1 at the maximum (0 for an empty range).
    float NormalizedValue() const;
    void SetNormalizedValue(float t);

    void OnCreated() override;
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
