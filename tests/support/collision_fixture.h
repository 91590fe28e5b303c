#pragma once

#include "platform/core/world.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collision_world.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace collision_test
{

using namespace platform;

using Log = std::vector<std::string>;

/// Records every trigger report as "Self:kind:Other" in one shared log; `onEnter` lets a test act from inside
/// the callback.
class ContactSpy : public Component
{
public:
    static inline Log* log = nullptr;
    std::function<void(Collider&)> onEnter;

    void OnTriggerEntered(Collider& other) override
    {
        Note("entered", other);
        if (onEnter)
        {
            onEnter(other);
        }
    }
    void OnTriggerStayed(Collider& other) override { Note("stayed", other); }
    void OnTriggerLeft(Collider& other) override { Note("left", other); }

private:
    void Note(const char* kind, Collider& other)
    {
        if (log)
        {
            log->push_back(Object().Name() + ":" + kind + ":" + other.Object().Name());
        }
    }
};

/// A world, one physics step at a time, and makers for objects that carry a ContactSpy.
class CollisionTest : public ::testing::Test
{
protected:
    void SetUp() override { ContactSpy::log = &log; }
    void TearDown() override { ContactSpy::log = nullptr; }

    /// One physics step (frames of exactly the fixed step run one each).
    void StepPhysics(int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            world.Step(world.Clock().fixedDeltaTime);
        }
    }
    Log Take()
    {
        Log out;
        out.swap(log);
        return out;
    }

    GameObject& Make(const std::string& name, const Vec3& at, int layer = 0)
    {
        GameObject& o = world.CreateObject(name);
        o.Xform().SetPosition(at);
        o.SetLayer(layer);
        o.AddComponent<ContactSpy>();
        return o;
    }
    BoxCollider& Box(const std::string& name, const Vec3& at, const Vec3& size, bool trigger = false, int layer = 0)
    {
        auto& b = Make(name, at, layer).AddComponent<BoxCollider>();
        b.size = size;
        b.isTrigger = trigger;
        return b;
    }
    SphereCollider& Ball(const std::string& name, const Vec3& at, float radius, bool trigger = false, int layer = 0)
    {
        auto& s = Make(name, at, layer).AddComponent<SphereCollider>();
        s.radius = radius;
        s.isTrigger = trigger;
        return s;
    }
    CollisionWorld& Physics()
    {
        CollisionWorld& w = CollisionWorld::Of(world);
        w.SyncTransforms();
        return w;
    }

    World world;
    Log log;
};

} // namespace collision_test
