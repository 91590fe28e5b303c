#pragma once

// The renderer's private state, shared by its source files. GL names are plain integers here so that no GL
// header leaks out of the .cpp files.

#include "platform/render/draw_list.h"
#include "platform/render/internal/batch.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform
{

class Camera;
class RenderScene;
class World;

namespace render_detail
{

/// True when the current context has every call the renderer makes; else false with `error` saying why.
bool ContextSupported(std::string& error);
/// Sets the depth buffer's clear value (0..1) through whichever call the context has.
void ClearDepth(float depth);
/// Compiles and links a program from sources without their #version line (each gets the context's version line:
/// GLSL 3.30 core, or GLSL ES 3.00 with high precision on the web; the fragment shader then `fragmentPrefix`, e.g.
/// defines); 0 with `error` set when GLSL rejects it.
uint32_t BuildProgram(const char* vertex, const char* fragment, std::string& error, const char* fragmentPrefix = "");
/// Uploads `bytes` into a stream buffer bound to `target`, growing its storage (never shrinking) when needed.
void StreamUpload(uint32_t target, uint32_t buffer, size_t& capacity, const void* data, size_t bytes);

extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kLineVertex;
extern const char* const kLineFragment;
extern const char* const kParticleVertex;
extern const char* const kParticleFragment;
extern const char* const kOverlayVertex;
extern const char* const kOverlayFragment;

struct MeshProgram
{
    uint32_t program = 0;
    int uViewProj = -1, uSunDir = -1, uSunColor = -1, uAmbient = -1, uPointCount = -1, uPointPos = -1, uPointColor = -1;
};

struct GpuMesh
{
    uint32_t vao = 0;
    uint32_t vbo = 0;
    uint32_t ibo = 0;
    int indexCount = 0;
};

struct LineVertex
{
    Vec3 position;
    Color color;
};

// The particle shader reads position and size as one vec4, then the colour.
static_assert(offsetof(ParticleVertex, size) == offsetof(ParticleVertex, position) + sizeof(Vec3) &&
              offsetof(ParticleVertex, color) == offsetof(ParticleVertex, position) + sizeof(Vec4));

struct CachedImage
{
    const CpuImage* image = nullptr;
    uint32_t texture = 0;
    uint32_t version = 0;
    int width = 0;
    int height = 0;
    long lastUsed = 0;
};

} // namespace render_detail

struct Renderer::Impl
{
    bool ready = false;
    int width = 0;
    int height = 0;
    long frame = 0;
    int drawCalls = 0;

    /// By the number of point lights, 0 to kMaxPointLights.
    std::array<render_detail::MeshProgram, 5> meshPrograms;
    /// By mesh kind, then detail.
    std::array<render_detail::GpuMesh, static_cast<size_t>(MeshKind::Count) * 2> meshes;
    uint32_t instanceVbo = 0;
    size_t instanceCapacity = 0;
    SceneBatcher batcher;

    uint32_t lineProgram = 0;
    int uLineViewProj = -1;
    uint32_t lineVao = 0, lineVbo = 0;
    size_t lineCapacity = 0;
    std::vector<render_detail::LineVertex> lineVertices;

    uint32_t particleProgram = 0;
    int uParticleViewProj = -1, uCameraRight = -1, uCameraUp = -1;
    uint32_t particleVao = 0, particleCornerVbo = 0, particleVbo = 0;
    size_t particleCapacity = 0;
    std::vector<ParticleVertex> particles;

    uint32_t overlayProgram = 0;
    int uScreen = -1;
    uint32_t overlayVao = 0, overlayVbo = 0, overlayIbo = 0;
    size_t overlayVboCapacity = 0, overlayIboCapacity = 0;
    uint32_t whiteTexture = 0;
    std::vector<render_detail::CachedImage> images;

    bool InitScene(std::string& error);
    bool InitEffects(std::string& error);
    bool InitOverlay(std::string& error);
    void Release();

    void DrawScene(const World& world, const RenderScene& scene, const Camera& camera);
    /// Beams and particles, after the transparent meshes; depth-tested, not depth-written.
    void DrawEffects(const World& world, const RenderScene& scene, const Mat4& viewProj, const Vec3& eye,
                     const Quat& cameraRotation);
    void DrawOverlay(const DrawList& list);
};

} // namespace platform
