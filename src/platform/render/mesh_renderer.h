#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

/// The built-in meshes, centred on the origin: Cube 1 × 1 × 1; Sphere diameter 1; Capsule diameter 1 and height 2
/// along Y; Cylinder diameter 1 and height 2 along Y; Plane 1 × 1 in XZ facing +Y (one-sided); Cone with a base of
/// diameter 1 at y = −0.5 and its tip at y = +0.5. None draws nothing (a renderer made only of parts).
enum class MeshKind
{
    None,
    Cube,
    Sphere,
    Capsule,
    Cylinder,
    Plane,
    Cone,
    Count
};

/// Procedural patterns, computed from the mesh's texture coordinates after tiling and offset. One pattern period:
/// Checker 8 × 8 cells; Stripes two bands across V; Arrows one chevron pointing to +V; Dots a 2 × 2 grid of discs.
enum class TextureKind
{
    None,
    Checker,
    Stripes,
    Arrows,
    Dots
};

/// A surface: flat colour (alpha below 1 draws it as transparent, sorted back to front), an optional pattern and
/// how much it glows. A plain value: renderers own their copies, so changing one renderer's colour touches no other.
struct Material
{
    using SceneStruct = void;

    Color color{1, 1, 1, 1};
    TextureKind texture = TextureKind::None;
    /// Colour of the pattern's marks, laid over `color` by its alpha (0.25 black: marks a quarter darker).
    Color patternColor{0, 0, 0, 0.25f};
    /// Pattern periods across U and V; negative values mirror.
    Vec2 tiling{1, 1};
    /// Shift of the pattern in periods (conveyors scroll it).
    Vec2 offset{0, 0};
    /// 0 lit by the scene's lights, 1 shows `color` as is (glows, beams).
    float emission = 0;
};

/// One extra primitive of a composite model, placed in the renderer's object space and painted with material
/// slot `material`.
struct MeshPart
{
    using SceneStruct = void;

    MeshKind mesh = MeshKind::Cube;
    Vec3 position{0};
    /// Euler degrees, as transforms take them.
    Vec3 rotation{0};
    Vec3 scale{1};
    int material = 0;
};

/// Keeps a component's place in the render scene's lists; copies start outside every list.
struct RenderSlot
{
    int32_t index = -1;
    RenderSlot() = default;
    RenderSlot(const RenderSlot&) {}
    RenderSlot& operator=(const RenderSlot&) { return *this; }
};

/// Draws a built-in mesh at its object's pose with material slot 0, plus any parts with their own slots. Enabled
/// on an active object means visible. Repeated meshes are drawn instanced, so hundreds cost a few draw calls.
class MeshRenderer : public Component
{
public:
    MeshKind mesh = MeshKind::Cube;
    std::vector<Material> materials{Material{}};
    std::vector<MeshPart> parts;

    /// Material slot `slot`, or null when the renderer has no such slot. Valid until `materials` is resized.
    Material* GetMaterial(int slot);
    /// Sets slot `slot`, growing the list with white materials when needed (negative slots are ignored).
    void SetMaterial(int slot, const Material& material);

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class RenderScene;
    RenderSlot _slot;
};

/// A mesh renderer with one blend shape: weight 0..100 moves and turns a named child part from its pose in the
/// scene (weight 0) to that pose offset by `openPosition` and turned by `openRotation` (weight 100). Chests open
/// their lids with it.
class BlendShapeRenderer : public MeshRenderer
{
public:
    /// The moving part, a child object (path relative to this object, "Lid").
    std::string part;
    /// Local position offset of the part at weight 100.
    Vec3 openPosition{0};
    /// Local rotation of the part at weight 100, Euler degrees applied after its rest rotation.
    Vec3 openRotation{0};

    /// Sets blend shape `index` (only 0 exists; others are ignored) to `weight`, clamped to 0..100, and poses the
    /// part at once.
    void SetBlendShapeWeight(int index, float weight);
    /// The weight of blend shape `index` (0 for any index but 0).
    float GetBlendShapeWeight(int index) const;

    void OnCreated() override;

private:
    void Pose();

    float _weight = 0;
    ObjectRef _part;
    Vec3 _restPosition{0};
    Quat _restRotation{1, 0, 0, 0};
};

} // namespace platform
