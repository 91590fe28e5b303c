/*
 * Gives a conveyor strip its look and passes its push on to the runner. The first enable finds a
 * child renderer, sets its material and keeps a handle; each frame then shifts that material's
 * offset. The runner's own trigger code calls PlayerInteract, which writes the strip's state and
 * factor into the controller, where they shape its velocity.
 */
#include "runner/platforms.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"
#include "runner/player_controller.h"

#include <algorithm>
#include <cmath>

namespace game
{

void Platforms::OnEnabled()
{
    if (_firstEnableDone)
    {
        return;
    }
    _firstEnableDone = true;
    platform::MeshRenderer* renderer = nullptr;
    for (platform::GameObject* child : Object().Children())
    {
        renderer = child->GetComponentInChildren<platform::MeshRenderer>(true);
        if (renderer)
        {
            break;
        }
    }
    if (!renderer)
    {
        return;
    }
    _renderer = renderer->Self<platform::MeshRenderer>();
    const platform::Vec3 size = Xform().LossyScale();
    platform::Material material;
    switch (PlatformType)
    {
    case PlatformTypes::backward:
        material = BfMaterial;
        // The tiling follows the strip's length, so a longer strip repeats the pattern instead of
        // stretching it. A z scale of 6 gives 6 here and -6 for forward, which mirrors the
        // pattern.
        material.tiling = platform::Vec2(1, size.z);
        break;
    case PlatformTypes::forward:
        material = BfMaterial;
        material.tiling = platform::Vec2(1, -size.z);
        break;
    case PlatformTypes::left:
        material = LRMaterial;
        material.tiling = platform::Vec2(size.x, 1);
        break;
    case PlatformTypes::right:
        material = LRMaterial;
        material.tiling = platform::Vec2(-size.x, 1);
        break;
    }
    material.offset = platform::Vec2(0);
    renderer->SetMaterial(0, material);
}

void Platforms::OnFrame()
{
    platform::MeshRenderer* renderer = _renderer.Get();
    platform::Material* material = renderer ? renderer->GetMaterial(0) : nullptr;
    if (!material)
    {
        return;
    }
    // Capping the frame time at one second limits the jump after a long stall.
    const float step = speedFactor * std::clamp(GetWorld().Clock().deltaTime, 0.0f, 1.0f);
    // One pattern period looks the same as the next: keeping the offset inside it keeps the scroll exact however
    // long the strip has run.
    float& along = (PlatformType == PlatformTypes::backward || PlatformType == PlatformTypes::forward)
                       ? material->offset.y
                       : material->offset.x;
    along -= step;
    // Wraps into one period, also below zero: 0.1 less a step of 0.3 is -0.2, whose floor is -1,
    // giving 0.8.
    along -= std::floor(along);
}

void Platforms::PlayerInteract(PlayerController& player)
{
    // PlatformStates has none at 0, so each strip type sits one higher there: left is 2 as a type
    // and 3 as a state. Both enums must keep the same order.
    player.platformState = static_cast<PlatformStates>(static_cast<int>(PlatformType) + 1);
    player.currentPlatformFactor = speedFactor;
}

} // namespace game
