#pragma once

#include "platform/core/object.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace flowtest
{

/// A build list of scenes made by code: scene i runs builders[i] on the world.
class CodeScenes final : public platform::SceneSource
{
public:
    std::vector<std::function<void(platform::World&)>> builders;

    bool Build(platform::World& world, int buildIndex) override
    {
        builders.at(static_cast<size_t>(buildIndex))(world);
        return true;
    }
    int Count() const override { return static_cast<int>(builders.size()); }
};

/// A fresh world with a code build list, the log captured and kept off stderr.
struct FlowWorld
{
    FlowWorld()
    {
        world.SetSceneSource(&scenes);
        world.GetTrace().SetCapture(true);
        world.GetTrace().SetQuiet(true);
    }

    /// Runs frames of 1/60 s until `seconds` of game time have passed at the current time scale (at least one).
    void StepSeconds(float seconds)
    {
        const int frames = std::max(1, static_cast<int>(seconds * 60.0f + 0.5f));
        world.StepFrames(frames);
    }

    bool LogHas(const std::string& line)
    {
        for (const auto& l : world.GetTrace().CapturedLog())
        {
            if (l == line)
            {
                return true;
            }
        }
        return false;
    }

    CodeScenes scenes;
    platform::World world;
};

} // namespace flowtest
