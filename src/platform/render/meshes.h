#pragma once

#include "platform/core/math.h"
#include "platform/render/mesh_renderer.h"

#include <cstdint>
#include <vector>

namespace platform
{

struct MeshVertex
{
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

/// Triangles of a built-in mesh. Each triangle (a, b, c) has cross(b − a, c − a) along its outward normal, so in
/// the left-handed view its front faces wind clockwise on screen.
struct MeshGeometry
{
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    /// Radius of a sphere about the origin holding every vertex (for culling).
    float radius = 0;
};

/// How finely round meshes are cut: Low for objects small on screen, where the software rasteriser's cost per
/// vertex matters more than a smooth outline. Cubes and planes are the same at both.
enum class MeshDetail
{
    High,
    Low,
    Count
};

/// Builds the geometry of `kind` (empty for None). Pure: the same arguments always give the same vertices.
MeshGeometry BuildMesh(MeshKind kind, MeshDetail detail = MeshDetail::High);

} // namespace platform
