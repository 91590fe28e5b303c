/*
 * Turns a scene's mesh renderers into one flat instance array plus two lists of draw batches that
 * index ranges of it. Build resets the per-frame state, then passes each mesh and mesh part to
 * Add, which drops what is invisible or outside the frustum and files the rest by opacity. Opaque
 * instances go into buckets keyed by mesh, detail and mirroring, so their order is free;
 * transparent ones are sorted by distance. Add reads the planes, eye and mesh radii held in
 * members, so Build must set them before the scene loop.
 */
#include "platform/render/internal/batch.h"

#include "platform/core/object.h"
#include "platform/render/meshes.h"
#include "platform/render/render_scene.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace platform
{

namespace
{
const Material& DefaultMaterial()
{
    static const Material m;
    return m;
}

const Material& Slot(const MeshRenderer& r, int slot)
{
    if (r.materials.empty())
    {
        return DefaultMaterial();
    }
    // A part naming a slot the renderer lacks falls back to slot 0 rather than vanishing.
    if (slot < 0 || static_cast<size_t>(slot) >= r.materials.size())
    {
        slot = 0;
    }
    return r.materials[static_cast<size_t>(slot)];
}
} // namespace

void SceneBatcher::Build(const RenderScene& scene, const Mat4& viewProjection, const Vec3& eye, float pixelsPerUnit)
{
    // The radii depend only on the mesh kind, so they are measured once, on the first Build, and
    // kept.
    if (!_radiusReady)
    {
        for (size_t k = 0; k < _radius.size(); ++k)
        {
            _radius[k] = BuildMesh(static_cast<MeshKind>(k)).radius;
        }
        _radiusReady = true;
    }
    // Frustum planes from the combined matrix (rows added to or taken from the w row); a point is inside
    // when dot(plane, (p, 1)) >= 0 for all six.
    const Mat4 t = glm::transpose(viewProjection);
    // After the transpose, t[i] is row i of the matrix, since glm indexes by column.
    _planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (Vec4& p : _planes)
    {
        // Dividing by the normal's length makes the plane test yield a distance in world units,
        // which Add compares with a radius. The lower bound avoids a division by zero.
        p /= std::max(glm::length(Vec3(p)), 1e-12f);
    }
    _eye = eye;
    _pixelsPerUnit = pixelsPerUnit;
    _culled = 0;
    for (auto& b : _buckets)
    {
        b.clear();
    }
    _sorted.clear();

    for (const auto& h : scene.MeshRenderers())
    {
        const MeshRenderer* r = h.Get();
        if (!r)
        {
            continue;
        }
        const Mat4& world = r->Xform().LocalToWorld();
        if (r->mesh != MeshKind::None)
        {
            Add(r->mesh, world, Slot(*r, 0));
        }
        for (const MeshPart& part : r->parts)
        {
            if (part.mesh == MeshKind::None)
            {
                continue;
            }
            Mat4 local = glm::translate(Mat4(1), part.position) * glm::mat4_cast(EulerDegrees(part.rotation));
            local = glm::scale(local, part.scale);
            Add(part.mesh, world * local, Slot(*r, part.material));
        }
    }

    _instances.clear();
    _opaque.clear();
    _transparent.clear();
    for (size_t k = 0; k < _buckets.size(); ++k)
    {
        if (!_buckets[k].empty())
        {
            // Undoes the bucket index Add computes: k = 13 gives mesh 3, detail 0, mirrored. The
            // batch start is read before the bucket is appended.
            _opaque.push_back({static_cast<MeshKind>(k / 4), static_cast<MeshDetail>((k / 2) % 2), k % 2 == 1,
                               static_cast<uint32_t>(_instances.size()), static_cast<uint32_t>(_buckets[k].size())});
            _instances.insert(_instances.end(), _buckets[k].begin(), _buckets[k].end());
        }
    }
    // Far to near; equal distances keep the order renderers were met in, so frames are repeatable.
    std::sort(_sorted.begin(), _sorted.end(),
              [](const Sorted& a, const Sorted& b)
              { return a.distance != b.distance ? a.distance > b.distance : a.order < b.order; });
    for (const Sorted& s : _sorted)
    {
        const DrawBatch* last = _transparent.empty() ? nullptr : &_transparent.back();
        // Only neighbours in the sorted order may share a batch; merging across a different mesh
        // would break the far-to-near order.
        if (!last || last->mesh != s.mesh || last->detail != s.detail || last->mirrored != s.mirrored)
        {
            _transparent.push_back({s.mesh, s.detail, s.mirrored, static_cast<uint32_t>(_instances.size()), 0});
        }
        ++_transparent.back().count;
        _instances.push_back(s.data);
    }
}

void SceneBatcher::Add(MeshKind mesh, const Mat4& model, const Material& material)
{
    if (material.color.w <= 0.001f)
    {
        return;
    }
    const Vec3 centre(model[3]);
    // The longest matrix column is the largest axis scale, so a non-uniformly scaled mesh gets its
    // radius from its widest stretch.
    const float scale =
        std::sqrt(std::max({glm::dot(Vec3(model[0]), Vec3(model[0])), glm::dot(Vec3(model[1]), Vec3(model[1])),
                            glm::dot(Vec3(model[2]), Vec3(model[2]))}));
    const float radius = _radius[static_cast<size_t>(mesh)] * scale;
    for (const Vec4& p : _planes)
    {
        if (glm::dot(Vec3(p), centre) + p.w < -radius)
        {
            ++_culled;
            return;
        }
    }
    InstanceData d;
    for (int c = 0; c < 4; ++c)
    {
        d.model[c] = model[c];
    }
    d.color = material.color;
    d.pattern = material.patternColor;
    d.tilingOffset = Vec4(material.tiling, material.offset);
    d.params = Vec4(static_cast<float>(material.texture), std::clamp(material.emission, 0.0f, 1.0f), 0, 0);
    // A negative determinant means the transform flips triangle winding, so such instances need
    // batches of their own.
    const bool mirrored = glm::determinant(glm::mat3(model)) < 0;
    const Vec3 toEye = centre - _eye;
    const float distance2 = glm::dot(toEye, toEye);
    // Cubes and planes have one geometry: keeping them at High keeps their batches whole.
    MeshDetail detail = MeshDetail::High;
    if (mesh != MeshKind::Cube && mesh != MeshKind::Plane && _pixelsPerUnit > 0)
    {
        const float pixels = 2 * radius * _pixelsPerUnit;
        // Compares the projected diameter, pixels / distance, with the threshold; squaring both
        // sides saves a root and avoids dividing by zero at the eye.
        if (pixels * pixels < kLowDetailPixels * kLowDetailPixels * distance2)
        {
            detail = MeshDetail::Low;
        }
    }
    if (material.color.w < 0.999f)
    {
        // The list size before the push serves as the tie-breaking order.
        _sorted.push_back({distance2, static_cast<uint32_t>(_sorted.size()), mesh, detail, mirrored, d});
    }
    else
    {
        _buckets[static_cast<size_t>(mesh) * 4 + static_cast<size_t>(detail) * 2 + (mirrored ? 1 : 0)].push_back(d);
    }
}

} // namespace platform
