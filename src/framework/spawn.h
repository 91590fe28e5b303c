#pragma once

#include "platform/core/math.h"

namespace platform
{
class GameObject;
}

namespace game
{

// Loot and fly-in effects come out many at a time (a hard creature drops hundreds of DNA pickups in one hit), so
// they come from the object pool whenever the scene pools their template, and are made afresh otherwise.

/// A copy of `tpl` under `parent` (null: the scene root) at world `position` and `rotation`, active, its hooks run
/// after it is placed: from the object pool when the pool lists `tpl`, else a new copy. Null when `tpl` is null.
platform::GameObject* Spawn(const platform::GameObject* tpl, const platform::Vec3& position,
                            const platform::Quat& rotation, platform::GameObject* parent = nullptr);
/// The same, placed at `localPosition` under `parent`, turned as the template is turned in its own parent.
platform::GameObject* SpawnLocal(const platform::GameObject* tpl, platform::GameObject& parent,
                                 const platform::Vec3& localPosition);
/// Ends a copy made by Spawn: back to the pool when the pool lists its template, else destroyed at the end of the
/// frame. Once per copy.
void Despawn(platform::GameObject& copy);

} // namespace game
