#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/mesh_renderer.h"

#include <cstdint>

namespace game
{

class PlayerController;

/// The way a conveyor strip pushes.
enum class PlatformTypes : int32_t
{
    backward = 0,
    forward = 1,
    left = 2,
    right = 3,
};

/// A conveyor strip: a trigger tagged "Platform" that slows, speeds or pushes sideways the runner standing on it,
/// with a child renderer whose pattern scrolls the way the strip pushes.
class Platforms : public platform::Component
{
public:
    // Designer fields.
    PlatformTypes PlatformType = PlatformTypes::forward;
    /// Strength of the conveyor and speed of its pattern's scroll.
    float speedFactor = 1;
    /// The look of backward and forward strips.
    platform::Material BfMaterial;
    /// The look of left and right strips.
    platform::Material LRMaterial;

    /// The first time: picks the material and tiles it to the strip's world size on the child renderer.
    void OnEnabled() override;
    /// Scrolls the pattern by speedFactor per second.
    void OnFrame() override;

    /// Puts the runner on this conveyor: its state of the same name and this strip's factor.
    void PlayerInteract(PlayerController& player);

    /// The renderer whose pattern scrolls (a child's), or null.
    platform::MeshRenderer* Renderer() const { return _renderer.Get(); }

private:
    platform::Handle<platform::MeshRenderer> _renderer;
    bool _firstEnableDone = false;
};

} // namespace game
