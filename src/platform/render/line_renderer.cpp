/*
 * Bounds-checked access to a ribbon's points, so a stray index cannot touch memory outside the
 * list.
 */
#include "platform/render/line_renderer.h"

#include <algorithm>

namespace platform
{

void LineRenderer::SetPosition(int index, const Vec3& position)
{
    if (index >= 0 && static_cast<size_t>(index) < positions.size())
    {
        positions[static_cast<size_t>(index)] = position;
    }
}

Vec3 LineRenderer::GetPosition(int index) const
{
    if (index >= 0 && static_cast<size_t>(index) < positions.size())
    {
        return positions[static_cast<size_t>(index)];
    }
    return Vec3(0);
}

// A negative count becomes 0 first; cast directly to size_t it would ask for an enormous list.
void LineRenderer::SetPositionCount(int count) { positions.resize(static_cast<size_t>(std::max(count, 0))); }

} // namespace platform
