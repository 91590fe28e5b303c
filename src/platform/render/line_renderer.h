#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"

#include <vector>

namespace platform
{

/// A flat ribbon through `positions` that always faces the camera (beams). Unlit; enabled on an active object
/// means visible.
class LineRenderer : public Component
{
public:
    /// Points in world space, or in the object's space when `useWorldSpace` is false.
    std::vector<Vec3> positions{Vec3(0), Vec3(0, 0, 1)};
    /// Ribbon width in world units.
    float width = 0.1f;
    Color color{1, 1, 1, 1};
    bool useWorldSpace = true;

    /// Sets point `index`; ignored when out of range (the list keeps its size, so a steady beam allocates nothing).
    void SetPosition(int index, const Vec3& position);
    /// Point `index`, or the origin when out of range.
    Vec3 GetPosition(int index) const;
    /// Number of points.
    int PositionCount() const { return static_cast<int>(positions.size()); }
    /// Resizes the point list (new points at the origin).
    void SetPositionCount(int count);

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class RenderScene;
    RenderSlot _slot;
};

} // namespace platform
