#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"

namespace platform
{

enum class LightType
{
    /// Sunlight along the object's forward axis; the first enabled one lights the scene.
    Directional,
    /// Light from the object's position fading to nothing at `range` (thrusters); the first four count.
    Point
};

/// A light; enabled on an active object means on. A scene without a directional light gets a soft default sun.
class Light : public Component
{
public:
    LightType kind = LightType::Point;
    Color color{1, 1, 1, 1};
    float intensity = 1;
    /// Point lights: world units to where the light has faded out.
    float range = 10;
    /// Directional lights: the light that reaches every surface, whatever it faces.
    Color ambient{0.38f, 0.38f, 0.42f, 1};

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class RenderScene;
    RenderSlot _slot;
};

} // namespace platform
