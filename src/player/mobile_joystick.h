#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace platform
{
class UiRect;
} // namespace platform

namespace game
{

/// The floating on-screen joystick: it appears where a touch lands on the joystick zone while the game is in Play,
/// its knob follows the drag (far less than the finger moves), and it disappears when the finger lifts. The drag
/// becomes a unit direction (Run) and the knob's offset (Idle).
class MobileJoystick : public platform::Component
{
public:
    // Designer fields.
    /// The ring; its object is shown while the joystick is held.
    platform::Handle<platform::UiRect> _joystickOutline;
    /// The knob inside the ring.
    platform::Handle<platform::UiRect> _joystickKnob;
    /// Drag length to knob offset: offset = drag × factor ÷ screen width, in pixels.
    float _moveFactor = 50;

    /// True while a touch holds the joystick.
    bool canControl() const { return _canControl; }
    /// Where the current touch began, screen pixels (origin bottom-left).
    platform::Vec3 ClickedPosition() const { return _clickedPosition; }

    /// The zone's pointer-down: in Play, shows the ring where the finger went down (moved inward as far as it
    /// takes to show it whole) and steers at once; otherwise nothing.
    void ClickedJoystickZone();
    void ShowJoystick();
    /// Hides the ring and zeroes both vectors.
    void HideJoystick();
    /// The per-frame drag step while held.
    void ControlJoystick();
    /// The drag direction on the ground plane (x, 0, y), unit length or zero.
    platform::Vec3 GetMoveVectorForRun() const { return {_moveVector.x, 0, _moveVector.y}; }
    /// The knob's offset in pixels laid on the ground plane (x, 0, y).
    platform::Vec3 GetMoveVectorForIdle() const { return {_move.x, 0, _move.y}; }

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void PlaceRing(platform::Vec2 centre);

    bool _canControl = false;
    platform::Vec3 _clickedPosition{0};
    platform::Vec3 _moveVector{0};
    platform::Vec3 _move{0};
};

} // namespace game
