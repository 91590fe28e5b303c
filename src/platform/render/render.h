#pragma once

#include "platform/render/draw_list.h"

#include <memory>
#include <string>

namespace platform
{

class World;

/// Counts of the last frame drawn.
struct FrameStats
{
    /// GL draw calls of the whole frame: scene, lines, particles and overlay.
    int drawCalls = 0;
    /// Mesh instances drawn (after culling).
    int instances = 0;
    /// Mesh instances dropped as outside the view.
    int culled = 0;
};

/// Draws worlds with OpenGL 3.3 core into the current context (the Window's). A frame is the 3D scene seen
/// through the main camera (opaque meshes instanced by mesh, transparent ones far to near, lines, particles), then
/// a screen-space overlay such as the UI's draw list. The same world state gives the same pixels on every run.
///
///     std::string error;
///     auto window = Window::Open({.headless = true}, error);
///     Renderer renderer;
///     renderer.Init(error);
///     // each frame, after world.Step:
///     renderer.Render(world, &UiSystem::Of(world)->GetDrawList());
///     renderer.SavePng("shot.png", error);   // optional, before Present
///     window->Present();
class Renderer
{
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Makes the shaders, meshes and buffers in the current GL context; call once after opening the window.
    /// False, with `error` set, when the context cannot run them. The renderer must be destroyed before the
    /// context.
    bool Init(std::string& error);
    /// Draws one frame of `world` into the back buffer at the drawable's size, with `overlay` (pixels, origin
    /// bottom-left) on top when given. A world without a camera shows the clear colour and the overlay.
    const FrameStats& Render(World& world, const DrawList* overlay = nullptr);
    /// Copies the back buffer into `out` as RGBA8, first row at the top. Call after Render, before Present.
    void ReadPixels(CpuImage& out) const;
    /// Writes the back buffer to a PNG file (see ReadPixels for when). False, with `error` set, on failure.
    bool SavePng(const std::string& path, std::string& error) const;
    /// Counts of the last Render.
    const FrameStats& LastFrame() const { return _stats; }

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    FrameStats _stats;
};

/// Writes an RGBA8 image (first row at the top) to a PNG file; false when it cannot be written.
bool WritePng(const std::string& path, const CpuImage& image);

/// Registers the rendering and camera components with the Registry so scene files can name them: MeshRenderer,
/// BlendShapeRenderer, LineRenderer, Light, Camera, VirtualCamera, and their enumerations and structs.
void RegisterRenderComponents();

} // namespace platform
