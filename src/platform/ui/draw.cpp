/*
 * Collects triangles into a draw list, turning local points into pixels on the way. Begin comes
 * first, because it sets the list and resets the map to identity; SetAffine or SetProjected then
 * chooses the map for the shapes that follow. Quad and Triangle append vertices, then indices, and
 * finally let AddIndices account for them in a draw command.
 */
#include "platform/ui/draw.h"

#include <cmath>

namespace platform
{

void UiMesh::Begin(DrawList& list, const CpuImage* image)
{
    _list = &list;
    _image = image;
    _map = UiMatrix(1.0f);
    _project = nullptr;
}

void UiMesh::SetAffine(const UiMatrix& toPixels)
{
    _map = toPixels;
    _project = nullptr;
}

void UiMesh::SetProjected(const UiMatrix& toCanvas, const Mat4& canvasToWorld, const WorldToScreenFn* project)
{
    _map = toCanvas;
    _world = canvasToWorld;
    // Only the pointer is kept, and Map and Visible call through it later, so the function must
    // live until the map is replaced or Begin runs again.
    _project = project;
}

Vec2 UiMesh::Map(Vec2 local) const
{
    const Vec2 c = UiApply(_map, local);
    if (!_project)
    {
        return c;
    }
    const Vec3 w = Vec3(_world * Vec4(c, 0, 1));
    return Vec2((*_project)(w));
}

// Measures by mapping a step of one unit along each axis: scales of 2 and 4 give 3. Under a
// projection the result depends on where it is measured.
float UiMesh::PixelsPerUnit(Vec2 local) const
{
    const Vec2 o = Map(local);
    const float dx = glm::length(Map(local + Vec2(1, 0)) - o);
    const float dy = glm::length(Map(local + Vec2(0, 1)) - o);
    return 0.5f * (dx + dy);
}

bool UiMesh::Visible(const UiBox& box) const
{
    if (!_project)
    {
        return true;
    }
    const Vec2 corners[4] = {box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}};
    for (const Vec2& c : corners)
    {
        const Vec3 w = Vec3(_world * Vec4(UiApply(_map, c), 0, 1));
        // A corner behind the eye would fold the quad across the screen: drop the graphic instead.
        if ((*_project)(w).z <= 1e-3f)
        {
            return false;
        }
    }
    return true;
}

uint32_t UiMesh::Vertex(Vec2 local, Vec2 uv, const Color& color)
{
    const auto index = static_cast<uint32_t>(_list->vertices.size());
    _list->vertices.push_back(DrawVertex{Map(local), uv, color});
    return index;
}

// Expects the `count` new indices to be in the list already. The last command grows only if it has
// the same image and ends where they start: one covering 0 to 6 takes six more when the list holds
// 12. Otherwise a new command starts at zero and is raised below.
void UiMesh::AddIndices(uint32_t count)
{
    auto& cmds = _list->commands;
    if (cmds.empty() || cmds.back().image != _image ||
        cmds.back().firstIndex + cmds.back().indexCount != _list->indices.size() - count)
    {
        cmds.push_back(DrawCommand{_image, static_cast<uint32_t>(_list->indices.size() - count), 0});
    }
    cmds.back().indexCount += count;
}

void UiMesh::Quad(const UiBox& box, const UiUv& uv, const Color& color)
{
    if (box.max.x <= box.min.x || box.max.y <= box.min.y)
    {
        return;
    }
    const uint32_t a = Vertex(box.min, uv.atMin, color);
    const uint32_t b = Vertex({box.max.x, box.min.y}, {uv.atMax.x, uv.atMin.y}, color);
    const uint32_t c = Vertex(box.max, uv.atMax, color);
    const uint32_t d = Vertex({box.min.x, box.max.y}, {uv.atMin.x, uv.atMax.y}, color);
    auto& idx = _list->indices;
    idx.insert(idx.end(), {a, b, c, a, c, d});
    AddIndices(6);
}

void UiMesh::Triangle(Vec2 a, Vec2 b, Vec2 c, Vec2 uvA, Vec2 uvB, Vec2 uvC, const Color& color)
{
    const uint32_t ia = Vertex(a, uvA, color);
    const uint32_t ib = Vertex(b, uvB, color);
    const uint32_t ic = Vertex(c, uvC, color);
    auto& idx = _list->indices;
    idx.insert(idx.end(), {ia, ib, ic});
    AddIndices(3);
}

} // namespace platform
