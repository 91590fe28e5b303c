#pragma once

// The game's HUD at its fullest, built in code for the benchmarks that measure it (the UI's own costs and a
// rendered frame), so both measure the same thing: five currency counters, the oxygen label and bar, a radial
// timer, an upgrade panel of twelve buttons with three labels each, the map slider, a joystick zone and four
// waypoint markers: about 90 graphics and 60 labels.

#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/waypoint.h"

namespace bench_hud
{

using namespace platform;

/// A UI rectangle under `parent` with the given layout.
inline GameObject& Rect(World& w, GameObject& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size)
{
    GameObject& o = w.CreateObject("Rect", &parent);
    auto& r = o.AddComponent<UiRect>();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return o;
}

/// The parts a benchmark changes while it runs.
struct HudParts
{
    Label* oxygen = nullptr;
    Image* bar = nullptr;
};

/// Builds the HUD's canvas, named "Hud", in `world`; the caller adds the UI service and its projection.
inline HudParts MakeHud(World& world)
{
    HudParts parts;
    GameObject& hud = world.CreateObject("Hud");
    hud.AddComponent<Canvas>();
    Rect(world, hud, {0, 0}, {1, 0.3f}, {0.5f, 0.5f}, {0, 0}, {0, 0}).AddComponent<Image>().SetAlpha(0);
    const Sprite icons[5] = {Sprite::Money, Sprite::Dna, Sprite::Gem, Sprite::Fuel, Sprite::Key};
    for (int i = 0; i < 5; ++i)
    {
        GameObject& panel =
            Rect(world, hud, {0, 1}, {0, 1}, {0, 1}, {30, -30 - 120.0f * static_cast<float>(i)}, {320, 100});
        panel.AddComponent<Image>().sprite = Sprite::RoundedRect;
        Rect(world, panel, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {80, 80}).AddComponent<Image>().sprite = icons[i];
        auto& l = Rect(world, panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {50, 0}, {-120, -10}).AddComponent<Label>();
        l.SetText("<b>1.50K</b>");
        l.bestFit = true;
    }
    parts.oxygen = &Rect(world, hud, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -140}, {300, 90}).AddComponent<Label>();
    parts.oxygen->SetText("14.0");
    parts.bar = &Rect(world, hud, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -40}, {500, 60}).AddComponent<Image>();
    parts.bar->sprite = Sprite::RoundedRect;
    parts.bar->fillMethod = FillMethod::Horizontal;
    auto& radial = Rect(world, hud, {1, 1}, {1, 1}, {1, 1}, {-40, -120}, {200, 200}).AddComponent<Image>();
    radial.sprite = Sprite::Circle;
    radial.fillMethod = FillMethod::Radial;
    radial.fillAmount = 0.65f;
    for (int i = 0; i < 12; ++i)
    {
        GameObject& b =
            Rect(world, hud, {0.5f, 0}, {0.5f, 0}, {0.5f, 0},
                 {-330.0f + 330.0f * static_cast<float>(i % 3), 100 + 260.0f * static_cast<float>(i / 3)}, {300, 240});
        b.AddComponent<Image>().sprite = Sprite::RoundedRect;
        b.AddComponent<Button>();
        const char* texts[3] = {"Lv 3", "1.20K", "1.5>1.6"};
        for (int k = 0; k < 3; ++k)
        {
            auto& l = Rect(world, b, {0, 0}, {1, 0}, {0.5f, 0}, {0, 10 + 75.0f * static_cast<float>(k)}, {-20, 70})
                          .AddComponent<Label>();
            l.SetText(texts[k]);
            l.bestFit = true;
        }
    }
    GameObject& track = Rect(world, hud, {1, 0.5f}, {1, 0.5f}, {1, 0.5f}, {-40, 0}, {30, 800});
    GameObject& fill = Rect(world, track, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    fill.AddComponent<Image>();
    auto& slider = track.AddComponent<Slider>();
    slider.direction = SliderDirection::BottomToTop;
    slider.fillRect = fill.GetComponent<UiRect>()->Self<UiRect>();
    for (int i = 0; i < 4; ++i)
    {
        GameObject& cave = world.CreateObject("Cave");
        cave.Xform().SetPosition(Vec3(-30.0f + 20.0f * static_cast<float>(i), 0, i % 2 ? 10.0f : -10.0f));
        cave.AddComponent<Waypoint>().SetDescription("Cave");
    }
    return parts;
}

} // namespace bench_hud
