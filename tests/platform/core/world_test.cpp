/*
 * Exercises the world's object lifecycle and its scene files, largely by comparing logs of hook
 * calls. A Spy component appends its name and hook to the vector that a shared static pointer
 * names; tests change the world, step it, then take the log, which also empties it, so a
 * comparison covers just what happened since the last take. The scene-file tests build worlds from
 * JSON text, which needs the component types registered first, and check field values, references,
 * error messages and copies.
 */
#include "platform/core/registry.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;

namespace
{

/// Records every hook with the name of its object (or its own label), in one shared log, so tests can assert order
/// across objects and across the components of one object.
class Spy : public Component
{
public:
    // One pointer serves all spies, and null turns recording off.
    static inline std::vector<std::string>* log = nullptr;
    std::string label;

    void OnCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void OnFirstFrame() override { Note("first"); }
    void OnFrame() override { Note("frame"); }
    void OnPhysicsStep() override { Note("physics"); }
    void OnDisabled() override { Note("disabled"); }
    void OnDestroyed() override { Note("destroyed"); }
    void OnAppQuit() override { Note("quit"); }

private:
    // A label replaces the object's name in the entry, which is how two spies on one object can be
    // told apart.
    void Note(const char* hook)
    {
        if (log)
        {
            log->push_back((label.empty() ? Object().Name() : label) + ":" + hook);
        }
    }
};

class WorldTest : public ::testing::Test
{
protected:
    void SetUp() override { Spy::log = &log; }
    // The log is declared after the world and so is destroyed before it. Clearing the pointer here
    // means a hook that runs while the world is torn down cannot write to a dead vector.
    void TearDown() override { Spy::log = nullptr; }

    // Swapping with an empty vector returns the entries and clears the log in one go.
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    World world;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(WorldTest, HooksRunInLifecycleOrder)
{
    GameObject& a = world.CreateObject("A");
    a.AddComponent<Spy>();
    EXPECT_EQ(Take(), (Log{"A:created", "A:enabled"}));

    // 1/50 s frames: exactly one physics step each, before the frame hook.
    world.Step(0.02f);
    EXPECT_EQ(Take(), (Log{"A:first", "A:physics", "A:frame"}));

    // Switching off and on runs its hooks at once, while Destroy only marks the object: it still
    // gets the physics and frame hooks of the next step, and goes at the end of it. The
    // first-frame hook does not run a second time.
    a.SetActive(false);
    a.SetActive(true);
    world.Destroy(a);
    EXPECT_EQ(Take(), (Log{"A:disabled", "A:enabled"}));
    world.Step(0.02f);
    EXPECT_EQ(Take(), (Log{"A:physics", "A:frame", "A:disabled", "A:destroyed"}));
    EXPECT_FALSE(world.Find("A"));
}

// Adding a component to an inactive object runs no hook, and neither does stepping the world. The
// created hook is put off until the first activation, where it comes right before the enabled
// hook.
TEST_F(WorldTest, InactiveObjectIsCreatedWhenFirstActivated)
{
    GameObject& a = world.CreateObject("A");
    a.SetActive(false);
    a.AddComponent<Spy>();
    world.Step(0.02f);
    EXPECT_TRUE(Take().empty());

    a.SetActive(true);
    EXPECT_EQ(Take(), (Log{"A:created", "A:enabled"}));
}

TEST_F(WorldTest, ComponentMadeDuringAFrameStartsNextFrame)
{
    struct Maker : Component
    {
        void OnFrame() override
        {
            // Without this guard a new object would be made every frame, and the second log would
            // hold the hooks of another B.
            if (!made)
            {
                made = true;
                GetWorld().CreateObject("B").AddComponent<Spy>();
            }
        }
        bool made = false;
    };
    world.CreateObject("A").AddComponent<Maker>();
    world.Step(0.02f);
    // Made inside the frame walk: created and enabled at once, but no frame hook this frame.
    EXPECT_EQ(Take(), (Log{"B:created", "B:enabled"}));
    world.Step(0.02f);
    EXPECT_EQ(Take(), (Log{"B:first", "B:physics", "B:frame"}));
}

TEST_F(WorldTest, DisabledComponentLeavesTheFrameListAndRejoinsWhenEnabled)
{
    Spy& spy = world.CreateObject("A").AddComponent<Spy>();
    world.Step(0.02f);
    Take();
    // The disabled hook runs inside this call, so the step that follows adds nothing to the log.
    // Enabling again brings back the physics and frame hooks but not the first-frame hook, which
    // has already run.
    spy.SetEnabled(false);
    world.Step(0.02f);
    EXPECT_EQ(Take(), (Log{"A:disabled"}));
    spy.SetEnabled(true);
    world.Step(0.02f);
    EXPECT_EQ(Take(), (Log{"A:enabled", "A:physics", "A:frame"}));
}

TEST_F(WorldTest, DeactivatingAParentDisablesTheSubtreeAndHandlesGoStaleOnFree)
{
    GameObject& parent = world.CreateObject("P");
    GameObject& child = world.CreateObject("C", &parent);
    child.AddComponent<Spy>();
    // Two kinds of weak handle, one to the object and one to its component. Both have to turn
    // false once the child is freed, though only its parent is destroyed.
    ObjectRef childRef = child.Ref();
    Handle<Spy> spy = child.GetComponent<Spy>()->Self<Spy>();
    Take();

    parent.SetActive(false);
    EXPECT_FALSE(child.ActiveInHierarchy());
    EXPECT_EQ(Take(), (Log{"C:disabled"}));

    world.Destroy(parent);
    EXPECT_TRUE(childRef) << "destruction waits for the end of the frame";
    world.Step(0.02f);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(spy);
    // Disabled before, so only its destroyed hook runs.
    EXPECT_EQ(Take(), (Log{"C:destroyed"}));
}

TEST_F(WorldTest, TimeScaleScalesFrameTimeAndClampsLongFrames)
{
    // Half speed turns a 0.1 s step into a deltaTime of 0.05 s. The 5 s step is then cut to 1/3 s,
    // read from the unscaled delta so that the time scale plays no part in the number.
    world.Clock().timeScale = 0.5f;
    world.Step(0.1f);
    EXPECT_FLOAT_EQ(world.Clock().deltaTime, 0.05f);
    world.Step(5.0f);
    EXPECT_FLOAT_EQ(world.Clock().unscaledDeltaTime, 1.0f / 3.0f);
    world.Clock().timeScale = 0;
    Spy& spy = world.CreateObject("A").AddComponent<Spy>();
    (void)spy;
    // This step uses up the created, enabled and first-frame entries, which are thrown away so
    // that the next one shows a plain frozen frame.
    world.Step(0.02f);
    Take();
    world.Step(0.02f);
    // Frozen: frame hooks still run, physics does not.
    EXPECT_EQ(Take(), (Log{"A:frame"}));
}

TEST_F(WorldTest, DelayedCallsSurviveDisableButRoutinesEndOnDeactivation)
{
    GameObject& a = world.CreateObject("A");
    Spy& spy = a.AddComponent<Spy>();
    int calls = 0, waits = 0;
    // Delayed calls are cancelled by name. If "Other" were to run after all, calls would end at
    // 101 instead of 1.
    spy.Invoke("Hide", 0.1f, [&] { ++calls; });
    spy.Invoke("Other", 0.1f, [&] { calls += 100; });
    spy.CancelInvoke("Other");
    spy.StartWait(0.1f, [&] { ++waits; });
    // The component stays disabled for the rest of the test, since switching the object back on
    // does not enable it. "Hide" must run all the same, while the routine ends when the object is
    // deactivated.
    spy.SetEnabled(false);
    a.SetActive(false);
    a.SetActive(true);
    EXPECT_TRUE(spy.IsInvoking("Hide"));
    // Ten frames at 60 fps are about 0.167 s, past the 0.1 s delay.
    world.StepFrames(10);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(waits, 0);
    EXPECT_FALSE(spy.IsInvoking("Hide"));

    // A wait started after the reactivation does run, even on the disabled component. The thirty
    // frozen frames do not count towards it; the ten that follow are enough.
    spy.StartWait(0.1f, [&] { ++waits; });
    world.Clock().timeScale = 0;
    world.StepFrames(30);
    EXPECT_EQ(waits, 0) << "waits run on game time";
    world.Clock().timeScale = 1;
    world.StepFrames(10);
    EXPECT_EQ(waits, 1);
}

TEST_F(WorldTest, SceneLoadFreesSceneObjectsButKeepsPersistentOnes)
{
    struct Source : SceneSource
    {
        bool Build(World& w, int index) override
        {
            w.CreateObject("Scene" + std::to_string(index)).AddComponent<Spy>();
            return true;
        }
        int Count() const override { return 3; }
    } source;
    // The world keeps using this source for the loads below, so it has to stay alive until the
    // last of them.
    world.SetSceneSource(&source);
    GameObject& keeper = world.CreateObject("Keeper");
    keeper.AddComponent<Spy>();
    world.MarkPersistent(keeper);
    ASSERT_TRUE(world.LoadSceneNow(1));
    Take();

    // Only queued here: the old scene's object can still be found until the next step carries out
    // the load.
    world.LoadScene(2);
    EXPECT_TRUE(world.Find("Scene1")) << "a load waits for the frame boundary";
    world.Step(0.02f);
    EXPECT_FALSE(world.Find("Scene1"));
    EXPECT_TRUE(world.Find("Scene2"));
    EXPECT_TRUE(world.Find("Keeper"));
    EXPECT_EQ(world.LoadHistory(), (std::vector<int>{1, 2}));
    // The order of the first four entries shows that the old scene is fully torn down before the
    // new one is built. Keeper's hooks may only come after them, as it is neither destroyed nor
    // created again.
    const Log l = Take();
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ((Log{l[0], l[1], l[2], l[3]}),
              (Log{"Scene1:disabled", "Scene1:destroyed", "Scene2:created", "Scene2:enabled"}));
    // Index 7 is outside the Count() of 3. Build itself would have returned true, so the refusal
    // has to come from the world.
    EXPECT_FALSE(world.LoadSceneNow(7));
}

TEST_F(WorldTest, HooksRunParentBeforeChildrenAndSiblingsInOrder)
{
    // P holds two components and two children; C1 has a child of its own. Built as a scene file builds it: inside
    // a batch, each object's components before its children.
    world.BeginHookBatch();
    GameObject& p = world.CreateObject("P");
    // The label is set after AddComponent returns, which is in time only because the batch holds
    // back the created and enabled hooks. Outside a batch they would be logged under the object's
    // name, P.
    p.AddComponent<Spy>().label = "P1";
    p.AddComponent<Spy>().label = "P2";
    GameObject& c1 = world.CreateObject("C1", &p);
    Spy& c1Spy = c1.AddComponent<Spy>();
    world.CreateObject("G", &c1).AddComponent<Spy>();
    world.CreateObject("C2", &p).AddComponent<Spy>();
    EXPECT_TRUE(Take().empty()) << "held back until the batch closes";
    world.EndHookBatch();
    EXPECT_EQ(Take(), (Log{"P1:created", "P1:enabled", "P2:created", "P2:enabled", "C1:created", "C1:enabled",
                           "G:created", "G:enabled", "C2:created", "C2:enabled"}));

    world.Step(0.02f);
    EXPECT_EQ(Take(),
              (Log{"P1:first", "P2:first", "C1:first", "G:first", "C2:first", "P1:physics", "P2:physics", "C1:physics",
                   "G:physics", "C2:physics", "P1:frame", "P2:frame", "C1:frame", "G:frame", "C2:frame"}));

    // Per-frame order is the order components went live: one enabled again goes to the back.
    c1Spy.SetEnabled(false);
    c1Spy.SetEnabled(true);
    Take();
    world.Step(0.02f);
    EXPECT_EQ(Take(), (Log{"P1:physics", "P2:physics", "G:physics", "C2:physics", "C1:physics", "P1:frame", "P2:frame",
                           "G:frame", "C2:frame", "C1:frame"}));

    // A subtree switched off or on runs parent first, then each child's subtree in order.
    p.SetActive(false);
    EXPECT_EQ(Take(), (Log{"P1:disabled", "P2:disabled", "C1:disabled", "G:disabled", "C2:disabled"}));
    p.SetActive(true);
    EXPECT_EQ(Take(), (Log{"P1:enabled", "P2:enabled", "C1:enabled", "G:enabled", "C2:enabled"}));
    // Switching the whole subtree off and on makes every component go live again in tree order, so
    // C1, last in line a moment ago, is back ahead of G.
    world.Step(0.02f);
    EXPECT_EQ(Take(), (Log{"P1:physics", "P2:physics", "C1:physics", "G:physics", "C2:physics", "P1:frame", "P2:frame",
                           "C1:frame", "G:frame", "C2:frame"}));

    world.Quit();
    EXPECT_EQ(Take(), (Log{"P1:quit", "P2:quit", "C1:quit", "G:quit", "C2:quit"}));

    world.Destroy(p);
    world.Step(0.02f);
    const Log l = Take();
    // Five spies with four entries each: physics and frame from the last step, then disabled and
    // destroyed. The first ten are skipped. In the rest, the whole subtree is disabled before any
    // part of it is destroyed.
    ASSERT_EQ(l.size(), 20u);
    EXPECT_EQ((Log(l.begin() + 10, l.end())),
              (Log{"P1:disabled", "P2:disabled", "C1:disabled", "G:disabled", "C2:disabled", "P1:destroyed",
                   "P2:destroyed", "C1:destroyed", "G:destroyed", "C2:destroyed"}));
}

// Sets up one live component next to others that are not: disabled itself, on an object that was
// never active, on one switched off after it ran, under an inactive parent, and under the asset
// root. Only the first may hear of the quit, and a second Quit runs no hooks.
TEST_F(WorldTest, QuitReachesOnlyLiveComponents)
{
    world.CreateObject("Live").AddComponent<Spy>();
    world.CreateObject("Disabled").AddComponent<Spy>().SetEnabled(false);
    GameObject& inactive = world.CreateObject("Inactive");
    inactive.SetActive(false);
    inactive.AddComponent<Spy>();
    GameObject& wasOn = world.CreateObject("SwitchedOff");
    wasOn.AddComponent<Spy>();
    wasOn.SetActive(false);
    world.CreateObject("UnderInactive", &inactive).AddComponent<Spy>();
    world.CreateObject("Template", &world.AssetRoot()).AddComponent<Spy>();
    world.StepFrames(1);
    Take();

    world.Quit();
    EXPECT_EQ(Take(), (Log{"Live:quit"}));
    EXPECT_TRUE(world.Quitting());
    world.Quit();
    EXPECT_TRUE(Take().empty()) << "once";
}

/// A component with designer fields and references, registered the way game components are.
class Turret : public Component
{
public:
    // The defaults matter to the tests: a field whose value in the file is rejected keeps the one
    // given here, such as ammo at 3.
    float range = 10;
    int ammo = 3;
    std::string label = "none";
    Vec3 offset{0};
    ObjectRef muzzle;
    // Written as an object path in the file, like muzzle, but it resolves to the Turret on that
    // object and is an error if there is none.
    Handle<Turret> buddy;
    std::vector<ObjectRef> targets;
};

class SceneFileTest : public ::testing::Test
{
protected:
    // Runs once for the suite, as the registry is shared by the whole process. The strings are the
    // type and field names that the JSON below uses, so renaming one here breaks the scenes that
    // mention it.
    static void SetUpTestSuite()
    {
        Registry::Instance()
            .Register<Turret>("Turret")
            .Field("range", &Turret::range)
            .Field("ammo", &Turret::ammo)
            .Field("label", &Turret::label)
            .Field("offset", &Turret::offset)
            .Field("muzzle", &Turret::muzzle)
            .Field("buddy", &Turret::buddy)
            .Field("targets", &Turret::targets);
        Registry::Instance().Register<Spy>("Spy").Field("label", &Spy::label);
    }
    void SetUp() override { world.GetTrace().SetQuiet(true); }

    World world;
    // The tests hand over their JSON as text, so no scene has to exist under this root.
    SceneFiles files{"/nonexistent"};
};

TEST_F(SceneFileTest, BuildsObjectsFieldsAndReferences)
{
    // Base comes first but refers to Other, which follows it, so references can be resolved only
    // after the objects they name have been built. Other is inactive, and paths must reach it even
    // so.
    const char* scene = R"({"objects": [
        {"name": "Base", "position": [1, 2, 3], "tag": "Player", "components": [
            {"type": "Turret", "range": 25.5, "ammo": 7, "label": "left", "offset": [0, 1, 0],
             "muzzle": "/Base/Barrel", "buddy": "/Other", "targets": ["/Other", "/Base"]}],
         "children": [{"name": "Barrel", "position": [0, 0, 2]}]},
        {"name": "Other", "active": false, "components": [{"type": "Turret"}]}
    ]})";
    ASSERT_TRUE(files.BuildText(world, scene, "test.json")) << files.Errors().front();
    GameObject* base = world.Find("/Base");
    ASSERT_TRUE(base);
    auto* t = base->GetComponent<Turret>();
    ASSERT_TRUE(t);
    EXPECT_FLOAT_EQ(t->range, 25.5f);
    EXPECT_EQ(t->ammo, 7);
    EXPECT_EQ(t->label, "left");
    EXPECT_EQ(t->muzzle.Get(), base->FindChild("Barrel"));
    // The file gives positions relative to the parent: Base at (1, 2, 3) plus Barrel at (0, 0, 2)
    // makes (1, 2, 5) in the world.
    EXPECT_EQ(base->FindChild("Barrel")->Xform().Position(), Vec3(1, 2, 5));
    ASSERT_TRUE(t->buddy);
    EXPECT_EQ(&t->buddy->Object(), t->targets[0].Get());
    EXPECT_FALSE(t->targets[0]->ActiveSelf());
}

TEST_F(SceneFileTest, SceneFileObjectsRunChildrenBeforeParentsAndSiblingsInFileOrder)
{
    std::vector<std::string> log;
    // This fixture does not set up the log, so the test points the spies at its own vector and
    // clears the pointer before that vector goes out of scope.
    Spy::log = &log;
    const char* scene = R"({"objects": [
        {"name": "P", "components": [{"type": "Spy"}], "children": [
            {"name": "C1", "components": [{"type": "Spy"}], "children": [{"name": "G", "components": [{"type": "Spy"}]}]},
            {"name": "C2", "components": [{"type": "Spy"}]}]},
        {"name": "Q", "components": [{"type": "Spy"}]}
    ]})";
    ASSERT_TRUE(files.BuildText(world, scene, "order.json")) << files.Errors().front();
    world.Step(0.02f);
    Spy::log = nullptr;
    // The loader builds an object's children before its own components (its keys are read in name order), and a
    // batch runs objects in the order they were first touched: children before their parent, siblings in order.
    EXPECT_EQ(log, (Log{"G:created", "G:enabled", "C1:created", "C1:enabled", "C2:created", "C2:enabled", "P:created",
                        "P:enabled", "Q:created", "Q:enabled",  "G:first",    "C1:first",   "C2:first",   "P:first",
                        "Q:first",   "G:physics", "C1:physics", "C2:physics", "P:physics",  "Q:physics",  "G:frame",
                        "C1:frame",  "C2:frame",  "P:frame",    "Q:frame"}));
}

// Each row holds a broken scene and a piece of text that the first error must contain, so the
// wording and the path to the field are part of what is checked. The closing part shows that a bad
// field costs only itself.
TEST_F(SceneFileTest, BadInputNamesFileObjectAndFieldAndLoadsTheRest)
{
    struct Case
    {
        const char* why;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"not JSON at all", "{objects: [", "bad.json: not valid JSON"},
        {"no objects list", R"({"things": []})", "bad.json: expected"},
        {"unknown component type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "bad.json: object 'A', field 'components[0]': unknown component type 'Nope'"},
        {"wrong field type", R"({"objects": [{"name": "A", "components": [{"type": "Turret", "ammo": "many"}]}]})",
         "object 'A', field 'Turret.ammo': expected a number"},
        {"fraction for an int", R"({"objects": [{"name": "A", "components": [{"type": "Turret", "ammo": 1.5}]}]})",
         "field 'Turret.ammo': expected a whole number"},
        {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Turret", "rnage": 1}]}]})",
         "field 'Turret.rnage': no such field"},
        {"reference to nothing",
         R"({"objects": [{"name": "A", "components": [{"type": "Turret", "muzzle": "/Nope"}]}]})",
         "object 'A', field 'Turret.muzzle': reference '/Nope' names nothing"},
        {"reference to an object without the component",
         R"({"objects": [{"name": "A", "components": [{"type": "Turret", "buddy": "/B"}]}, {"name": "B"}]})",
         "field 'Turret.buddy': '/B' has no component of the referenced type"},
        {"vector of the wrong size", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
         "object 'A', field 'position': expected an array of 3 numbers"},
        {"missing template", R"({"objects": [{"name": "A", "template": "Ghost"}]})", "no template \"Ghost\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // A new world per row keeps one row's objects from answering another's paths. The loader
        // is shared, so its error list must start afresh with each build for front() to belong to
        // this row.
        World w;
        w.GetTrace().SetQuiet(true);
        EXPECT_FALSE(files.BuildText(w, c.text, "bad.json"));
        ASSERT_FALSE(files.Errors().empty());
        EXPECT_NE(files.Errors().front().find(c.expected), std::string::npos) << files.Errors().front();
    }
    // What could be read is still built.
    World w;
    w.GetTrace().SetQuiet(true);
    // The text given for ammo is refused and the default of 3 stays, while range, in the same
    // component, still gets its 4.
    files.BuildText(w, R"({"objects": [{"name": "A", "components": [{"type": "Turret", "ammo": "x", "range": 4}]}]})",
                    "bad.json");
    ASSERT_TRUE(w.Find("A"));
    EXPECT_FLOAT_EQ(w.Find("A")->GetComponent<Turret>()->range, 4.0f);
    EXPECT_EQ(w.Find("A")->GetComponent<Turret>()->ammo, 3);
}

TEST_F(SceneFileTest, InstantiateDeepCopiesAndRepointsInnerReferences)
{
    const char* scene = R"({"objects": [
        {"name": "Proto", "active": false, "components": [{"type": "Turret", "muzzle": "/Proto/Tip", "buddy": "/Outside"}],
         "children": [{"name": "Tip", "position": [0, 0, 1]}]},
        {"name": "Outside", "components": [{"type": "Turret"}]}
    ]})";
    ASSERT_TRUE(files.BuildText(world, scene, "copy.json")) << files.Errors().front();
    // Proto is picked by its place among the roots, and the name check below stops the test if
    // that order ever changes.
    GameObject& proto = *world.Find("Outside")->GetWorld().Roots()[1];
    ASSERT_EQ(proto.Name(), "Proto");
    GameObject& copy = world.Instantiate(proto);
    EXPECT_EQ(copy.Name(), "Proto");
    auto* t = copy.GetComponent<Turret>();
    ASSERT_TRUE(t);
    // Copy and original share a name, so the checks compare pointers; a path lookup could not tell
    // the two apart.
    EXPECT_EQ(t->muzzle.Get(), copy.FindChild("Tip")) << "inside the copy: points at the copy's own child";
    EXPECT_EQ(t->buddy.Get(), world.Find("Outside")->GetComponent<Turret>()) << "outside: unchanged";
    EXPECT_NE(&copy, &proto);
}

} // namespace
