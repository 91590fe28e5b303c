#pragma once

#include "platform/core/object.h"
#include "platform/core/world.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <utility>

/// A fresh world per test, stepped in frames of 1/60 s, with helpers to make objects.
class WorldFixture : public ::testing::Test
{
protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    /// Runs `n` frames of 1/60 s of real time each (scaled by the world's time scale as the game is).
    void StepFrames(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            world.Step(kFrame);
        }
    }
    /// Runs the whole number of frames nearest to `seconds`.
    void StepSeconds(float seconds) { StepFrames(static_cast<int>(std::lround(seconds * 60.0f))); }

    /// An active object at world `position`, at the scene root or under `parent`.
    platform::GameObject& MakeObject(std::string name = "Object", const platform::Vec3& position = platform::Vec3(0),
                                     platform::GameObject* parent = nullptr)
    {
        platform::GameObject& o = world.CreateObject(std::move(name), parent);
        o.Xform().SetPosition(position);
        return o;
    }
    /// An active object carrying one component T built from `args`.
    template <class T, class... Args> T& MakeWith(std::string name, Args&&... args)
    {
        return MakeObject(std::move(name)).AddComponent<T>(std::forward<Args>(args)...);
    }

    platform::World world;
};
