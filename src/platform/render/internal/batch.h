#pragma once

#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/meshes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace platform
{

class RenderScene;

/// Per-instance data as the mesh shader reads it: the model matrix by columns, the material, the pattern's
/// tiling (xy) and offset (zw), and (pattern kind, emission, 0, 0).
struct InstanceData
{
    Vec4 model[4];
    Color color;
    Color pattern;
    Vec4 tilingOffset;
    Vec4 params;
};

/// A run of instances of one mesh, drawn with one instanced call.
struct DrawBatch
{
    MeshKind mesh = MeshKind::None;
    MeshDetail detail = MeshDetail::High;
    /// The model matrices turn the mesh inside out (an odd number of negative scales): front faces wind the
    /// other way.
    bool mirrored = false;
    uint32_t first = 0;
    uint32_t count = 0;
};

/// Turns the render scene's mesh renderers into instance data grouped for instanced drawing: every opaque
/// instance of a mesh in one batch (the material travels with the instance), then the transparent ones sorted
/// far to near and grouped into runs of the same mesh. Instances outside the view frustum are dropped, and round
/// meshes smaller on screen than `kLowDetailPixels` use their low-detail geometry. No GL; its buffers are cleared
/// and never shrunk, so a steady frame allocates nothing.
class SceneBatcher
{
public:
    /// On-screen diameter in pixels under which a round mesh is drawn with low detail.
    static constexpr float kLowDetailPixels = 40;

    /// Rebuilds the batches for a camera at `eye` with `viewProjection` (clip = viewProjection × world).
    /// `pixelsPerUnit` is how many pixels tall one world unit looks at distance 1 (0: always high detail).
    void Build(const RenderScene& scene, const Mat4& viewProjection, const Vec3& eye, float pixelsPerUnit = 0);

    /// Opaque instances first, then transparent ones, as batches index them.
    const std::vector<InstanceData>& Instances() const { return _instances; }
    /// One batch per mesh, detail and mirroring among the opaque instances.
    const std::vector<DrawBatch>& Opaque() const { return _opaque; }
    /// Runs of the transparent instances, far to near.
    const std::vector<DrawBatch>& Transparent() const { return _transparent; }
    /// Instances dropped by frustum culling in the last Build.
    int Culled() const { return _culled; }

private:
    struct Sorted
    {
        float distance;
        uint32_t order;
        MeshKind mesh;
        MeshDetail detail;
        bool mirrored;
        InstanceData data;
    };
    void Add(MeshKind mesh, const Mat4& model, const Material& material);

    std::array<Vec4, 6> _planes{};
    std::array<float, static_cast<size_t>(MeshKind::Count)> _radius{};
    bool _radiusReady = false;
    Vec3 _eye{0};
    /// Opaque instances by mesh, detail and mirroring.
    static constexpr size_t kBuckets = static_cast<size_t>(MeshKind::Count) * 4;
    std::array<std::vector<InstanceData>, kBuckets> _buckets;
    float _pixelsPerUnit = 0;
    std::vector<Sorted> _sorted;
    std::vector<InstanceData> _instances;
    std::vector<DrawBatch> _opaque;
    std::vector<DrawBatch> _transparent;
    int _culled = 0;
};

} // namespace platform
