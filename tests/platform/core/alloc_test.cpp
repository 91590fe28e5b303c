#include "platform/core/tween.h"
#include "support/alloc_counter.h"
#include "support/world_fixture.h"

#include <gtest/gtest.h>

using namespace platform;

namespace
{

struct Tally
{
    long frames = 0;
    long physics = 0;
    long tweensDone = 0;
    long invokes = 0;
    long waits = 0;
};

/// Everything a busy scene does each frame: frame and physics hooks, tweens of every kind made and finished,
/// delayed calls and waiting routines that start themselves again.
class Busy : public Component
{
public:
    explicit Busy(Tally* tally, int seed) : _tally(tally), _seed(seed) {}

    void OnEnabled() override
    {
        StartWait(0.05f, [this] { Waited(); });
    }
    void OnFirstFrame() override
    {
        Invoke("tick", 0.1f, [this] { Ticked(); });
    }
    void OnPhysicsStep() override { ++_tally->physics; }
    void OnFrame() override
    {
        ++_tally->frames;
        ++_frame;
        Transform& t = Xform();
        t.SetLocalPosition(t.LocalPosition() + Vec3(0.001f, 0, 0));
        TweenEngine& tweens = GetWorld().Tweens();
        auto done = [this] { ++_tally->tweensDone; };
        switch ((_frame + _seed) % 24)
        {
        case 0:
            tweens.Move(t, t.Position() + Vec3(1, 0, 0), 0.2f).SetId("move").OnComplete(done);
            break;
        case 3:
            tweens.Jump(t, t.Position(), 1, 1, 0.15f).OnComplete(done);
            break;
        case 6:
            tweens.PunchScale(t, Vec3(0.2f), 0.1f, 1, 0).OnComplete(done);
            break;
        case 9:
            tweens.ShakeRotation(t, 0.2f, Vec3(5), 40).OnComplete(done);
            break;
        case 12:
            tweens
                .Float(
                    0, 1, 0.1f, [this](float v) { _value = v; }, Self())
                .SetLoops(2, LoopType::Yoyo)
                .OnComplete(done);
            break;
        case 15:
            // A wait that chains into a second one from its own callback.
            tweens.Delay(0.05f).SetId(_seed).OnComplete(
                [this] { GetWorld().Tweens().Delay(0.05f).OnComplete([this] { ++_tally->tweensDone; }); });
            break;
        case 18:
            tweens.Complete("move");
            break;
        case 21:
            tweens.KillTarget(Object().Ref());
            break;
        default:
            break;
        }
    }

private:
    void Ticked()
    {
        ++_tally->invokes;
        Invoke("tick", 0.1f, [this] { Ticked(); });
    }
    void Waited()
    {
        ++_tally->waits;
        StartWait(0.05f, [this] { Waited(); });
    }

    Tally* _tally;
    int _seed;
    int _frame = 0;
    float _value = 0;
};

/// Switches an object off and on again, which ends its waits and moves it out of and back into the hook lists.
class Blinker : public Component
{
public:
    explicit Blinker(GameObject* target) : _target(target->Ref()) {}
    void OnFrame() override
    {
        if (++_frame % 20 == 0)
        {
            if (GameObject* o = _target.Get())
            {
                o->SetActive(!o->ActiveSelf());
            }
        }
    }

private:
    ObjectRef _target;
    int _frame = 0;
};

class AllocTest : public WorldFixture
{
};

TEST_F(AllocTest, BusySceneAllocatesNothingPerFrameOnceWarm)
{
    Tally tally;
    for (int i = 0; i < 200; ++i)
    {
        GameObject& o = MakeObject("Busy", Vec3(static_cast<float>(i), 0, 0));
        o.AddComponent<Busy>(&tally, i);
        if (i % 10 == 0)
        {
            GameObject& child = MakeObject("Blinking", Vec3(0), &o);
            child.AddComponent<Busy>(&tally, i + 1);
            o.AddComponent<Blinker>(&child);
        }
    }
    StepFrames(240);

    const Tally before = tally;
    alloc_counter::Scope scope;
    StepFrames(300);
    const long allocations = scope.Count();

    EXPECT_EQ(allocations, 0);
    // The window really was busy.
    EXPECT_GT(tally.frames - before.frames, 300 * 200);
    EXPECT_GT(tally.physics - before.physics, 200 * 200);
    EXPECT_GT(tally.tweensDone - before.tweensDone, 2000);
    EXPECT_GT(tally.invokes - before.invokes, 200 * 40);
    EXPECT_GT(tally.waits - before.waits, 200 * 80);
}

TEST_F(AllocTest, CountsAnAllocationWhenThereIsOne)
{
    // The counter itself must see allocations, or the test above proves nothing.
    alloc_counter::Scope scope;
    void* p = ::operator new(16);
    const long counted = scope.Count();
    ::operator delete(p);
    EXPECT_EQ(counted, 1);
}

} // namespace
