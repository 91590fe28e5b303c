/*
 * Checks that renderers in a world turn into the right draw batches, that the built-in meshes are
 * well formed, and that scene text sets up the render components. The batch tests add objects to a
 * world, call Build to run the batcher from one fixed camera, then read its batches, instance list
 * and cull count. A batch is a range in the instance list, so the tests follow a batch's `first`
 * to an instance to see which object it draws. The mesh, blend shape and scene text tests open no
 * window and use no batcher.
 */
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/internal/batch.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/meshes.h"
#include "platform/render/render.h"
#include "platform/render/render_scene.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

using namespace platform;

namespace
{

class BatchTest : public ::testing::Test
{
protected:
    // Returns the renderer itself so that a test can go on to scale, disable or destroy it. The
    // alpha of `color` decides whether the object lands among the opaque or the transparent
    // batches.
    MeshRenderer& Add(MeshKind mesh, Vec3 position, Color color = Color(1))
    {
        GameObject& o = world.CreateObject("Thing");
        o.Xform().SetPosition(position);
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.mesh = mesh;
        r.materials[0].color = color;
        return r;
    }
    /// A camera at the origin looking down +Z, 960 pixels tall.
    void Build()
    {
        const Mat4 view = glm::lookAtLH(Vec3(0), kForward, kUp);
        const Mat4 proj = glm::perspectiveLH_NO(glm::radians(60.0f), 540.0f / 960.0f, 0.3f, 500.0f);
        // The last argument is how many pixels tall one unit is at distance 1: 1 / tan(30 degrees)
        // is about 1.732, times half of 960 gives about 831. Dividing by the distance gives the
        // size on screen.
        batcher.Build(RenderScene::Of(world), proj * view, Vec3(0), proj[1][1] * 480);
    }
    uint32_t Total(const std::vector<DrawBatch>& batches)
    {
        uint32_t n = 0;
        for (const DrawBatch& b : batches)
        {
            n += b.count;
        }
        return n;
    }

    World world;
    SceneBatcher batcher;
};

TEST_F(BatchTest, IdenticalMeshesShareOneBatchWhateverTheirColours)
{
    for (int i = 0; i < 300; ++i)
    {
        // A grid of 20 columns and 15 rows, x from -10 to 9 and y from -7 to 7. At depth 40 the
        // view reaches about 13 units to each side and 23 up and down, so no cube is culled and
        // all 300 must be counted.
        Add(MeshKind::Cube, Vec3(static_cast<float>(i % 20) - 10, static_cast<float>(i / 20) - 7, 40),
            Color(static_cast<float>(i % 3) / 2, 0.5f, 0.2f, 1));
    }
    Build();
    ASSERT_EQ(batcher.Opaque().size(), 1u);
    EXPECT_EQ(batcher.Opaque()[0].count, 300u);
    EXPECT_TRUE(batcher.Transparent().empty());

    Add(MeshKind::Sphere, Vec3(0, 0, 10));
    Add(MeshKind::Sphere, Vec3(1, 0, 10));
    MeshRenderer& composite = Add(MeshKind::None, Vec3(0, 0, 12));
    composite.parts = {{MeshKind::Capsule, Vec3(0), Vec3(0), Vec3(1), 0},
                       {MeshKind::Cube, Vec3(0, 1, 0), Vec3(0), Vec3(0.5f), 0}};
    // A second Build on the same batcher has to replace the first result; if it added to it, the
    // total below would include the first 300 cubes again.
    Build();
    // Cubes (now 301), spheres, capsules: one batch per mesh kind.
    ASSERT_EQ(batcher.Opaque().size(), 3u);
    // 301 cubes, 2 spheres and 1 capsule. The composite's own mesh is None and adds nothing; its
    // two parts are counted one by one, and its cube joins the batch of the plain cubes.
    EXPECT_EQ(Total(batcher.Opaque()), 304u);
}

TEST_F(BatchTest, TransparentInstancesAreSortedFarToNearAfterTheOpaqueOnes)
{
    Add(MeshKind::Cube, Vec3(0, 0, 20));
    Add(MeshKind::Sphere, Vec3(0, 0, 5), Color(1, 0, 0, 0.5f));
    Add(MeshKind::Sphere, Vec3(0, 0, 30), Color(0, 1, 0, 0.5f));
    Add(MeshKind::Cube, Vec3(0, 0, 15), Color(0, 0, 1, 0.5f));
    Add(MeshKind::Cube, Vec3(0, 0, 25), Color(1, 1, 1, 0)); // fully faded out: not drawn at all
    Build();
    ASSERT_EQ(batcher.Opaque().size(), 1u);
    const auto& t = batcher.Transparent();
    // By distance the order is sphere at 30, cube at 15, sphere at 5. Joining the two spheres into
    // one batch would draw the near one before the cube behind it and blend wrongly, so three
    // batches are needed.
    ASSERT_EQ(t.size(), 3u) << "runs break where the mesh changes";
    EXPECT_EQ(t[0].mesh, MeshKind::Sphere);
    EXPECT_EQ(t[1].mesh, MeshKind::Cube);
    EXPECT_EQ(t[2].mesh, MeshKind::Sphere);
    const auto& inst = batcher.Instances();
    // Opaque and transparent instances share one list. The single opaque cube takes index 0, so
    // the first transparent one is at 1.
    EXPECT_EQ(t[0].first, 1u);
    EXPECT_FLOAT_EQ(inst[t[0].first].model[3].z, 30);
    EXPECT_FLOAT_EQ(inst[t[1].first].model[3].z, 15);
    EXPECT_FLOAT_EQ(inst[t[2].first].model[3].z, 5);
}

TEST_F(BatchTest, OnlyEnabledRenderersInViewAreDrawn)
{
    Add(MeshKind::Cube, Vec3(0, 0, 10));
    Add(MeshKind::Cube, Vec3(0, 0, -10));  // behind the camera
    Add(MeshKind::Cube, Vec3(200, 0, 10)); // far off to the side
    MeshRenderer& big = Add(MeshKind::Cube, Vec3(7, 0, 10));
    // At depth 10 the view ends about 3.2 units to the side. The centre at x = 7 is outside, but
    // the scaled cube spans 2 to 12, so culling by the centre alone would lose it.
    big.Xform().SetLocalScale(Vec3(10)); // centre outside, body reaching into the view
    Add(MeshKind::Cube, Vec3(0, 1, 10)).SetEnabled(false);
    MeshRenderer& inactive = Add(MeshKind::Cube, Vec3(0, 2, 10));
    inactive.Object().SetActive(false);
    MeshRenderer& destroyed = Add(MeshKind::Cube, Vec3(0, 3, 10));
    world.Destroy(destroyed.Object());
    // The step lets a frame pass after the destroy, so the test says nothing about a Build made
    // between the two.
    world.Step(1.0f / 60);
    Build();
    EXPECT_EQ(Total(batcher.Opaque()), 2u);
    // Only the two objects outside the view count as culled. The disabled, inactive and destroyed
    // ones are left out before the view test and must not raise this number.
    EXPECT_EQ(batcher.Culled(), 2);
}

TEST_F(BatchTest, RoundMeshesSmallOnScreenUseLowDetail)
{
    // One unit at distance 10 is about 83 pixels tall here; at 40 it is about 21.
    Add(MeshKind::Sphere, Vec3(0, 0, 10));
    Add(MeshKind::Sphere, Vec3(0, 0, 40));
    Add(MeshKind::Cube, Vec3(1, 0, 10));
    Add(MeshKind::Cube, Vec3(1, 0, 40));
    Build();
    ASSERT_EQ(batcher.Opaque().size(), 3u) << "cubes stay one batch at any distance";
    int low = 0, high = 0;
    for (const DrawBatch& b : batcher.Opaque())
    {
        if (b.mesh == MeshKind::Sphere)
        {
            (b.detail == MeshDetail::Low ? low : high) += static_cast<int>(b.count);
            // Tells that the right sphere got the low detail, not merely that one of them did: the
            // far one is at z = 40, the near one at z = 10.
            EXPECT_FLOAT_EQ(batcher.Instances()[b.first].model[3].z, b.detail == MeshDetail::Low ? 40.0f : 10.0f);
        }
    }
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 1);
    // Low detail has to save something worth the extra batch: at most a third of the indices.
    EXPECT_LE(BuildMesh(MeshKind::Sphere, MeshDetail::Low).indices.size(),
              BuildMesh(MeshKind::Sphere, MeshDetail::High).indices.size() / 3);
}

TEST_F(BatchTest, MirroredModelsGetTheirOwnBatch)
{
    Add(MeshKind::Cube, Vec3(-1, 0, 10));
    // A negative scale on one axis turns the winding of the triangles round, so front faces would
    // be taken for back faces. Such instances cannot share a draw with the unmirrored ones.
    Add(MeshKind::Cube, Vec3(1, 0, 10)).Xform().SetLocalScale(Vec3(-1, 1, 1));
    Build();
    ASSERT_EQ(batcher.Opaque().size(), 2u);
    EXPECT_NE(batcher.Opaque()[0].mirrored, batcher.Opaque()[1].mirrored);
}

TEST(RenderMeshes, TrianglesFaceOutwardAndNormalsAreUnitLength)
{
    for (MeshKind k :
         {MeshKind::Cube, MeshKind::Sphere, MeshKind::Capsule, MeshKind::Cylinder, MeshKind::Plane, MeshKind::Cone})
    {
        SCOPED_TRACE(static_cast<int>(k));
        const MeshGeometry g = BuildMesh(k);
        ASSERT_FALSE(g.indices.empty());
        ASSERT_EQ(g.indices.size() % 3, 0u);
        for (size_t i = 0; i < g.indices.size(); i += 3)
        {
            const MeshVertex& a = g.vertices[g.indices[i]];
            const MeshVertex& b = g.vertices[g.indices[i + 1]];
            const MeshVertex& c = g.vertices[g.indices[i + 2]];
            // The direction of this product follows the index order, so it checks the winding. For
            // example, a at the origin, b at +Z and c at +X give +Y, which is right for the plane.
            const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
            ASSERT_GT(glm::length(n), 0) << "no degenerate triangles";
            // Every shape is convex about the origin (the plane faces +Y): faces point away from the centre and
            // agree with their vertex normals.
            const Vec3 centroid = (a.position + b.position + c.position) / 3.0f;
            // The plane lies in y = 0, so its centroid is at right angles to its normal and the
            // dot product would be 0; it needs a direction of its own.
            const Vec3 outward = k == MeshKind::Plane ? kUp : centroid;
            EXPECT_GT(glm::dot(n, outward), 0) << "triangle " << i / 3;
            EXPECT_GT(glm::dot(n, a.normal + b.normal + c.normal), 0) << "triangle " << i / 3;
        }
        for (const MeshVertex& v : g.vertices)
        {
            EXPECT_NEAR(glm::length(v.normal), 1, 1e-4f);
            // The radius has to enclose every vertex. The small allowance is for rounding, since
            // vertices may lie exactly on it.
            EXPECT_LE(glm::length(v.position), g.radius + 1e-5f);
        }
    }
    EXPECT_TRUE(BuildMesh(MeshKind::None).indices.empty());
}

TEST(RenderMeshes, BuiltInSizesMatchTheirDescription)
{
    struct Case
    {
        MeshKind kind;
        Vec3 extent;
    };
    // Extents are full sizes along each axis, not half sizes. They hold for both details, so a
    // coarse ring still needs vertices on both axes: six segments starting on X would reach only
    // 0.433 along Z, giving 0.866 where 1 is wanted.
    const Case cases[] = {
        {MeshKind::Cube, {1, 1, 1}},     {MeshKind::Sphere, {1, 1, 1}}, {MeshKind::Capsule, {1, 2, 1}},
        {MeshKind::Cylinder, {1, 2, 1}}, {MeshKind::Plane, {1, 0, 1}},  {MeshKind::Cone, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.kind));
        for (MeshDetail detail : {MeshDetail::High, MeshDetail::Low})
        {
            // The bounds start inside out so that the first vertex sets both. A mesh without
            // vertices would leave them so and fail the size check.
            Vec3 lo(1e9f), hi(-1e9f);
            for (const MeshVertex& v : BuildMesh(c.kind, detail).vertices)
            {
                lo = glm::min(lo, v.position);
                hi = glm::max(hi, v.position);
            }
            EXPECT_NEAR(glm::length((hi - lo) - c.extent), 0, 1e-4f);
            EXPECT_NEAR(glm::length(hi + lo), 0, 1e-4f) << "centred on the origin";
        }
    }
}

TEST(BlendShape, WeightMovesAndTurnsThePartBetweenShutAndOpen)
{
    World world;
    GameObject& chest = world.CreateObject("Chest");
    GameObject& lid = world.CreateObject("Lid", &chest);
    lid.Xform().SetLocalPosition(Vec3(0, 0.5f, 0));
    // The chest is inactive while the renderer is added and filled in, so the part name and open
    // pose are already set when it becomes active.
    chest.SetActive(false);
    BlendShapeRenderer& r = chest.AddComponent<BlendShapeRenderer>();
    r.part = "Lid";
    r.openPosition = Vec3(0, 0.2f, -0.4f);
    r.openRotation = Vec3(-100, 0, 0);
    chest.SetActive(true);

    struct Case
    {
        const char* why;
        float weight;
        float expected;
    };
    const Case cases[] = {
        {"half open", 50, 50}, {"fully open", 100, 100},    {"clamped above 100", 140, 100},
        {"shut", 0, 0},        {"clamped below 0", -20, 0},
    };
    // One renderer goes through all the cases in turn. Returning from 100 to 0 must bring the lid
    // back to its starting place, which fails if offsets pile up instead of being measured from
    // the shut pose.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        r.SetBlendShapeWeight(0, c.weight);
        const float w = c.expected / 100;
        EXPECT_FLOAT_EQ(r.GetBlendShapeWeight(0), c.expected);
        // At weight 50 the lid is halfway: (0, 0.5, 0) plus half of (0, 0.2, -0.4) is (0, 0.6,
        // -0.2), turned by -50 degrees.
        EXPECT_NEAR(glm::length(lid.Xform().LocalPosition() - (Vec3(0, 0.5f, 0) + r.openPosition * w)), 0, 1e-5f);
        const Quat expected = EulerDegrees(Vec3(-100 * w, 0, 0));
        // The absolute value is needed because a quaternion and its negative are the same
        // rotation. The limit allows an error of about half a degree.
        EXPECT_GT(std::abs(glm::dot(lid.Xform().LocalRotation(), expected)), 0.99999f);
    }
    r.SetBlendShapeWeight(1, 80);
    EXPECT_FLOAT_EQ(r.GetBlendShapeWeight(1), 0) << "only blend shape 0 exists";
    EXPECT_FLOAT_EQ(r.GetBlendShapeWeight(0), 0);
}

TEST(RenderComponents, SceneFilesSetMaterialsPartsLightsAndCameras)
{
    // The scene text names components by type, so the types have to be registered before it is
    // read. Both scene tests do this and may run in one process, so registering twice must do no
    // harm.
    RegisterRenderComponents();
    World world;
    world.GetTrace().SetQuiet(true);
    SceneFiles files(GAME_ASSETS_DIR);
    const char* scene = R"({"objects": [
        {"name": "Ground", "components": [{"type": "MeshRenderer", "mesh": "Plane",
            "materials": [{"color": "#C2804D", "texture": "Checker", "tiling": [1, -4], "offset": [0, 0.5]}]}]},
        {"name": "Bee", "components": [{"type": "MeshRenderer", "mesh": "None",
            "materials": [{"color": [1, 0.8, 0]}, {"color": [0.1, 0.1, 0.1, 0.5], "emission": 1}],
            "parts": [{"mesh": "Capsule", "scale": [0.5, 0.5, 0.5], "material": 1}]}]},
        {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light", "kind": "Directional"}]},
        {"name": "Cam", "components": [{"type": "Camera", "fieldOfView": 45, "backgroundColor": "#88AACC"}]}
    ]})";
    ASSERT_TRUE(files.BuildText(world, scene, "test.json"));
    const MeshRenderer* ground = world.Find("Ground")->GetComponent<MeshRenderer>();
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->mesh, MeshKind::Plane);
    ASSERT_EQ(ground->materials.size(), 1u);
    EXPECT_EQ(ground->materials[0].texture, TextureKind::Checker);
    EXPECT_EQ(ground->materials[0].tiling, Vec2(1, -4));
    // Hex colours are scaled straight to 0..1 with no gamma step: 0xC2 is 194, and 194 / 255 is
    // about 0.761.
    EXPECT_NEAR(ground->materials[0].color.x, 0xC2 / 255.0f, 1e-4f);
    const MeshRenderer* bee = world.Find("Bee")->GetComponent<MeshRenderer>();
    ASSERT_EQ(bee->parts.size(), 1u);
    // An index into the renderer's own `materials`, counted from 0, so this is the half
    // transparent, glowing one.
    EXPECT_EQ(bee->parts[0].material, 1);
    EXPECT_FLOAT_EQ(bee->materials[1].color.w, 0.5f);
    EXPECT_FLOAT_EQ(bee->materials[1].emission, 1);
    EXPECT_FLOAT_EQ(world.Find("Cam")->GetComponent<Camera>()->fieldOfView, 45);
    // The ground and the bee; a part belongs to its renderer and is not listed as one.
    EXPECT_EQ(RenderScene::Of(world).MeshRenderers().size(), 2u);
    EXPECT_EQ(Camera::Main(), world.Find("Cam")->GetComponent<Camera>());
}

TEST(RenderComponents, BadFieldsAreReportedWithTheirNames)
{
    RegisterRenderComponents();
    World world;
    world.GetTrace().SetQuiet(true);
    SceneFiles files(GAME_ASSETS_DIR);
    const char* scene = R"({"objects": [{"name": "Box", "components": [{"type": "MeshRenderer", "mesh": "Teapot",
        "materials": [{"texture": "Marble", "shininess": 3}]}]}]})";
    // A false result means that something was wrong, not that nothing was built: the box is looked
    // up further down.
    EXPECT_FALSE(files.BuildText(world, scene, "bad.json"));
    std::string all;
    for (const std::string& e : files.Errors())
    {
        // Joined into one text so that the checks depend neither on the order of the errors nor on
        // how they are split up.
        all += e + "\n";
    }
    EXPECT_NE(all.find("Teapot"), std::string::npos) << all;
    EXPECT_NE(all.find("Marble"), std::string::npos) << all;
    EXPECT_NE(all.find("shininess"), std::string::npos) << all;
    // What could be read is still built, with defaults where the file was wrong.
    const MeshRenderer* box = world.Find("Box")->GetComponent<MeshRenderer>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mesh, MeshKind::Cube);
}

} // namespace
