// Tests that draw through a real GL context (Mesa's software rasteriser over the offscreen video driver). They run
// in their own binary with leak detection off: Mesa keeps a few hundred bytes until exit.

#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/render/light.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particles.h"
#include "platform/render/render.h"
#include "platform/render/window.h"
#include "support/alloc_counter.h"
#include "support/golden.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>

using namespace platform;

namespace
{

// Size of the window and of the image read back. At uses these for its row length and flip, so
// they must match the real image, which the first test asserts.
constexpr int kWidth = 180;
constexpr int kHeight = 320;

// Channels from 0 to 255, held as int so that sums and differences in the tests cannot wrap as
// bytes would.
struct Rgb
{
    int r, g, b;
};

// The window and renderer are shared by the whole suite, while world and image belong to a single
// test. Whatever the renderer keeps between frames therefore outlasts a test, but the objects it
// drew do not.
class RenderGl : public ::testing::Test
{
protected:
    // Google Test calls this once, before the suite's first test. The window's owning pointer is
    // released into a static raw pointer, so TearDownTestSuite has to delete it. A failure is not
    // reported here: it leaves a null pointer and a text in _error, and SetUp turns that into
    // skipped tests.
    static void SetUpTestSuite()
    {
        WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.headless = true;
        _window = Window::Open(options, _error).release();
        if (_window)
        {
            _renderer = new Renderer();
            // Init comes after the window because it needs a GL context. When it fails the
            // renderer is deleted again, so a non-null _renderer means an initialised one.
            if (!_renderer->Init(_error))
            {
                delete _renderer;
                _renderer = nullptr;
            }
        }
    }
    // The renderer goes first, while the window that holds its GL context still exists. Deleting
    // null does nothing, so this also works after a failed set-up.
    static void TearDownTestSuite()
    {
        delete _renderer;
        _renderer = nullptr;
        delete _window;
        _window = nullptr;
    }
    void SetUp() override
    {
        if (!_window || !_renderer)
        {
            // Leaves SetUp at once, and Google Test then does not run the test body, so the tests
            // can use both pointers without checking them.
            GTEST_SKIP() << "no headless GL context here (" << _error << "); the offscreen video driver needs EGL";
        }
        // WorldToScreen works in this size. With the size of the drawable its results are pixel
        // coordinates in the image.
        world.GetInput().SetScreenSize(_window->DrawableSize());
    }

    Camera& MakeCamera(Vec3 position, Vec3 euler = Vec3(0))
    {
        GameObject& o = world.CreateObject("Camera");
        o.Xform().SetPosition(position);
        o.Xform().SetEulerAngles(euler);
        Camera& c = o.AddComponent<Camera>();
        // Blue marks the pixels that nothing has covered; tests look for {0, 0, 255} there.
        c.backgroundColor = Color(0, 0, 1, 1);
        return c;
    }
    // With emission 1 the material's colour reaches the image unshaded, so tests can expect exact
    // values without placing a light. Tests about shading pass 0.
    MeshRenderer& MakeMesh(MeshKind mesh, Vec3 position, Color color, float emission = 1)
    {
        GameObject& o = world.CreateObject("Mesh");
        o.Xform().SetPosition(position);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.materials[0].color = color;
        r.materials[0].emission = emission;
        return r;
    }
    // Renders one frame and reads it into the member image, which the next call overwrites. The
    // returned reference names that same storage, so a caller who wants to keep a frame has to
    // copy it.
    const CpuImage& Draw(const DrawList* overlay = nullptr)
    {
        _renderer->Render(world, overlay);
        _renderer->ReadPixels(image);
        return image;
    }
    /// The pixel at (x, y) counted from the bottom-left, as the game's screen coordinates are.
    Rgb At(int x, int y) const
    {
        // Image rows run from the top down, hence the flip: At(0, 0) reads byte (319 * 180 + 0) *
        // 4 = 229680, the start of the last row. Valid for x from 0 to 179 and y from 0 to 319.
        const size_t i = (static_cast<size_t>(kHeight - 1 - y) * kWidth + static_cast<size_t>(x)) * 4;
        return {image.rgba[i], image.rgba[i + 1], image.rgba[i + 2]};
    }
    // Truncates to the pixel that contains the projected point; the depth in z plays no part.
    Rgb At(Vec3 screen) const { return At(static_cast<int>(screen.x), static_cast<int>(screen.y)); }

    static inline Window* _window = nullptr;
    static inline Renderer* _renderer = nullptr;
    static inline std::string _error;
    World world;
    CpuImage image;
};

// Compares channel by channel in steps of 1/255. A tolerance of 0 suits colours that need no
// rounding, such as full blue; blended or shaded ones need a little slack.
void ExpectColour(Rgb got, Rgb want, int tolerance, const char* what)
{
    EXPECT_NEAR(got.r, want.r, tolerance) << what;
    EXPECT_NEAR(got.g, want.g, tolerance) << what;
    EXPECT_NEAR(got.b, want.b, tolerance) << what;
}

TEST_F(RenderGl, AKnownSceneShowsItsColoursWhereTheCameraPutsThem)
{
    Camera& cam = MakeCamera(Vec3(0, 0, -5));
    MakeMesh(MeshKind::Cube, Vec3(0, 0, 0), Color(1, 0, 0, 1));
    MakeMesh(MeshKind::Cube, Vec3(1.2f, 1.5f, 0), Color(0, 1, 0, 1));
    Draw();
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    // The probe lies on the cube's near face, half a unit in front of its centre. For a cube off
    // the axis, perspective puts face and centre on different pixels, so the face is the point to
    // project.
    ExpectColour(At(cam.WorldToScreen(Vec3(0, 0, -0.5f))), {255, 0, 0}, 1, "red cube in the middle");
    // +X is right and +Y up on screen: the green cube sits up and to the right.
    const Vec3 green = cam.WorldToScreen(Vec3(1.2f, 1.5f, -0.5f));
    EXPECT_GT(green.x, kWidth / 2);
    EXPECT_GT(green.y, kHeight / 2);
    ExpectColour(At(green), {0, 255, 0}, 1, "green cube up and right");
    ExpectColour(At(2, 2), {0, 0, 255}, 0, "background in the corner");
}

TEST_F(RenderGl, LightBrightensTheFacesTurnedToIt)
{
    Camera& cam = MakeCamera(Vec3(0, 0, -5));
    GameObject& sun = world.CreateObject("Sun");
    Light& light = sun.AddComponent<Light>();
    light.kind = LightType::Directional;
    // This is the light left on faces the sun does not reach, and it enters the expected value
    // below.
    light.ambient = Color(0.2f, 0.2f, 0.2f, 1);
    MakeMesh(MeshKind::Cube, Vec3(-0.8f, 0, 0), Color(0.5f, 0.5f, 0.5f, 1), 0);
    MakeMesh(MeshKind::Cube, Vec3(0.8f, 0, 0), Color(0.5f, 0.5f, 0.5f, 1), 0);
    // Computed once, since camera and cube stay put: the same pixel is compared over all three
    // frames.
    const Vec3 probe = cam.WorldToScreen(Vec3(-0.8f, 0, -0.5f));
    // Light travelling along +Z hits the faces that look at the camera; light from behind leaves them in the
    // ambient (and the wrapped fringe) only.
    sun.Xform().SetForward(kForward);
    Draw();
    const int lit = At(probe).r;
    sun.Xform().SetForward(-kForward);
    Draw();
    const int unlit = At(probe).r;
    EXPECT_GT(lit, unlit + 60);
    // Grey 0.5 times ambient 0.2 times 0.8 for a face turned sideways is 0.08, which is 20 of 255.
    EXPECT_NEAR(unlit, static_cast<int>(0.5f * 0.2f * 0.8f * 255), 3) << "only the ambient term (sideways)";

    // A point light next to the second cube adds to it and not to the far one.
    GameObject& lamp = world.CreateObject("Lamp");
    // Half a unit in front of the second cube's face and about 1.68 units from the probe on the
    // first. A range of 1.2 takes in one and not the other, so the first may not change by even
    // one step. The sun still shines from behind, so the added light stands out.
    lamp.Xform().SetPosition(Vec3(0.8f, 0, -1));
    Light& point = lamp.AddComponent<Light>();
    point.kind = LightType::Point;
    point.range = 1.2f;
    point.color = Color(1, 0.5f, 0, 1);
    point.intensity = 2;
    Draw();
    EXPECT_GT(At(cam.WorldToScreen(Vec3(0.8f, 0, -0.5f))).r, unlit + 40);
    EXPECT_EQ(At(probe).r, unlit);
}

TEST_F(RenderGl, TransparentMeshesBlendOverOpaqueOnesAndTheOverlayGoesOnTop)
{
    Camera& cam = MakeCamera(Vec3(0, 0, -5));
    MakeMesh(MeshKind::Cube, Vec3(0, 0, 0), Color(1, 0, 0, 1));
    // Half transparent and in front of the cube: with radius 0.5 its nearest point is z = -2, on
    // the camera's axis, where the blend is probed.
    MakeMesh(MeshKind::Sphere, Vec3(0, 0, -1.5f), Color(1, 1, 1, 0.5f));
    DrawList ui;
    // A vertex holds a position in pixels from the bottom-left, a texture coordinate and a colour.
    // Four corners and two triangles make a 20 by 20 square.
    ui.vertices = {{{0, 0}, {0, 0}, {0, 1, 0, 1}},
                   {{20, 0}, {1, 0}, {0, 1, 0, 1}},
                   {{20, 20}, {1, 1}, {0, 1, 0, 1}},
                   {{0, 20}, {0, 1}, {0, 1, 0, 1}}};
    ui.indices = {0, 1, 2, 0, 2, 3};
    // A command gives the image, the first index and the number of indices; with a null image the
    // vertex colour is drawn plain.
    ui.commands = {{nullptr, 0, 6}};
    // Calls Render directly because the frame's statistics are needed, so the pixels have to be
    // read in a separate call.
    const FrameStats& stats = _renderer->Render(world, &ui);
    EXPECT_EQ(stats.drawCalls, 3) << "cube batch, sphere batch, one overlay call";
    _renderer->ReadPixels(image);
    // White at half opacity over red keeps red at 255 and lifts green and blue to 127.5; the
    // tolerance covers the rounding.
    ExpectColour(At(cam.WorldToScreen(Vec3(0, 0, -2))), {255, 128, 128}, 2, "half white over red");
    ExpectColour(At(5, 5), {0, 255, 0}, 0, "overlay in the bottom-left corner");
    ExpectColour(At(25, 5), {0, 0, 255}, 0, "background beside the overlay");
}

TEST_F(RenderGl, OverlayImagesAreSampledTopRowFirst)
{
    MakeCamera(Vec3(0, 0, -5));
    CpuImage atlas;
    atlas.width = 1;
    atlas.height = 2;
    atlas.rgba = {255, 255, 0, 255, 0, 255, 255, 255}; // yellow row on top, cyan below
    DrawList ui;
    // A quad whose top edge samples v = 0 and bottom edge v = 1, as a UI sprite would.
    ui.vertices = {{{0, 0}, {0.5f, 1}, Color(1)},
                   {{40, 0}, {0.5f, 1}, Color(1)},
                   {{40, 40}, {0.5f, 0}, Color(1)},
                   {{0, 40}, {0.5f, 0}, Color(1)}};
    ui.indices = {0, 1, 2, 0, 2, 3};
    ui.commands = {{&atlas, 0, 6}};
    Draw(&ui);
    // The rows y = 36 and y = 4 sample v at about 0.09 and 0.89, well away from the middle of the
    // quad where the two image rows meet.
    ExpectColour(At(20, 36), {255, 255, 0}, 0, "top of the quad shows the top row");
    ExpectColour(At(20, 4), {0, 255, 255}, 0, "bottom shows the bottom row");

    // The pixels change in place while the image keeps its address, so the raised version is the
    // signal that they are new. It has to go up before the next draw.
    atlas.rgba = {255, 0, 0, 255, 255, 0, 0, 255};
    ++atlas.version;
    Draw(&ui);
    ExpectColour(At(20, 36), {255, 0, 0}, 0, "a new version is uploaded again");
}

TEST_F(RenderGl, HundredsOfIdenticalCubesCostOneDrawCall)
{
    MakeCamera(Vec3(0, 20, -30), Vec3(35, 0, 0));
    for (int i = 0; i < 300; ++i)
    {
        // 15 cubes per row and 20 rows, with x from -10 to 11 and z from 0 to 28.5. The red value
        // differs from cube to cube, so colour has to travel with the instance and must not split
        // the batch.
        MakeMesh(MeshKind::Cube, Vec3(static_cast<float>(i % 15) * 1.5f - 10, 0, static_cast<float>(i / 15) * 1.5f),
                 Color(0.2f + 0.004f * static_cast<float>(i), 0.5f, 0.3f, 1), 0);
    }
    const FrameStats& stats = _renderer->Render(world);
    // Some cubes may lie outside the view, so only the sum of drawn and culled is fixed.
    EXPECT_EQ(stats.instances + stats.culled, 300);
    EXPECT_EQ(stats.drawCalls, 1);
}

TEST_F(RenderGl, LinesDrawAsRibbonsFacingTheCamera)
{
    Camera& cam = MakeCamera(Vec3(0, 0, -5));
    GameObject& beam = world.CreateObject("Beam");
    LineRenderer& line = beam.AddComponent<LineRenderer>();
    // One straight piece along X. A width of 0.2 reaches 0.1 to either side, so the probe at y =
    // 0.3 sees background.
    line.positions = {Vec3(-1, 0, 0), Vec3(1, 0, 0)};
    line.width = 0.2f;
    line.color = Color(1, 1, 0, 1);
    Draw();
    ExpectColour(At(cam.WorldToScreen(Vec3(0.5f, 0, 0))), {255, 255, 0}, 0, "on the beam");
    ExpectColour(At(cam.WorldToScreen(Vec3(0.5f, 0.3f, 0))), {0, 0, 255}, 0, "beside the beam");
    line.SetEnabled(false);
    Draw();
    ExpectColour(At(cam.WorldToScreen(Vec3(0.5f, 0, 0))), {0, 0, 255}, 0, "a disabled beam is gone");
}

TEST_F(RenderGl, ParticlesDrawAsRoundBillboardsBlendedOrAdded)
{
    Camera& cam = MakeCamera(Vec3(0, 0, -5));
    // The settings hold a particle still: no speed, no variation, equal size and colour at both
    // ends and a 10 s life. The disc stays 1 unit wide around its object, so probes can be exact.
    // The corner probe is 0.45 off in x and y, which is 0.64 from the centre: inside the square
    // but beyond the radius of 0.5.
    auto make = [&](Vec3 at, Color colour, bool additive) -> ParticleSystem&
    {
        GameObject& o = world.CreateObject("Sparks");
        o.Xform().SetPosition(at);
        ParticleSystem& p = o.AddComponent<ParticleSystem>();
        p.startSpeed = 0;
        p.variation = 0;
        p.startSize = p.endSize = 1;
        p.startLifetime = 10;
        p.startColor = p.endColor = colour;
        p.additive = additive;
        return p;
    };
    make(Vec3(-1, 0, 0), Color(1, 0, 0, 1), false).Emit(1);
    // Adding green to the blue background gives {0, 255, 255}, while blending at alpha 1 would
    // give pure green. That difference tells the two modes apart.
    make(Vec3(1, 0, 0), Color(0, 1, 0, 1), true).Emit(1);
    world.Step(1.0f / 60);
    const FrameStats& stats = _renderer->Render(world);
    EXPECT_EQ(stats.drawCalls, 2) << "one instanced call per blend mode";
    _renderer->ReadPixels(image);
    ExpectColour(At(cam.WorldToScreen(Vec3(-1, 0, 0))), {255, 0, 0}, 1, "blended particle covers the background");
    ExpectColour(At(cam.WorldToScreen(Vec3(1, 0, 0))), {0, 255, 255}, 1, "additive particle adds to the blue");
    // The square's corner lies outside the disc.
    ExpectColour(At(cam.WorldToScreen(Vec3(-1.45f, 0.45f, 0))), {0, 0, 255}, 1, "round, not square");
}

TEST_F(RenderGl, TheSameSceneGivesTheSameBytesEveryFrame)
{
    MakeCamera(Vec3(0, 6, -8), Vec3(35, 10, 0));
    MakeMesh(MeshKind::Sphere, Vec3(0, 0.5f, 0), Color(0.9f, 0.4f, 0.2f, 1), 0);
    MakeMesh(MeshKind::Capsule, Vec3(1.5f, 1, 0.5f), Color(0.2f, 0.6f, 0.9f, 0.6f), 0);
    MeshRenderer& ground = MakeMesh(MeshKind::Plane, Vec3(0), Color(0.76f, 0.5f, 0.3f, 1), 0);
    ground.Xform().SetLocalScale(Vec3(20, 1, 20));
    ground.materials[0].texture = TextureKind::Checker;
    ground.materials[0].tiling = Vec2(2, 2);
    // Copies the bytes, because the second Draw overwrites the image and a reference would compare
    // the frame with itself. The world is not stepped in between, so a difference could only come
    // from drawing.
    const std::vector<uint8_t> first = Draw().rgba;
    const std::vector<uint8_t> second = Draw().rgba;
    EXPECT_TRUE(first == second);
}

TEST_F(RenderGl, SteadyFramesAllocateNothing)
{
    Camera& cam = MakeCamera(Vec3(0, 8, -8), Vec3(45, 0, 0));
    for (int i = 0; i < 60; ++i)
    {
        const MeshKind kinds[] = {MeshKind::Cube, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Cone};
        // The meshes with i % 7 == 0 are translucent, 9 of the 60 and spread over all four shapes,
        // so opaque and transparent drawing both have work in each frame.
        MeshRenderer& r =
            MakeMesh(kinds[i % 4], Vec3(static_cast<float>(i % 10) - 5, 0, static_cast<float>(i / 10) * 3),
                     Color(0.5f, 0.5f, 0.5f, i % 7 == 0 ? 0.5f : 1), 0);
        // Gives each object a second shape drawn with its material 0, so parts are covered by the
        // measurement as well.
        r.parts = {{MeshKind::Sphere, Vec3(0, 1, 0), Vec3(0), Vec3(0.5f), 0}};
    }
    GameObject& beam = world.CreateObject("Beam");
    beam.AddComponent<LineRenderer>().positions = {Vec3(0), Vec3(2, 1, 5), Vec3(4, 0, 8)};
    GameObject& lamp = world.CreateObject("Thruster");
    lamp.AddComponent<Light>();
    ParticleSystem& sparks = lamp.AddComponent<ParticleSystem>();
    sparks.looping = true;
    sparks.rateOverTime = 60;
    sparks.additive = true;
    CpuImage atlas;
    atlas.width = atlas.height = 4;
    // 4 by 4 pixels of 4 bytes each are 64 bytes, all opaque white.
    atlas.rgba.assign(64, 255);
    DrawList ui;
    ui.vertices = {{{0, 0}, {0, 0}, Color(1)}, {{20, 0}, {1, 0}, Color(1)}, {{20, 20}, {1, 1}, Color(1)}};
    ui.indices = {0, 1, 2, 0, 1, 2};
    // The second command starts at index 3 and brings in an image, so the overlay switches from
    // plain colour to a texture within one frame.
    ui.commands = {{nullptr, 0, 3}, {&atlas, 3, 3}};

    // Runs n frames and returns how many allocations fell inside Render. The counting scope opens
    // after Step, so only the renderer is held to zero and not the simulation. The index starts at
    // 0 on each call, so the measured run begins on the camera path of the warm-up.
    auto frames = [&](int n)
    {
        long counted = 0;
        for (int i = 0; i < n; ++i)
        {
            // The camera sways so that culling, detail and the transparent order keep changing.
            cam.Xform().SetPosition(Vec3(std::sin(static_cast<float>(i) * 0.1f) * 6, 8, -8));
            world.Step(1.0f / 60);
            long allocations = 0;
            alloc_counter::Scope window;
            _renderer->Render(world, &ui);
            allocations += window.Count();
            counted += allocations;
        }
        return counted;
    };
    // Warm-up, so that buffers which grow on first use reach their size before counting matters.
    // The sway repeats about every 63 frames, so 120 frames cover nearly two full swings.
    frames(120);
    EXPECT_EQ(frames(200), 0);
    EXPECT_GT(_renderer->LastFrame().drawCalls, 4) << "the frame really drew meshes, beams, particles and the UI";

    // The counter sees allocations at all, or the line above proves nothing.
    long allocations = 0;
    alloc_counter::Scope window;
    // One allocation and one release must count as 1, so the counter does not include releases.
    delete new int(1);
    allocations += window.Count();
    EXPECT_EQ(allocations, 1);
}

/// Renders a small scene in the game's look (dusty ground with a faint checker, flat-coloured primitives, a
/// little light, a beam, a thruster, a HUD strip) and compares it with tests/golden/render_scene.png.
TEST_F(RenderGl, GoldenSceneMatchesTheReference)
{
    Camera& cam = MakeCamera(Vec3(0, 10, -6), Vec3(55, 0, 0));
    cam.backgroundColor = Color(0.16f, 0.1f, 0.08f, 1); // the chasm beyond the island
    cam.fieldOfView = 50;
    GameObject& sun = world.CreateObject("Sun");
    sun.Xform().SetEulerAngles(Vec3(50, -30, 0));
    Light& light = sun.AddComponent<Light>();
    light.kind = LightType::Directional;
    light.color = Color(1, 0.95f, 0.88f, 1);

    // One unit high and centred at y = -0.5, so its top face is at y = 0 and the heights of the
    // other objects count from there.
    MeshRenderer& ground = MakeMesh(MeshKind::Cube, Vec3(0, -0.5f, 4), Color(0.72f, 0.47f, 0.31f, 1), 0);
    ground.Xform().SetLocalScale(Vec3(12, 1, 20));
    ground.materials[0].texture = TextureKind::Checker;
    ground.materials[0].patternColor = Color(0, 0, 0, 0.05f);
    ground.materials[0].tiling = Vec2(1, -2);

    // The character: a white suit, an orange visor, a grey tank on the back.
    MeshRenderer& player = MakeMesh(MeshKind::Capsule, Vec3(0, 0.8f, 0), Color(0.95f, 0.95f, 0.95f, 1), 0);
    player.Xform().SetLocalScale(Vec3(0.8f));
    // The body keeps material 0; the two pushed here become 1 and 2. The last number of each part
    // picks from this list, the visor 1 and the tank 2, so the order of the pushes matters.
    player.materials.push_back(Material{Color(1, 0.55f, 0.1f, 1)});
    player.materials.push_back(Material{Color(0.45f, 0.5f, 0.55f, 1)});
    player.parts = {{MeshKind::Sphere, Vec3(0, 0.55f, 0.3f), Vec3(0), Vec3(0.6f, 0.35f, 0.3f), 1},
                    {MeshKind::Cube, Vec3(0, 0.2f, -0.5f), Vec3(0), Vec3(0.6f, 0.8f, 0.3f), 2}};
    // A sheep, a mushroom with a dotted cap and a striped bee.
    MeshRenderer& sheep = MakeMesh(MeshKind::Sphere, Vec3(-2, 0.6f, 2.5f), Color(0.97f, 0.97f, 0.95f, 1), 0);
    sheep.Xform().SetLocalScale(Vec3(1.2f, 1, 1.4f));
    sheep.materials.push_back(Material{Color(0.2f, 0.2f, 0.22f, 1)});
    sheep.parts = {{MeshKind::Sphere, Vec3(0, 0.1f, 0.55f), Vec3(0), Vec3(0.45f), 1}};
    MeshRenderer& mushroom = MakeMesh(MeshKind::Cylinder, Vec3(2, 0.4f, 3), Color(0.95f, 0.9f, 0.8f, 1), 0);
    mushroom.Xform().SetLocalScale(Vec3(0.35f, 0.4f, 0.35f));
    MeshRenderer& cap = MakeMesh(MeshKind::Sphere, Vec3(2, 0.9f, 3), Color(0.85f, 0.12f, 0.1f, 1), 0);
    cap.Xform().SetLocalScale(Vec3(1.1f, 0.7f, 1.1f));
    cap.materials[0].texture = TextureKind::Dots;
    cap.materials[0].patternColor = Color(1, 1, 1, 1);
    cap.materials[0].tiling = Vec2(4, 2);
    MeshRenderer& bee = MakeMesh(MeshKind::Capsule, Vec3(1.8f, 1.4f, -0.5f), Color(1, 0.8f, 0.1f, 1), 0);
    // Lays the upright capsule on its side and turns it 30 degrees away from the axis.
    bee.Xform().SetEulerAngles(Vec3(90, 30, 0));
    bee.Xform().SetLocalScale(Vec3(0.5f));
    bee.materials[0].texture = TextureKind::Stripes;
    bee.materials[0].patternColor = Color(0.1f, 0.1f, 0.1f, 1);
    bee.materials[0].tiling = Vec2(1, 3);
    // Loot and landmarks: a green gem, a violet crystal, a translucent dome, a conveyor strip with arrows.
    MeshRenderer& gem = MakeMesh(MeshKind::Cube, Vec3(-0.5f, 0.5f, 5), Color(0.2f, 0.85f, 0.4f, 1), 0.3f);
    gem.Xform().SetEulerAngles(Vec3(45, 45, 0));
    gem.Xform().SetLocalScale(Vec3(0.6f));
    MakeMesh(MeshKind::Cone, Vec3(-2.2f, 0.5f, 6.5f), Color(0.6f, 0.3f, 0.9f, 1), 0);
    MeshRenderer& dome = MakeMesh(MeshKind::Sphere, Vec3(3, 0, 9), Color(0.6f, 0.85f, 0.9f, 0.35f), 0);
    // Four units wide and centred at ground height, so only the upper half shows above the ground.
    // Its alpha of 0.35 makes it the translucent mesh of the scene.
    dome.Xform().SetLocalScale(Vec3(4));
    MeshRenderer& strip = MakeMesh(MeshKind::Cube, Vec3(2.2f, 0.02f, 0.5f), Color(0.3f, 0.3f, 0.35f, 1), 0);
    // 0.05 high and centred at 0.02, so the top stands 0.045 above the ground and the bottom lies
    // 0.005 below it. No face shares a plane with the ground, where the two would compete for the
    // same depth.
    strip.Xform().SetLocalScale(Vec3(1.2f, 0.05f, 3));
    strip.materials[0].texture = TextureKind::Arrows;
    strip.materials[0].patternColor = Color(1, 0.85f, 0.2f, 1);
    strip.materials[0].tiling = Vec2(1, -3);
    // The mining beam, and a thruster glow behind the character.
    GameObject& beam = world.CreateObject("Beam");
    LineRenderer& line = beam.AddComponent<LineRenderer>();
    // The far end is the centre of the gem; whoever moves one has to move the other.
    line.positions = {Vec3(0.2f, 1, 0.3f), Vec3(-0.5f, 0.5f, 5)};
    line.width = 0.12f;
    line.color = Color(1, 0.2f, 0.6f, 1);
    GameObject& lamp = world.CreateObject("Thruster");
    lamp.Xform().SetPosition(Vec3(0, 0.4f, -0.9f));
    Light& glow = lamp.AddComponent<Light>();
    glow.color = Color(1, 0.5f, 0.1f, 1);
    glow.range = 2;
    glow.intensity = 0.8f;
    ParticleSystem& flame = lamp.AddComponent<ParticleSystem>();
    // A fixed seed ties the particles to this system. An automatic one would come from the world's
    // random source, and the picture could change with whatever else draws from it. It is set
    // before Emit so that it applies to the particles made there.
    flame.seed = 7;
    flame.direction = Vec3(0, -0.3f, -1);
    flame.startSpeed = 2;
    flame.startSize = 0.35f;
    flame.endSize = 0.1f;
    flame.startColor = Color(1, 0.7f, 0.2f, 0.9f);
    flame.endColor = Color(1, 0.2f, 0, 0);
    flame.additive = true;
    flame.Emit(12);
    // Ten fixed steps carry the flame 1/6 s onward. Real frame times would give a different
    // picture on each run.
    for (int i = 0; i < 10; ++i)
    {
        world.Step(1.0f / 60);
    }

    DrawList hud;
    const Color bar(0.1f, 0.1f, 0.15f, 0.6f);
    const Color fill(0.2f, 0.8f, 1, 1);
    // Two rectangles: a bar of 100 by 15 pixels and a fill of 67 by 9, set in by 3 pixels. The
    // fill covers 67 of the 94 pixels inside the border, about 71 %.
    hud.vertices = {{{40, 290}, {0, 0}, bar},   {{140, 290}, {1, 0}, bar}, {{140, 305}, {1, 1}, bar},
                    {{40, 305}, {0, 1}, bar},   {{43, 293}, {0, 0}, fill}, {{110, 293}, {1, 0}, fill},
                    {{110, 302}, {1, 1}, fill}, {{43, 302}, {0, 1}, fill}};
    // The first six indices draw the bar and the next six the fill, so the fill lands on top.
    // Neither needs an image, so one command covers all twelve.
    hud.indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    hud.commands = {{nullptr, 0, 12}};
    // Leaves the finished frame in image, which the comparison below reads.
    Draw(&hud);

    testsupport::ExpectMatchesGolden(image, "render_scene");
}

} // namespace
