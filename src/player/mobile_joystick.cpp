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
    const platform::Vec2 pointer = GetWorld().GetInput().PointerPosition();
    _clickedPosition = platform::Vec3(pointer, 0);
    // Shown first: a hidden ring has no place on the canvas to be moved from.
    ShowJoystick();
    if (platform::UiRect* ring = _joystickOutline.Get())
    {
        ring->SetScreenPosition(pointer);
    }
    if (platform::UiRect* knob = _joystickKnob.Get())
    {
        knob->SetScreenPosition(pointer);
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
        knob->SetScreenPosition(platform::Vec2(_clickedPosition + _move));
    }

    // A touch that starts and ends between two frames reaches us already lifted: a release we never saw still
    // lets go of the joystick, or the character would run on with no finger on the screen.
    if (input.PointerUp() || !input.PointerHeld())
    {
        HideJoystick();
    }
}

} // namespace game
