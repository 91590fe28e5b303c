// Frame cost of the renderer at the game's portrait size under software GL: 500 boxes on the ground with a beam
// and the game's full HUD (built by the UI toolkit) on top, beside a floor that draws the same boxes, ground slab,
// beam and HUD triangles straight against GL with the smallest shaders that draw them, in the same run; a bare
// instanced draw of the boxes alone as a second reference; and the same frame with every mesh kind, transparency
// and point lights. Goals: under 50 draw calls a frame, and the full frame within 2x of the floor.

#include "hud_fixture.h"
#include "medians.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/meshes.h"
#include "platform/render/render.h"
#include "platform/render/window.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/waypoint.h"

#include <benchmark/benchmark.h>
#include <cstddef>
#include <cstdio>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace
{

constexpr int kObjects = 500;

struct Gl
{
    std::unique_ptr<Window> window;
    std::unique_ptr<Renderer> renderer;
    std::string error;

    static Gl& Get()
    {
        static Gl gl = []
        {
            Gl g;
            WindowOptions o;
            o.headless = true;
            g.window = Window::Open(o, g.error);
            if (g.window)
            {
                g.renderer = std::make_unique<Renderer>();
                if (!g.renderer->Init(g.error))
                {
                    g.renderer.reset();
                }
            }
            return g;
        }();
        return gl;
    }
};

/// Where the 500 objects stand: a grid on the ground in front of a game-like camera (55 degrees down).
Vec3 Spot(int i)
{
    return Vec3(static_cast<float>(i % 20) * 0.7f - 6.65f, 0.5f, static_cast<float>(i / 20) * 0.9f - 4);
}

/// A floor's shader program; 0 when GLSL rejects it.
GLuint FloorProgram(const char* vs, const char* fs)
{
    auto compile = [](GLenum kind, const char* src)
    {
        const GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        return s;
    };
    const GLuint program = glCreateProgram();
    const GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

/// The cube's vertices and indices with per-instance attributes read from buffer 2 (`stride` bytes an instance):
/// the model matrix at locations 3 to 6 and, when `colours`, a colour at location 7 after it.
struct InstancedCube
{
    GLuint vao = 0;
    GLuint buffers[3] = {};
    GLsizei indexCount = 0;

    InstancedCube(GLsizei stride, bool colours)
    {
        const MeshGeometry cube = BuildMesh(MeshKind::Cube);
        indexCount = static_cast<GLsizei>(cube.indices.size());
        glGenVertexArrays(1, &vao);
        glGenBuffers(3, buffers);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube.vertices.size() * sizeof(MeshVertex)),
                     cube.vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<const void*>(12));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(cube.indices.size() * sizeof(uint16_t)),
                     cube.indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[2]);
        for (GLuint c = 0; c < (colours ? 5u : 4u); ++c)
        {
            glEnableVertexAttribArray(3 + c);
            glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(c * 16));
            glVertexAttribDivisor(3 + c, 1);
        }
        glBindVertexArray(0);
    }
    ~InstancedCube()
    {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(3, buffers);
    }
    InstancedCube(const InstancedCube&) = delete;
    InstancedCube& operator=(const InstancedCube&) = delete;
};

/// A camera, the sun and 500 objects; `full` adds what a play frame has around them: the ground, a beam, and (with
/// `mixed`) two thruster lights, every built-in mesh and a few transparent objects.
void MakeScene(World& world, bool full, bool mixed)
{
    GameObject& cam = world.CreateObject("Camera");
    cam.Xform().SetPosition(Vec3(0, 16, -12));
    cam.Xform().SetEulerAngles(Vec3(55, 0, 0));
    cam.AddComponent<Camera>();
    GameObject& sun = world.CreateObject("Sun");
    sun.Xform().SetEulerAngles(Vec3(50, -30, 0));
    sun.AddComponent<Light>().kind = LightType::Directional;
    if (full)
    {
        MeshRenderer& ground = world.CreateObject("Ground").AddComponent<MeshRenderer>();
        ground.Xform().SetLocalScale(Vec3(40, 1, 60));
        ground.Xform().SetPosition(Vec3(0, -0.5f, 8));
        ground.materials[0].color = Color(0.72f, 0.47f, 0.31f, 1);
        ground.materials[0].texture = TextureKind::Checker;
        for (int i = 0; i < (mixed ? 2 : 0); ++i)
        {
            GameObject& lamp = world.CreateObject("Thruster");
            lamp.Xform().SetPosition(Vec3(static_cast<float>(i) * 4 - 2, 1, 2));
            lamp.AddComponent<Light>().range = 4;
        }
        LineRenderer& beam = world.CreateObject("Beam").AddComponent<LineRenderer>();
        beam.positions = {Vec3(0, 1, 0), Vec3(3, 0.5f, 6)};
    }
    const MeshKind kinds[] = {MeshKind::Cube, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Cylinder, MeshKind::Cone};
    for (int i = 0; i < kObjects; ++i)
    {
        GameObject& o = world.CreateObject("Thing");
        o.Xform().SetPosition(Spot(i));
        o.Xform().SetLocalScale(Vec3(0.5f));
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.mesh = mixed ? kinds[i % 5] : MeshKind::Cube;
        r.materials[0].color =
            Color(0.3f + 0.001f * static_cast<float>(i), 0.6f, 0.4f, mixed && i % 25 == 0 ? 0.5f : 1);
    }
}

/// The HUD bench_ui measures, projected through the main camera.
void MakeHud(World& world)
{
    auto& ui = world.AddService(std::make_unique<UiSystem>(world));
    ui.SetWorldToScreen(
        [](const Vec3& p)
        {
            const Camera* camera = Camera::Main();
            return camera ? camera->WorldToScreen(p) : Vec3(0, 0, -1);
        });
    bench_hud::MakeHud(world);
}

/// One frame as the game draws it: 500 objects over the ground with a full HUD on top.
void Frame(benchmark::State& state, bool mixed)
{
    Gl& gl = Gl::Get();
    if (!gl.renderer)
    {
        state.SkipWithError(("no headless GL: " + gl.error).c_str());
        return;
    }
    World world;
    world.GetInput().SetScreenSize(gl.window->DrawableSize());
    MakeScene(world, true, mixed);
    MakeHud(world);
    world.StepFrames(2);
    const DrawList& hud = UiSystem::Of(world)->GetDrawList();
    for (auto _ : state)
    {
        gl.renderer->Render(world, &hud);
        glFinish();
    }
    state.counters["draw_calls"] = gl.renderer->LastFrame().drawCalls;
    state.counters["hud_triangles"] = static_cast<double>(hud.indices.size() / 3);
}

void BM_Frame500BoxesAndHud(benchmark::State& state) { Frame(state, false); }
BENCHMARK(BM_Frame500BoxesAndHud)->Unit(benchmark::kMillisecond);

/// The same with every mesh kind, 20 transparent objects and two point lights.
void BM_Frame500MixedAndHud(benchmark::State& state) { Frame(state, true); }
BENCHMARK(BM_Frame500MixedAndHud)->Unit(benchmark::kMillisecond);

/// Only the 500 boxes through the renderer: its own overhead over the bare draw below.
void BM_Render500Boxes(benchmark::State& state)
{
    Gl& gl = Gl::Get();
    if (!gl.renderer)
    {
        state.SkipWithError(("no headless GL: " + gl.error).c_str());
        return;
    }
    World world;
    MakeScene(world, false, false);
    world.StepFrames(2);
    for (auto _ : state)
    {
        gl.renderer->Render(world);
        glFinish();
    }
    state.counters["draw_calls"] = gl.renderer->LastFrame().drawCalls;
}
BENCHMARK(BM_Render500Boxes)->Unit(benchmark::kMillisecond);

/// The floor: what BM_Frame500BoxesAndHud draws, with nothing of the engine around it and the smallest shader for
/// each part: the 500 boxes and the ground slab in one instanced call lit per vertex by a fixed sun, the beam as one
/// flat blended ribbon, and the HUD's own triangles and atlas blended over the view in one call. Everything the
/// engine uploads each frame (instances, beam, HUD vertices and indices) goes up each frame here too.
void BM_Floor500BoxesGroundBeamAndHud(benchmark::State& state)
{
    Gl& gl = Gl::Get();
    if (!gl.renderer)
    {
        state.SkipWithError(("no headless GL: " + gl.error).c_str());
        return;
    }
    // The same scene and HUD as the measured frame, read back once.
    World world;
    const Vec2 screen = gl.window->DrawableSize();
    world.GetInput().SetScreenSize(screen);
    MakeScene(world, true, false);
    MakeHud(world);
    world.StepFrames(2);
    const Camera* camera = Camera::Main();
    const UiSystem& ui = *UiSystem::Of(world);
    const DrawList& hud = ui.GetDrawList();
    const CpuImage& atlas = ui.Atlas().Image();
    for (const DrawCommand& c : hud.commands)
    {
        if (c.image != &atlas)
        {
            state.SkipWithError("the HUD draws from more than its atlas: the floor's one call no longer matches");
            return;
        }
    }
    const Mat4 viewProj = camera->ProjectionMatrix(screen.x / screen.y) * camera->ViewMatrix();
    const Vec3 eye = camera->Xform().Position();
    const Color bg = camera->backgroundColor;

    struct Instance
    {
        Mat4 model;
        Color color;
    };
    std::vector<Instance> instances;
    std::vector<MeshRenderer*> renderers;
    world.FindObjectsOfType(renderers);
    for (const MeshRenderer* r : renderers)
    {
        instances.push_back({r->Xform().LocalToWorld(), r->materials[0].color});
    }
    // The beam's one segment, turned about its axis to face the eye as the renderer turns it.
    const LineRenderer* beam = world.FindObjectOfType<LineRenderer>();
    const Vec3 a = beam->positions[0], b = beam->positions[1];
    const Vec3 side = glm::normalize(glm::cross(b - a, eye - (a + b) * 0.5f)) * (beam->width * 0.5f);
    const Vec3 ribbon[6] = {a - side, a + side, b + side, a - side, b + side, b - side};

    const GLuint meshProgram = FloorProgram(R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main()
{
    vec3 n = normalize(mat3(iModel) * aNormal);
    vColor = vec4(iColor.rgb * (0.4 + max(dot(n, vec3(0.5, 0.7, -0.5)), 0.0)), iColor.a);
    gl_Position = uViewProj * iModel * vec4(aPosition, 1.0);
}
)",
                                            R"(#version 330 core
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)");
    const GLuint beamProgram = FloorProgram(R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * vec4(aPosition, 1.0); }
)",
                                            R"(#version 330 core
uniform vec4 uColor;
out vec4 outColor;
void main() { outColor = uColor; }
)");
    const GLuint hudProgram = FloorProgram(R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() { vUv = aUv; vColor = aColor; gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0); }
)",
                                           R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uImage;
out vec4 outColor;
void main() { outColor = texture(uImage, vUv) * vColor; }
)");
    if (!meshProgram || !beamProgram || !hudProgram)
    {
        state.SkipWithError("a floor shader does not build");
        return;
    }

    const InstancedCube cube(sizeof(Instance), true);
    GLuint vaos[2] = {}, buffers[3] = {}, texture = 0;
    glGenVertexArrays(2, vaos);
    glGenBuffers(3, buffers);
    glBindVertexArray(vaos[0]);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
    glBindVertexArray(vaos[1]);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                          reinterpret_cast<const void*>(offsetof(DrawVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                          reinterpret_cast<const void*>(offsetof(DrawVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                          reinterpret_cast<const void*>(offsetof(DrawVertex, color)));
    glBindVertexArray(0);
    // The atlas goes up once, as the renderer caches it.
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas.width, atlas.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 atlas.rgba.data());
    glUseProgram(hudProgram);
    glUniform1i(glGetUniformLocation(hudProgram, "uImage"), 0);

    for (auto _ : state)
    {
        glViewport(0, 0, static_cast<GLsizei>(screen.x), static_cast<GLsizei>(screen.y));
        glDepthMask(GL_TRUE);
        glClearColor(bg.x, bg.y, bg.z, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        glUseProgram(meshProgram);
        glUniformMatrix4fv(glGetUniformLocation(meshProgram, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
        glBindBuffer(GL_ARRAY_BUFFER, cube.buffers[2]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
                     GL_STREAM_DRAW);
        glBindVertexArray(cube.vao);
        glDrawElementsInstanced(GL_TRIANGLES, cube.indexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(instances.size()));

        // The beam: blended, depth-tested, not depth-written, both faces.
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glUseProgram(beamProgram);
        glUniformMatrix4fv(glGetUniformLocation(beamProgram, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
        glUniform4fv(glGetUniformLocation(beamProgram, "uColor"), 1, &beam->color.x);
        glBindVertexArray(vaos[0]);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof ribbon, ribbon, GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDepthMask(GL_TRUE);

        // The HUD over everything.
        glDisable(GL_DEPTH_TEST);
        glUseProgram(hudProgram);
        glUniform2f(glGetUniformLocation(hudProgram, "uScreen"), screen.x, screen.y);
        glBindVertexArray(vaos[1]);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(hud.vertices.size() * sizeof(DrawVertex)),
                     hud.vertices.data(), GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(hud.indices.size() * sizeof(uint32_t)),
                     hud.indices.data(), GL_STREAM_DRAW);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(hud.indices.size()), GL_UNSIGNED_INT, nullptr);
        glFinish();
    }
    state.counters["draw_calls"] = 3;
    state.counters["hud_triangles"] = static_cast<double>(hud.indices.size() / 3);
    glBindVertexArray(0);
    glDeleteVertexArrays(2, vaos);
    glDeleteBuffers(3, buffers);
    glDeleteTextures(1, &texture);
    for (const GLuint p : {meshProgram, beamProgram, hudProgram})
    {
        glDeleteProgram(p);
    }
}
BENCHMARK(BM_Floor500BoxesGroundBeamAndHud)->Unit(benchmark::kMillisecond);

/// The bare reference: the 500 boxes alone in one instanced call with the smallest shader that lights them (no
/// ground, beam or HUD), what the renderer's own overhead is measured against.
void BM_Bare500BoxesInstanced(benchmark::State& state)
{
    Gl& gl = Gl::Get();
    if (!gl.renderer)
    {
        state.SkipWithError(("no headless GL: " + gl.error).c_str());
        return;
    }
    const GLuint program = FloorProgram(R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in mat4 iModel;
uniform mat4 uViewProj;
out vec3 vNormal;
void main() { vNormal = mat3(iModel) * aNormal; gl_Position = uViewProj * iModel * vec4(aPosition, 1.0); }
)",
                                        R"(#version 330 core
in vec3 vNormal;
out vec4 outColor;
void main() { outColor = vec4(vec3(0.3, 0.6, 0.4) * (0.4 + max(dot(normalize(vNormal), vec3(0.5, 0.7, -0.5)), 0.0)), 1.0); }
)");
    if (!program)
    {
        state.SkipWithError("the floor's shader does not build");
        return;
    }
    std::vector<Mat4> models;
    for (int i = 0; i < kObjects; ++i)
    {
        models.push_back(glm::scale(glm::translate(Mat4(1), Spot(i)), Vec3(0.5f)));
    }
    const InstancedCube cube(sizeof(Mat4), false);
    const Mat4 view = glm::lookAtLH(Vec3(0, 16, -12), Vec3(0, 16, -12) + EulerDegrees(Vec3(55, 0, 0)) * kForward,
                                    EulerDegrees(Vec3(55, 0, 0)) * kUp);
    const Mat4 viewProj = glm::perspectiveLH_NO(glm::radians(60.0f), 540.0f / 960.0f, 0.3f, 500.0f) * view;
    glViewport(0, 0, 540, 960);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
        // The instance matrices go up every frame, as any renderer of moving objects must do.
        glBindBuffer(GL_ARRAY_BUFFER, cube.buffers[2]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(models.size() * sizeof(Mat4)), models.data(),
                     GL_STREAM_DRAW);
        glBindVertexArray(cube.vao);
        glDrawElementsInstanced(GL_TRIANGLES, cube.indexCount, GL_UNSIGNED_SHORT, nullptr, kObjects);
        glFinish();
    }
    state.counters["draw_calls"] = 1;
    glBindVertexArray(0);
    glDeleteProgram(program);
}
BENCHMARK(BM_Bare500BoxesInstanced)->Unit(benchmark::kMillisecond);

void PrintSummary(const bench_medians::Reporter& reporter)
{
    auto ms = [&](const char* benchmark) { return reporter.Median(benchmark, "time"); };
    const double frame = ms("BM_Frame500BoxesAndHud");
    std::printf("\nSummary (ms per frame, wall clock, medians; goal in brackets)\n");
    std::printf("  500 boxes, ground, beam and HUD: %.2f ms, the same work on bare GL %.2f ms, ratio %.2f (< 2)\n",
                frame, ms("BM_Floor500BoxesGroundBeamAndHud"), frame / ms("BM_Floor500BoxesGroundBeamAndHud"));
    std::printf(
        "  against the bare boxes alone (informative): ratio %.2f; the boxes alone through the renderer %.2f ms, "
        "bare %.2f ms, ratio %.2f\n",
        frame / ms("BM_Bare500BoxesInstanced"), ms("BM_Render500Boxes"), ms("BM_Bare500BoxesInstanced"),
        ms("BM_Render500Boxes") / ms("BM_Bare500BoxesInstanced"));
    std::printf("  mixed meshes, transparency and point lights with the HUD: %.2f ms (informative)\n",
                ms("BM_Frame500MixedAndHud"));
    std::printf("  draw calls a frame: %.0f, mixed %.0f (< 50)\n",
                reporter.Median("BM_Frame500BoxesAndHud", "draw_calls"),
                reporter.Median("BM_Frame500MixedAndHud", "draw_calls"));
}

} // namespace

int main(int argc, char** argv)
{
    bench_medians::Reporter reporter;
    if (!bench_medians::Run(argc, argv, reporter))
    {
        return 1;
    }
    PrintSummary(reporter);
    return 0;
}
