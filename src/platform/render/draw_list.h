#pragma once

#include "platform/core/math.h"

#include <cstdint>
#include <vector>

namespace platform
{

/// A CPU-side RGBA8 image the UI owns (glyph atlas, icon atlas). The renderer uploads it again whenever
/// `version` changes; the image must outlive the frames that draw it.
struct CpuImage
{
    int width = 0;
    int height = 0;
    /// Row-major RGBA8, first row at the top.
    std::vector<uint8_t> rgba;
    uint32_t version = 1;
};

/// One screen-space vertex: pixels with the origin at the bottom-left of the window.
struct DrawVertex
{
    Vec2 position;
    Vec2 uv;
    Color color;
};

/// A run of triangles drawn with one image (null: plain colour).
struct DrawCommand
{
    const CpuImage* image = nullptr;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

/// Screen-space triangles in back-to-front order, rebuilt each frame by the UI and drawn by the renderer over the
/// 3D scene. Cleared, never shrunk, so that a steady frame allocates nothing.
struct DrawList
{
    std::vector<DrawVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawCommand> commands;

    void Clear()
    {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

} // namespace platform
