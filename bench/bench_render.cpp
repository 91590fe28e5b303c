// Frame cost of the renderer at the game's portrait size under software GL: 500 boxes on the ground with the
// game's full HUD (built by the UI toolkit) on top, beside a bare instanced draw of the same 500 boxes written
// straight against GL in the same run; and the same frame with every mesh kind, transparency and point lights.
// Goals: under 50 draw calls a frame, and the full frame within 2x of the bare draw.

#include "hud_fixture.h"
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

/// The floor: the same 500 boxes in one instanced call with the smallest shader that lights them, no engine.
void BM_Bare500BoxesInstanced(benchmark::State& state)
{
    Gl& gl = Gl::Get();
    if (!gl.renderer)
    {
        state.SkipWithError(("no headless GL: " + gl.error).c_str());
        return;
    }
    const char* vs = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in mat4 iModel;
uniform mat4 uViewProj;
out vec3 vNormal;
void main() { vNormal = mat3(iModel) * aNormal; gl_Position = uViewProj * iModel * vec4(aPosition, 1.0); }
)";
    const char* fs = R"(#version 330 core
in vec3 vNormal;
out vec4 outColor;
void main() { outColor = vec4(vec3(0.3, 0.6, 0.4) * (0.4 + max(dot(normalize(vNormal), vec3(0.5, 0.7, -0.5)), 0.0)), 1.0); }
)";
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

    const MeshGeometry cube = BuildMesh(MeshKind::Cube);
    std::vector<Mat4> models;
    for (int i = 0; i < kObjects; ++i)
    {
        models.push_back(glm::scale(glm::translate(Mat4(1), Spot(i)), Vec3(0.5f)));
    }
    GLuint vao = 0, buffers[3] = {};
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
    for (GLuint c = 0; c < 4; ++c)
    {
        glEnableVertexAttribArray(3 + c);
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4), reinterpret_cast<const void*>(c * 16));
        glVertexAttribDivisor(3 + c, 1);
    }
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
        glBindBuffer(GL_ARRAY_BUFFER, buffers[2]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(models.size() * sizeof(Mat4)), models.data(),
                     GL_STREAM_DRAW);
        glBindVertexArray(vao);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(cube.indices.size()), GL_UNSIGNED_SHORT, nullptr,
                                kObjects);
        glFinish();
    }
    state.counters["draw_calls"] = 1;
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(3, buffers);
    glDeleteProgram(program);
}
BENCHMARK(BM_Bare500BoxesInstanced)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
