#pragma once

#include "platform/core/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/register.h"
#include "platform/ui/ui_system.h"
#include "support/world_fixture.h"

#include <memory>
#include <string>

/// A world with the UI service, a 540 × 960 window (half the reference resolution, so one canvas unit is half a
/// pixel) and helpers that build canvases and rectangles.
class UiFixture : public WorldFixture
{
protected:
    UiFixture() : ui(world.AddService(std::make_unique<platform::UiSystem>(world)))
    {
        platform::RegisterUiComponents();
        SetScreen({540, 960});
    }

    void SetScreen(platform::Vec2 pixels) { world.GetInput().SetScreenSize(pixels); }

    platform::GameObject& MakeCanvas(std::string name = "Canvas", int sortOrder = 0)
    {
        platform::GameObject& o = world.CreateObject(std::move(name));
        o.AddComponent<platform::Canvas>().sortOrder = sortOrder;
        return o;
    }

    /// A child object with a UiRect of the given anchors, pivot, anchored position and size delta.
    platform::GameObject& MakeRect(platform::GameObject& parent, platform::Vec2 anchorMin, platform::Vec2 anchorMax,
                                   platform::Vec2 pivot, platform::Vec2 position, platform::Vec2 size,
                                   std::string name = "Rect")
    {
        platform::GameObject& o = world.CreateObject(std::move(name), &parent);
        auto& r = o.AddComponent<platform::UiRect>();
        r.anchorMin = anchorMin;
        r.anchorMax = anchorMax;
        r.pivot = pivot;
        r.anchoredPosition = position;
        r.sizeDelta = size;
        return o;
    }

    /// A centred rectangle of `size` units at `position` from the parent's centre, carrying an image.
    platform::Image& MakeImage(platform::GameObject& parent, platform::Vec2 position, platform::Vec2 size,
                               std::string name = "Image")
    {
        return MakeRect(parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size, std::move(name))
            .AddComponent<platform::Image>();
    }

    /// Presses at `pixels` and runs a frame; Release lifts there and runs a frame.
    void Press(platform::Vec2 pixels)
    {
        world.GetInput().FeedPointerDown(pixels);
        StepFrames(1);
    }
    void Drag(platform::Vec2 pixels)
    {
        world.GetInput().FeedPointerMove(pixels);
        StepFrames(1);
    }
    void Release(platform::Vec2 pixels)
    {
        world.GetInput().FeedPointerMove(pixels);
        world.GetInput().FeedPointerUp();
        StepFrames(1);
    }
    void Tap(platform::Vec2 pixels)
    {
        Press(pixels);
        Release(pixels);
    }

    platform::UiSystem& ui;
};

/// Sums the area (pixels²) of the draw list's triangles.
inline float DrawnArea(const platform::DrawList& list)
{
    float area = 0;
    for (size_t i = 0; i + 2 < list.indices.size(); i += 3)
    {
        const platform::Vec2 a = list.vertices[list.indices[i]].position;
        const platform::Vec2 b = list.vertices[list.indices[i + 1]].position;
        const platform::Vec2 c = list.vertices[list.indices[i + 2]].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

/// The bounds (pixels) of the draw list's vertices; an empty box when there are none.
inline platform::UiBox DrawnBounds(const platform::DrawList& list)
{
    if (list.vertices.empty())
    {
        return {};
    }
    platform::UiBox b{list.vertices[0].position, list.vertices[0].position};
    for (const auto& v : list.vertices)
    {
        b.min = glm::min(b.min, v.position);
        b.max = glm::max(b.max, v.position);
    }
    return b;
}
