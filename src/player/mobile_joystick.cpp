#include "player/mobile_joystick.h"

#include "framework/ex_game_manager.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"

#include <algorithm>
#include <limits>

namespace game
{

void MobileJoystick::ClickedJoystickZone()
{
    const EX_GameManager* manager = EX_GameManager::Instance();
    if (!manager || manager->state != STATE::Play)
    {
        return;
    }
    const platform::Input& input = GetWorld().GetInput();
    // The zone hears the touch at the end of the frame it went down in, after that frame's moves: a fast swipe has
    // already carried the pointer on. On the frame of a press the pointer's delta runs from where the finger went
    // down, so the joystick still starts there.
    const platform::Vec2 pointer = input.PointerPosition();
    const platform::Vec2 down = input.PointerDown() ? pointer - input.PointerDelta() : pointer;
    _clickedPosition = platform::Vec3(down, 0);
    // Shown first: a hidden ring has no place on the canvas to be moved from.
    ShowJoystick();
    PlaceRing(down);
    // Steers at once: the movement reads the vectors at the start of the next frame, before our own frame step.
    ControlJoystick();
}

void MobileJoystick::PlaceRing(platform::Vec2 centre)
{
    platform::UiRect* ring = _joystickOutline.Get();
    if (!ring)
    {
        return;
    }
    ring->SetScreenPosition(centre);
    // A touch near an edge would draw half the ring off screen: the ring moves inward, whole; the drag is still
    // measured from where the finger went down, so the knob follows the finger's direction all the same.
    const platform::UiBox box = ring->ScreenRect();
    const platform::Vec2 screen = GetWorld().GetInput().ScreenSize();
    platform::Vec2 shift(0);
    for (int axis = 0; axis < 2; ++axis)
    {
        if (box.min[axis] < 0)
        {
            shift[axis] = -box.min[axis];
        }
        else if (box.max[axis] > screen[axis])
        {
            shift[axis] = screen[axis] - box.max[axis];
        }
    }
    if (shift != platform::Vec2(0))
    {
        ring->SetScreenPosition(centre + shift);
    }
}

void MobileJoystick::ShowJoystick()
{
    if (platform::UiRect* ring = _joystickOutline.Get())
    {
        ring->Object().SetActive(true);
    }
    _canControl = true;
}

void MobileJoystick::HideJoystick()
{
    if (platform::UiRect* ring = _joystickOutline.Get())
    {
        ring->Object().SetActive(false);
    }
    _canControl = false;
    _moveVector = platform::Vec3(0);
    _move = platform::Vec3(0);
}

void MobileJoystick::OnFirstFrame() { HideJoystick(); }

void MobileJoystick::OnFrame()
{
    if (_canControl)
    {
        ControlJoystick();
    }
}

void MobileJoystick::ControlJoystick()
{
    const platform::Input& input = GetWorld().GetInput();
    const platform::Vec3 drag = platform::Vec3(input.PointerPosition(), 0) - _clickedPosition;
    const float length = glm::length(drag);
    _moveVector = length > 1e-5f ? drag / length : platform::Vec3(0);

    const float width = std::max(input.ScreenSize().x, 1.0f);
    // Without a ring there is nothing to keep the knob inside.
    float cap = std::numeric_limits<float>::max();
    if (const platform::UiRect* ring = _joystickOutline.Get())
    {
        cap = 2.0f * ring->Size().y;
    }
    const float distance = std::min(length * _moveFactor / width, cap);
    _move = _moveVector * distance;
    if (platform::UiRect* knob = _joystickKnob.Get())
    {
        const platform::UiRect* ring = _joystickOutline.Get();
        const platform::Vec2 centre = ring ? ring->ScreenPosition() : platform::Vec2(_clickedPosition);
        knob->SetScreenPosition(centre + platform::Vec2(_move));
    }

    // A touch that starts and ends between two frames reaches us already lifted: a release we never saw still
    // lets go of the joystick, or the character would run on with no finger on the screen.
    if (input.PointerUp() || !input.PointerHeld())
    {
        HideJoystick();
    }
}

} // namespace game
