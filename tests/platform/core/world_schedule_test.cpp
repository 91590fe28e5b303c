/*
 * Checks that a 0.2 s wait lasts 0.2 s of game time wherever in the frame it was made, for tweens,
 * delayed calls and waiting routines. Building the scene adds one component and then sets its
 * origin and kind; the hook matching the origin makes the wait, noting the clock, and the wait's
 * callback notes the clock again. The test compares the two times. The late-frame origin has no
 * hook in the component, so a service makes that wait from outside.
 */
#include "platform/core/tween.h"
#include "platform/core/world.h"

#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace
{

// Where a wait can be made from. Each origin runs at its own point of a frame, after the clock has ticked.
enum class Origin
{
    FrameHook,
    PhysicsHook,
    FirstFrameHook,
    CreatedOnSceneLoad,
    TweenCallback,
    LateFrame,
};

enum class Wait
{
    Tween,
    DelayedCall,
    Routine,
};

/// Makes one wait of `seconds` from the hook its origin names, and notes the game time it was made and ran.
class Waiter : public Component
{
public:
    Origin origin = Origin::FrameHook;
    Wait kind = Wait::Tween;
    float seconds = 0.2f;
    // Below zero means not yet: the test asserts that both times are at least 0 before it compares
    // them.
    double madeAt = -1;
    double ranAt = -1;

    void OnCreated() override
    {
        if (origin == Origin::CreatedOnSceneLoad)
        {
            Make();
        }
    }
    void OnFirstFrame() override
    {
        if (origin == Origin::FirstFrameHook)
        {
            Make();
        }
    }
    void OnPhysicsStep() override
    {
        if (origin == Origin::PhysicsHook && Due())
        {
            Make();
        }
    }
    void OnFrame() override
    {
        if (origin == Origin::FrameHook && Due())
        {
            Make();
        }
        // Two steps: a 0.05 s tween comes first, and its callback makes the measured wait.
        // Clearing _armed here keeps later frames from starting more tweens while the first one
        // runs.
        if (origin == Origin::TweenCallback && Due())
        {
            _armed = false;
            GetWorld().Tweens().Delay(0.05f).OnComplete([this] { Make(); });
        }
    }

    /// Waits until a few frames in, so that the clock is well away from zero.
    bool Due() const { return _armed && GetWorld().Clock().frameCount >= 3; }

    void Make()
    {
        _armed = false;
        madeAt = GetWorld().Clock().time;
        // Runs when the wait ends and holds a raw this, so the component has to be alive by then.
        auto done = [this] { ranAt = GetWorld().Clock().time; };
        switch (kind)
        {
        case Wait::Tween:
            GetWorld().Tweens().Delay(seconds).OnComplete(done);
            break;
        case Wait::DelayedCall:
            Invoke("Later", seconds, done);
            break;
        case Wait::Routine:
            StartWait(seconds, done);
            break;
        }
    }

private:
    bool _armed = true;
};

/// Makes the wait from the late-frame step, as the UI system's press dispatch does.
class LateStarter : public Service
{
public:
    // Null until the scene is built and the test hands over the component; until then the step
    // does nothing.
    Waiter* waiter = nullptr;
    void OnLateFrame(float) override
    {
        if (waiter && waiter->Due())
        {
            waiter->Make();
        }
    }
};

class OneObjectScene : public SceneSource
{
public:
    Origin origin = Origin::FrameHook;
    Wait kind = Wait::Tween;
    Waiter* made = nullptr;
    bool Build(World& w, int) override
    {
        // Origin and kind are set only after AddComponent, so the scene-load case relies on
        // OnCreated being held back until they are set; run earlier, it would see the default
        // origin and make no wait.
        made = &w.CreateObject("Waiter").AddComponent<Waiter>();
        made->origin = origin;
        made->kind = kind;
        return true;
    }
    int Count() const override { return 1; }
};

TEST(WorldSchedule, EveryWaitLastsItsFullGameTimeWhicheverHookMadeIt)
{
    struct Case
    {
        const char* why;
        Origin origin;
        bool madeOnAFrozenFrame = false;
    };
    const Case cases[] = {
        {"a per-frame hook runs after the clock ticked and before waits advance: the frame is already spent",
         Origin::FrameHook},
        {"a physics hook runs before waits advance too", Origin::PhysicsHook},
        {"so does the hook before the first frame", Origin::FirstFrameHook},
        {"a scene opened at the start of a frame creates its objects after the clock ticked",
         Origin::CreatedOnSceneLoad},
        {"a tween callback runs inside the walk that advances waits", Origin::TweenCallback},
        {"the late-frame step (where UI presses land) runs after waits advanced", Origin::LateFrame},
        {"a frozen frame spends no time, so it owes none to a wait made during it", Origin::FrameHook, true},
    };
    const struct
    {
        Wait kind;
        const char* name;
    } kinds[] = {{Wait::Tween, "tween"}, {Wait::DelayedCall, "delayed call"}, {Wait::Routine, "waiting routine"}};

    for (const Case& c : cases)
    {
        for (const auto& k : kinds)
        {
            SCOPED_TRACE(std::string(c.why) + ", " + k.name);
            World world;
            OneObjectScene scene;
            scene.origin = c.origin;
            scene.kind = k.kind;
            world.SetSceneSource(&scene);
            auto& late = world.AddService(std::make_unique<LateStarter>());
            // LoadScene only queues the load, so the frame stepped below builds the scene, after
            // three frames have moved the clock off zero. The other origins load at once.
            if (c.origin == Origin::CreatedOnSceneLoad)
            {
                world.StepFrames(3);
                world.LoadScene(0);
            }
            else
            {
                world.LoadSceneNow(0);
            }
            world.StepFrames(1);
            Waiter& w = *scene.made;
            if (c.origin == Origin::LateFrame)
            {
                late.waiter = &w;
            }
            if (c.madeOnAFrozenFrame)
            {
                world.StepFrames(2);
                world.Clock().timeScale = 0;
                world.StepFrames(1);
                world.Clock().timeScale = 1;
            }
            // One second at 60 fps, enough for the few frames before Due() holds, the 0.05 s
            // lead-in tween and the 0.2 s wait.
            world.StepFrames(60);
            ASSERT_GE(w.madeAt, 0) << "the origin never made its wait";
            ASSERT_GE(w.ranAt, 0) << "the wait never ran";
            // 0.2 s is twelve frames at 60 fps; one frame short would be 0.1833 s.
            EXPECT_NEAR(w.ranAt - w.madeAt, 0.2, 1e-4);
        }
    }
}

} // namespace
