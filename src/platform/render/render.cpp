/*
 * Draws a world with OpenGL and reads finished frames back as images. Init needs a current GL
 * context and prepares the shader programs and mesh buffers; until it succeeds, Render returns
 * empty statistics. Each Render clears the window, lets the batcher group what the main camera
 * sees, uploads the instances once, then draws opaque batches, transparent batches, effects and
 * finally the overlay. ReadPixels relies on the size stored by the last Render, and SavePng
 * combines it with WritePng.
 */
#include "platform/render/render.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/internal/gl.h"
#include "platform/render/internal/gl_api.h"
#include "platform/render/meshes.h"
#include "platform/render/particles.h"
#include "platform/render/render_scene.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <fmt/format.h>
#include <stb/stb_image_write.h>

namespace platform
{

using namespace render_detail;

namespace
{
// Thrusters are the game's point lights; more than four at once would cost more than they show.
constexpr int kMaxPointLights = 4;
// Locations 0 to 2 hold the per-vertex position, normal and uv, so instance data begins at 3.
constexpr GLuint kInstanceLocation = 3;
// The instance record is fed to the shader as consecutive Vec4 attributes, so its size must stay a
// multiple of Vec4 or its tail would not be sent.
constexpr GLuint kInstanceVec4s = sizeof(InstanceData) / sizeof(Vec4);

/// Points the per-instance attributes at instance `first` of the bound instance buffer (GL 3.3 has no base
/// instance, so each batch re-aims the pointers instead).
void AimInstances(uint32_t first)
{
    // With a buffer bound, GL reads the pointer argument as a byte offset: instance 10 starts at
    // ten records. The pointers are stored in the bound vertex array, so both it and the instance
    // buffer must be bound before the call.
    const size_t base = static_cast<size_t>(first) * sizeof(InstanceData);
    for (GLuint i = 0; i < kInstanceVec4s; ++i)
    {
        glVertexAttribPointer(kInstanceLocation + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<const void*>(base + i * sizeof(Vec4)));
    }
}
} // namespace

Renderer::Renderer() : _impl(std::make_unique<Impl>()) {}

// Destroy the renderer while its context is still current, as Release deletes GL objects only
// then.
Renderer::~Renderer() { _impl->Release(); }

bool Renderer::Init(std::string& error)
{
    if (_impl->ready)
    {
        return true;
    }
    if (!SDL_GL_GetCurrentContext())
    {
        error = "no GL context is current: open a window first";
        return false;
    }
    if (!ContextSupported(error))
    {
        return false;
    }
    // The first step to fail stops the chain, and Release then frees whatever the earlier steps
    // had made.
    if (!_impl->InitScene(error) || !_impl->InitEffects(error) || !_impl->InitOverlay(error))
    {
        _impl->Release();
        return false;
    }
    _impl->ready = true;
    return true;
}

bool Renderer::Impl::InitScene(std::string& error)
{
    // The index is the number of point lights: program 0 gets no define, program 3 gets "#define
    // POINT_LIGHTS 3". DrawScene indexes with its light count, so there must be an entry for each
    // count from 0 to kMaxPointLights.
    for (size_t v = 0; v < meshPrograms.size(); ++v)
    {
        MeshProgram& p = meshPrograms[v];
        const std::string defines = v > 0 ? fmt::format("#define POINT_LIGHTS {}\n", v) : std::string();
        p.program = BuildProgram(kMeshVertex, kMeshFragment, error, defines.c_str());
        if (!p.program)
        {
            return false;
        }
        // A uniform a variant does not use yields location -1, which GL ignores when it is set.
        p.uViewProj = glGetUniformLocation(p.program, "uViewProj");
        p.uSunDir = glGetUniformLocation(p.program, "uSunDir");
        p.uSunColor = glGetUniformLocation(p.program, "uSunColor");
        p.uAmbient = glGetUniformLocation(p.program, "uAmbient");
        p.uPointPos = glGetUniformLocation(p.program, "uPointPos");
        p.uPointColor = glGetUniformLocation(p.program, "uPointColor");
    }

    glGenBuffers(1, &instanceVbo);
    for (size_t k = 0; k < meshes.size(); ++k)
    {
        // Slots run kind * 2 + detail, so slot 5 is kind 2, detail 1. DrawScene computes the same
        // index and must change together with this.
        const MeshGeometry g = BuildMesh(static_cast<MeshKind>(k / 2), static_cast<MeshDetail>(k % 2));
        GpuMesh& m = meshes[k];
        if (g.indices.empty())
        {
            // The vertex array stays 0, which DrawScene takes as nothing to draw.
            continue;
        }
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vbo);
        glGenBuffers(1, &m.ibo);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.vertices.size() * sizeof(MeshVertex)),
                     g.vertices.data(), GL_STATIC_DRAW);
        // The vertex array records this binding, so it has to be bound first. Indices are 16-bit
        // to match GL_UNSIGNED_SHORT in the draw call.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indices.size() * sizeof(uint16_t)),
                     g.indices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, uv)));
        // An attribute pointer captures the buffer bound at that moment, hence the switch from the
        // mesh's own buffer before AimInstances.
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        for (GLuint i = 0; i < kInstanceVec4s; ++i)
        {
            glEnableVertexAttribArray(kInstanceLocation + i);
            // A divisor of 1 advances the attribute once per instance rather than once per vertex.
            glVertexAttribDivisor(kInstanceLocation + i, 1);
        }
        AimInstances(0);
        m.indexCount = static_cast<int>(g.indices.size());
    }
    // Unbinding keeps later element buffer bindings from altering the last mesh's vertex array.
    glBindVertexArray(0);
    return true;
}

// Also called by Init after a partial start: GL's delete calls ignore the name 0, so an object
// whose name is still 0 needs no special case.
void Renderer::Impl::Release()
{
    if (!SDL_GL_GetCurrentContext())
    {
        // The context is gone and took every GL object with it.
        return;
    }
    for (GpuMesh& m : meshes)
    {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        m = GpuMesh{};
    }
    for (const CachedImage& c : images)
    {
        glDeleteTextures(1, &c.texture);
    }
    images.clear();
    const GLuint buffers[] = {instanceVbo, lineVbo, particleCornerVbo, particleVbo, overlayVbo, overlayIbo};
    glDeleteBuffers(static_cast<GLsizei>(std::size(buffers)), buffers);
    const GLuint arrays[] = {lineVao, particleVao, overlayVao};
    glDeleteVertexArrays(static_cast<GLsizei>(std::size(arrays)), arrays);
    glDeleteTextures(1, &whiteTexture);
    for (const MeshProgram& m : meshPrograms)
    {
        if (m.program)
        {
            glDeleteProgram(m.program);
        }
    }
    for (GLuint p : {lineProgram, particleProgram, overlayProgram})
    {
        if (p)
        {
            glDeleteProgram(p);
        }
    }
    meshPrograms = {};
    ready = false;
}

// The returned reference points at a member that the next call overwrites. Without a scene or main
// camera the window is still cleared to black and the overlay drawn.
const FrameStats& Renderer::Render(World& world, const DrawList* overlay)
{
    Impl& im = *_impl;
    _stats = FrameStats{};
    if (!im.ready)
    {
        return _stats;
    }
    ++im.frame;
    im.drawCalls = 0;
    // The drawable size is in pixels, which on high-density displays differs from the window size.
    // The floor of 1 below keeps the aspect ratio from dividing by zero.
    SDL_GL_GetDrawableSize(SDL_GL_GetCurrentWindow(), &im.width, &im.height);
    im.width = std::max(im.width, 1);
    im.height = std::max(im.height, 1);
    glViewport(0, 0, im.width, im.height);

    const RenderScene* scene = world.GetService<RenderScene>();
    const Camera* camera = scene ? scene->MainCamera() : nullptr;
    const Color bg = camera ? camera->backgroundColor : Color(0, 0, 0, 1);
    // glClear respects the depth mask; with depth writes off, the previous frame's depth would
    // remain.
    glDepthMask(GL_TRUE);
    glClearColor(bg.x, bg.y, bg.z, 1);
    ClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (camera)
    {
        im.DrawScene(world, *scene, *camera);
        _stats.instances = static_cast<int>(im.batcher.Instances().size());
        _stats.culled = im.batcher.Culled();
    }
    if (overlay)
    {
        im.DrawOverlay(*overlay);
    }
    _stats.drawCalls = im.drawCalls;
    return _stats;
}

void Renderer::Impl::DrawScene(const World& world, const RenderScene& scene, const Camera& camera)
{
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Mat4 proj = camera.ProjectionMatrix(aspect);
    const Mat4 viewProj = proj * camera.ViewMatrix();
    const Vec3 eye = camera.Xform().Position();
    // The last argument is the number of pixels one world unit covers at distance 1: with
    // proj[1][1] at 1 and a height of 1080 it is 540.
    batcher.Build(scene, viewProj, eye, proj[1][1] * static_cast<float>(height) * 0.5f);

    // The first enabled directional light is the sun; without one a soft default keeps scenes readable.
    Vec3 sunDir = glm::normalize(-(EulerDegrees(Vec3(50, -30, 0)) * kForward));
    Vec3 sunColor(0.95f, 0.92f, 0.85f);
    Vec3 ambient(0.38f, 0.38f, 0.42f);
    int pointCount = 0;
    Vec4 pointPos[kMaxPointLights];
    Vec3 pointColor[kMaxPointLights];
    bool haveSun = false;
    for (const auto& h : scene.Lights())
    {
        const Light* l = h.Get();
        if (!l)
        {
            continue;
        }
        // Later directional lights match neither branch and are ignored. Point lights are taken in
        // list order, not by distance, until four are found.
        if (l->kind == LightType::Directional && !haveSun)
        {
            haveSun = true;
            // Negated because the vector points towards the light, not along its beam.
            sunDir = -(l->Xform().Rotation() * kForward);
            sunColor = Vec3(l->color) * l->intensity;
            ambient = Vec3(l->ambient);
        }
        else if (l->kind == LightType::Point && pointCount < kMaxPointLights)
        {
            // The shader takes 1 / range² so that it needs no division.
            const float range = std::max(l->range, 1e-3f);
            // Position and falloff share one Vec4: a range of 10 stores 0.01 in w. The floor on
            // the range prevents a division by zero.
            pointPos[pointCount] = Vec4(l->Xform().Position(), 1 / (range * range));
            pointColor[pointCount] = Vec3(l->color) * l->intensity;
            ++pointCount;
        }
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    const MeshProgram& p = meshPrograms[static_cast<size_t>(pointCount)];
    // Must precede the uniform calls, which write to the program in use.
    glUseProgram(p.program);
    glUniformMatrix4fv(p.uViewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniform3fv(p.uSunDir, 1, &sunDir.x);
    glUniform3fv(p.uSunColor, 1, &sunColor.x);
    glUniform3fv(p.uAmbient, 1, &ambient.x);
    if (pointCount > 0)
    {
        glUniform4fv(p.uPointPos, pointCount, &pointPos[0].x);
        glUniform3fv(p.uPointColor, pointCount, &pointColor[0].x);
    }

    const auto& instances = batcher.Instances();
    // Opaque and transparent batches share this one upload; each batch's `first` is an index into
    // it.
    StreamUpload(GL_ARRAY_BUFFER, instanceVbo, instanceCapacity, instances.data(),
                 instances.size() * sizeof(InstanceData));
    auto drawBatches = [&](const std::vector<DrawBatch>& batches)
    {
        for (const DrawBatch& b : batches)
        {
            const GpuMesh& m = meshes[static_cast<size_t>(b.mesh) * 2 + static_cast<size_t>(b.detail)];
            if (!m.vao)
            {
                continue;
            }
            // Our meshes wind clockwise seen from the front in the left-handed view; a mirrored model flips that.
            glFrontFace(b.mirrored ? GL_CCW : GL_CW);
            glBindVertexArray(m.vao);
            // The array buffer binding is not part of the vertex array's state, so it is set again
            // before the pointers are re-aimed.
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
            AimInstances(b.first);
            glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                    static_cast<GLsizei>(b.count));
            ++drawCalls;
        }
    };
    drawBatches(batcher.Opaque());
    glEnable(GL_BLEND);
    // Alpha uses a source factor of ONE so that coverage builds up: 0.5 over 0.5 gives 0.75, where
    // SRC_ALPHA would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are still tested against opaque depth but write none, so they do not
    // cut each other out. The effects below run with this state too.
    glDepthMask(GL_FALSE);
    drawBatches(batcher.Transparent());
    glBindVertexArray(0);
    // A mirrored batch may have left the winding reversed.
    glFrontFace(GL_CW);

    DrawEffects(world, scene, viewProj, eye, camera.Xform().Rotation());
    glDepthMask(GL_TRUE);
}

// Call it after Render and before the buffers are swapped, since a swap leaves the back buffer's
// contents undefined. Size and version are updated even when nothing can be read.
void Renderer::ReadPixels(CpuImage& out) const
{
    const Impl& im = *_impl;
    out.width = im.width;
    out.height = im.height;
    out.rgba.resize(static_cast<size_t>(im.width) * static_cast<size_t>(im.height) * 4);
    ++out.version;
    if (!im.ready || out.rgba.empty())
    {
        return;
    }
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, im.width, im.height, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
    // GL's first row is the bottom one; images start at the top.
    const size_t row = static_cast<size_t>(im.width) * 4;
    std::vector<uint8_t> tmp(row);
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 then 1 and 3 trade places,
    // and row 2 stays.
    for (size_t y = 0; y < static_cast<size_t>(im.height) / 2; ++y)
    {
        uint8_t* a = out.rgba.data() + y * row;
        uint8_t* b = out.rgba.data() + (static_cast<size_t>(im.height) - 1 - y) * row;
        std::copy(a, a + row, tmp.data());
        std::copy(b, b + row, a);
        std::copy(tmp.data(), tmp.data() + row, b);
    }
}

bool Renderer::SavePng(const std::string& path, std::string& error) const
{
    // ReadPixels returns silently when the renderer is not ready, so the error is reported here.
    if (!_impl->ready)
    {
        error = "the renderer is not initialised";
        return false;
    }
    CpuImage image;
    ReadPixels(image);
    if (!WritePng(path, image))
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool WritePng(const std::string& path, const CpuImage& image)
{
    // A buffer shorter than the size claims would be read past its end: 2 by 2 pixels need 16
    // bytes. A larger buffer is accepted and its excess ignored.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
    {
        return false;
    }
    return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) != 0;
}

} // namespace platform
