#pragma once

#include "platform/core/math.h"

namespace platform
{
class GameObject;
class VirtualCamera;
} // namespace platform

namespace game
{

// What the world's zones do to the character when they take it out of the joystick's hands: a walk through a
// door, a jetpack jump.

/// True when `object` is the player character (tagged "Player").
bool IsPlayer(const platform::GameObject& object);

/// Turns the character model (the player animator's model, else the player itself) to face `point` over
/// `seconds`, on every axis.
void TurnModelTowards(platform::GameObject& player, const platform::Vec3& point, float seconds);

/// The door walk's start: the camera stops following, the character runs with movement no longer driving the
/// animator, and the character controller leaves the world (no more contacts). A null camera is skipped.
void StartDoorWalk(platform::GameObject& player, platform::VirtualCamera* camera);

} // namespace game
