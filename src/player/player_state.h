#pragma once

#include <cstdint>

namespace game
{

/// How the character moves in this scene; set per scene on the movement controller and read by the animator.
enum class PlayerState : int32_t
{
    /// Inside a dome: the knob's offset maps straight onto the world's x and z, speed grows with the pull.
    Idle = 0,
    /// Outdoors: a fixed speed from the Speed stat, in the joystick's direction turned by the camera's heading.
    Run = 1,
    /// On a scripted walk out of the scene: the joystick moves nothing.
    Exitting = 2,
};

} // namespace game
