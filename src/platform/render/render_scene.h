#pragma once

#include "platform/core/handle.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"

#include <vector>

namespace platform
{

/// What there is to draw in a world: the enabled renderers, lights and cameras on active objects, kept up to date
/// by their enable and disable hooks, and the camera work done after each frame's logic. It needs no GL, so
/// headless runs and tests move cameras exactly as a windowed run does.
class RenderScene final : public Service
{
public:
    /// The render scene of `world`, made on first use.
    static RenderScene& Of(World& world);

    // The lists keep the order the components were enabled in (a removal moves the last one into the hole).
    // Resolve each handle: it names a live component, but resolving is what keeps a stale one harmless.

    /// The enabled mesh renderers on active objects; valid until the next enable or disable hook.
    const std::vector<Handle<MeshRenderer>>& MeshRenderers() const { return _meshes; }
    /// The enabled line renderers on active objects.
    const std::vector<Handle<LineRenderer>>& LineRenderers() const { return _lines; }
    /// The enabled lights on active objects.
    const std::vector<Handle<Light>>& Lights() const { return _lights; }
    /// The enabled cameras on active objects; the first is the main camera.
    const std::vector<Handle<Camera>>& Cameras() const { return _cameras; }
    /// The enabled virtual cameras on active objects, the candidates for the live view.
    const std::vector<Handle<VirtualCamera>>& VirtualCameras() const { return _virtualCameras; }

    /// The first enabled camera, or null.
    Camera* MainCamera() const;

    /// Moves the virtual cameras after their targets and the main camera after the live one.
    void OnLateFrame(float dt) override;

private:
    friend class MeshRenderer;
    friend class LineRenderer;
    friend class Light;
    friend class Camera;
    friend class VirtualCamera;

    template <class T> static void Add(std::vector<Handle<T>>& list, T& item);
    template <class T> static void Remove(std::vector<Handle<T>>& list, T& item);

    std::vector<Handle<MeshRenderer>> _meshes;
    std::vector<Handle<LineRenderer>> _lines;
    std::vector<Handle<Light>> _lights;
    std::vector<Handle<Camera>> _cameras;
    std::vector<Handle<VirtualCamera>> _virtualCameras;
};

} // namespace platform
