#include "platform/render/meshes.h"

#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{

constexpr float kPi = 3.14159265358979f;

class Builder
{
public:
    Builder(MeshGeometry& g, int segmentCount) : segments(segmentCount), _g(g) {}

    uint16_t Vertex(Vec3 p, Vec3 n, Vec2 uv)
    {
        _g.vertices.push_back({p, n, uv});
        return static_cast<uint16_t>(_g.vertices.size() - 1);
    }
    /// Adds triangle (a, b, c), flipping it when needed so that it faces along `outward`.
    void Triangle(uint16_t a, uint16_t b, uint16_t c, Vec3 outward)
    {
        const Vec3& pa = _g.vertices[a].position;
        const Vec3 n = glm::cross(_g.vertices[b].position - pa, _g.vertices[c].position - pa);
        if (glm::dot(n, outward) < 0)
        {
            std::swap(b, c);
        }
        _g.indices.insert(_g.indices.end(), {a, b, c});
    }
    /// Quad a-b-c-d (in order around its edge) facing along `outward`.
    void Quad(uint16_t a, uint16_t b, uint16_t c, uint16_t d, Vec3 outward)
    {
        Triangle(a, b, c, outward);
        Triangle(a, c, d, outward);
    }

    /// Steps around the Y axis of round meshes.
    const int segments;

private:
    MeshGeometry& _g;
};

void Cube(Builder& b)
{
    // Per face: normal, then the U and V axes. The top face's V runs along -Z so that textures scrolled by
    // conveyors and ground pieces read the same way as the scene data expects.
    struct Face
    {
        Vec3 n, u, v;
    };
    static constexpr Face kFaces[] = {
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Face& f : kFaces)
    {
        uint16_t idx[4];
        const Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i)
        {
            const Vec2 c = corners[i];
            const Vec3 p = f.n * 0.5f + f.u * (c.x - 0.5f) + f.v * (c.y - 0.5f);
            idx[i] = b.Vertex(p, f.n, c);
        }
        b.Quad(idx[0], idx[1], idx[2], idx[3], f.n);
    }
}

void Plane(Builder& b)
{
    const Vec3 n{0, 1, 0};
    const uint16_t a = b.Vertex({-0.5f, 0, 0.5f}, n, {0, 0});
    const uint16_t c = b.Vertex({0.5f, 0, 0.5f}, n, {1, 0});
    const uint16_t d = b.Vertex({0.5f, 0, -0.5f}, n, {1, 1});
    const uint16_t e = b.Vertex({-0.5f, 0, -0.5f}, n, {0, 1});
    b.Quad(a, c, d, e, n);
}

/// One ring of a surface of revolution about Y: its radius and height, the normal in the profile plane
/// (outward, up) and the texture V of the ring.
struct Ring
{
    float radius;
    float y;
    Vec2 normal;
    float v;
};

/// Joins consecutive rings, bottom to top, into a closed band; U runs once around.
void Revolve(Builder& b, const std::vector<Ring>& rings)
{
    std::vector<uint16_t> prev, cur;
    const int segments = b.segments;
    const float steps = static_cast<float>(segments);
    for (size_t r = 0; r < rings.size(); ++r)
    {
        cur.clear();
        for (int s = 0; s <= segments; ++s)
        {
            const float a = 2 * kPi * static_cast<float>(s) / steps;
            const Vec3 dir{std::sin(a), 0, std::cos(a)};
            const Ring& ring = rings[r];
            const Vec3 p = dir * ring.radius + Vec3(0, ring.y, 0);
            const Vec3 n = glm::normalize(dir * ring.normal.x + Vec3(0, ring.normal.y, 0));
            cur.push_back(b.Vertex(p, n, {static_cast<float>(s) / steps, ring.v}));
        }
        if (r > 0)
        {
            for (int s = 0; s < segments; ++s)
            {
                const size_t i = static_cast<size_t>(s);
                const float a = 2 * kPi * (static_cast<float>(s) + 0.5f) / steps;
                const Vec2 pn = rings[r].normal + rings[r - 1].normal;
                const Vec3 outward = Vec3(std::sin(a), 0, std::cos(a)) * pn.x + Vec3(0, pn.y, 0);
                // Degenerate triangles at a pole are skipped.
                if (rings[r - 1].radius > 1e-6f)
                {
                    b.Triangle(prev[i], prev[i + 1], cur[i + 1], outward);
                }
                if (rings[r].radius > 1e-6f)
                {
                    b.Triangle(prev[i], cur[i + 1], cur[i], outward);
                }
            }
        }
        prev.swap(cur);
    }
}

void Cap(Builder& b, float y, float radius, float normalY)
{
    const Vec3 n{0, normalY, 0};
    const uint16_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
    std::vector<uint16_t> rim;
    for (int s = 0; s <= b.segments; ++s)
    {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(b.segments);
        rim.push_back(b.Vertex({std::sin(a) * radius, y, std::cos(a) * radius}, n,
                               {0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)}));
    }
    for (int s = 0; s < b.segments; ++s)
    {
        b.Triangle(centre, rim[static_cast<size_t>(s)], rim[static_cast<size_t>(s) + 1], n);
    }
}

std::vector<Ring> SphereRings(float radius, float yCentre, float fromLat, float toLat, int steps, float v0, float v1)
{
    std::vector<Ring> rings;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const float lat = fromLat + (toLat - fromLat) * t;
        rings.push_back({radius * std::cos(lat),
                         yCentre + radius * std::sin(lat),
                         {std::cos(lat), std::sin(lat)},
                         v0 + (v1 - v0) * t});
    }
    return rings;
}

} // namespace

MeshGeometry BuildMesh(MeshKind kind, MeshDetail detail)
{
    MeshGeometry g;
    const bool high = detail == MeshDetail::High;
    // Rings per half sphere; segments around.
    const int rings = high ? 5 : 3;
    // Segment counts divisible by four put vertices on both axes, so every detail has the same extent.
    Builder b(g, high ? 20 : 12);
    switch (kind)
    {
    case MeshKind::None:
    case MeshKind::Count:
        break;
    case MeshKind::Cube:
        Cube(b);
        break;
    case MeshKind::Plane:
        Plane(b);
        break;
    case MeshKind::Sphere:
        Revolve(b, SphereRings(0.5f, 0, -kPi / 2, kPi / 2, 2 * rings, 0, 1));
        break;
    case MeshKind::Capsule:
    {
        // V runs along the whole height: the lower cap covers 0..0.25, the side 0.25..0.75, the upper cap the rest.
        std::vector<Ring> profile = SphereRings(0.5f, -0.5f, -kPi / 2, 0, rings, 0, 0.25f);
        const std::vector<Ring> top = SphereRings(0.5f, 0.5f, 0, kPi / 2, rings, 0.75f, 1);
        profile.insert(profile.end(), top.begin(), top.end());
        Revolve(b, profile);
        break;
    }
    case MeshKind::Cylinder:
        Revolve(b, {{0.5f, -1, {1, 0}, 0}, {0.5f, 1, {1, 0}, 1}});
        Cap(b, 1, 0.5f, 1);
        Cap(b, -1, 0.5f, -1);
        break;
    case MeshKind::Cone:
    {
        // The side's normal leans up by the slope: rise 0.5 over height 1.
        const Vec2 n = glm::normalize(Vec2(1, 0.5f));
        Revolve(b, {{0.5f, -0.5f, n, 0}, {0, 0.5f, n, 1}});
        Cap(b, -0.5f, 0.5f, -1);
        break;
    }
    }
    for (const MeshVertex& v : g.vertices)
    {
        g.radius = std::max(g.radius, glm::length(v.position));
    }
    return g;
}

} // namespace platform
