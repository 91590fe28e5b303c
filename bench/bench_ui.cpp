// The UI's per-frame costs on a HUD the size of the game's: building the overlay's draw list, laying out the
// rectangles (a whole pass, and the check that finds nothing moved), game reads of rectangles, a joystick knob
// following the finger, a counter whose text changes every frame, and hit tests; with heap allocations counted.

#include "platform/input.h"
#include "platform/ui_canvas.h"
#include "platform/ui_controls.h"
#include "platform/ui_graphics.h"
#include "platform/ui_register.h"
#include "platform/ui_system.h"
#include "platform/ui_waypoint.h"
#include "platform/world.h"
#include "support/alloc_counter.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <memory>
#include <new>

using namespace platform;

namespace
{

GameObject& Rect(World& w, GameObject& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 pos, Vec2 size)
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

/// Five currency counters, an oxygen label, two fill bars, a radial timer, twelve upgrade buttons with three
/// labels each, a map slider, a joystick zone and four waypoint markers: about 90 graphics and 60 labels.
struct Hud
{
    World world;
    UiSystem* ui = nullptr;
    Label* oxygen = nullptr;
    Image* bar = nullptr;

    Hud()
    {
        RegisterUiComponents();
        world.GetInput().SetScreenSize({1080, 1920});
        ui = &world.AddService(std::make_unique<UiSystem>(world));
        ui->SetWorldToScreen(
            [](const Vec3& p)
            {
                const float z = p.z > 1e-4f || p.z < -1e-4f ? p.z : 1e-4f;
                return Vec3(540 + 900 * p.x / z, 960 + 900 * p.y / z, p.z);
            });
        GameObject& hud = world.CreateObject("Hud");
        hud.AddComponent<Canvas>();
        Rect(world, hud, {0, 0}, {1, 0.3f}, {0.5f, 0.5f}, {0, 0}, {0, 0}).AddComponent<Image>().SetAlpha(0);
        const Sprite icons[5] = {Sprite::Money, Sprite::Dna, Sprite::Gem, Sprite::Fuel, Sprite::Key};
        for (int i = 0; i < 5; ++i)
        {
            GameObject& panel =
                Rect(world, hud, {0, 1}, {0, 1}, {0, 1}, {30, -30 - 120.0f * static_cast<float>(i)}, {320, 100});
            panel.AddComponent<Image>().sprite = Sprite::RoundedRect;
            Rect(world, panel, {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {10, 0}, {80, 80}).AddComponent<Image>().sprite =
                icons[i];
            auto& l = Rect(world, panel, {0, 0}, {1, 1}, {0.5f, 0.5f}, {50, 0}, {-120, -10}).AddComponent<Label>();
            l.SetText("<b>1.50K</b>");
            l.bestFit = true;
        }
        oxygen = &Rect(world, hud, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -140}, {300, 90}).AddComponent<Label>();
        oxygen->SetText("14.0");
        bar = &Rect(world, hud, {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -40}, {500, 60}).AddComponent<Image>();
        bar->sprite = Sprite::RoundedRect;
        bar->fillMethod = FillMethod::Horizontal;
        auto& radial = Rect(world, hud, {1, 1}, {1, 1}, {1, 1}, {-40, -120}, {200, 200}).AddComponent<Image>();
        radial.sprite = Sprite::Circle;
        radial.fillMethod = FillMethod::Radial;
        radial.fillAmount = 0.65f;
        for (int i = 0; i < 12; ++i)
        {
            GameObject& b = Rect(
                world, hud, {0.5f, 0}, {0.5f, 0}, {0.5f, 0},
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
        ui->BuildDrawList();
    }
};

void BM_UiHudDrawList(benchmark::State& state)
{
    Hud hud;
    int frame = 0;
    for (int i = 0; i < 60; ++i)
    {
        hud.bar->SetFillAmount(static_cast<float>(++frame % 100) / 100);
        hud.ui->BuildDrawList();
    }
    long allocations = 0;
    alloc_counter::Scope window;
    for (auto _ : state)
    {
        hud.bar->SetFillAmount(static_cast<float>(++frame % 100) / 100);
        hud.ui->BuildDrawList();
        benchmark::DoNotOptimize(hud.ui->GetDrawList().vertices.data());
    }
    allocations += window.Count();
    state.counters["vertices"] = static_cast<double>(hud.ui->GetDrawList().vertices.size());
    state.counters["draws"] = static_cast<double>(hud.ui->GetDrawList().commands.size());
    state.counters["allocs/frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UiHudDrawList)->Unit(benchmark::kMicrosecond);

// A whole layout pass, as after any change to the HUD (here a new structure count forces it).
void BM_UiHudLayoutOnly(benchmark::State& state)
{
    Hud hud;
    for (auto _ : state)
    {
        UiStructure::Changed();
        hud.ui->Layout();
    }
}
BENCHMARK(BM_UiHudLayoutOnly)->Unit(benchmark::kMicrosecond);

// What a frame, a hit test or a read pays to learn that nothing moved since the last layout.
void BM_UiHudLayoutCheck(benchmark::State& state)
{
    Hud hud;
    const uint64_t passes = hud.ui->LayoutPass();
    for (auto _ : state)
    {
        hud.ui->Layout();
    }
    state.counters["layouts"] = static_cast<double>(hud.ui->LayoutPass() - passes);
}
BENCHMARK(BM_UiHudLayoutCheck)->Unit(benchmark::kMicrosecond);

// Game code reading rectangles in a frame where nothing changed: a size, a screen rectangle and a point test.
void BM_UiRectReads(benchmark::State& state)
{
    Hud hud;
    const UiRect& oxygen = *hud.oxygen->Object().GetComponent<UiRect>();
    const UiRect& bar = *hud.bar->Object().GetComponent<UiRect>();
    const uint64_t passes = hud.ui->LayoutPass();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(oxygen.Size());
        benchmark::DoNotOptimize(bar.ScreenRect());
        benchmark::DoNotOptimize(bar.ContainsScreenPoint({540, 1850}));
    }
    state.counters["layouts/iter"] =
        static_cast<double>(hud.ui->LayoutPass() - passes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UiRectReads)->Unit(benchmark::kNanosecond);

// The joystick's frame on this HUD: the ring's size read, the knob put under the finger and read back.
void BM_UiKnobFollowsFinger(benchmark::State& state)
{
    Hud hud;
    GameObject& canvas = *hud.world.Find("Hud");
    GameObject& ringObject = Rect(hud.world, canvas, {0, 0}, {0, 0}, {0.5f, 0.5f}, {300, 300}, {240, 240});
    ringObject.AddComponent<Image>().sprite = Sprite::Circle;
    GameObject& knobObject = Rect(hud.world, ringObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {80, 80});
    knobObject.AddComponent<Image>().sprite = Sprite::Circle;
    const UiRect& ring = *ringObject.GetComponent<UiRect>();
    UiRect& knob = *knobObject.GetComponent<UiRect>();
    hud.ui->BuildDrawList();
    float angle = 0;
    const uint64_t passes = hud.ui->LayoutPass();
    long allocations = 0;
    alloc_counter::Scope window;
    for (auto _ : state)
    {
        angle += 0.05f;
        const float reach = 0.25f * ring.Size().y;
        knob.SetScreenPosition(Vec2(300, 300) + Vec2(std::cos(angle), std::sin(angle)) * reach);
        benchmark::DoNotOptimize(knob.ScreenPosition());
    }
    allocations += window.Count();
    state.counters["layouts/iter"] =
        static_cast<double>(hud.ui->LayoutPass() - passes) / static_cast<double>(state.iterations());
    state.counters["allocs/iter"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_UiKnobFollowsFinger)->Unit(benchmark::kNanosecond);

// The oxygen counter: a new text every frame, parsed, laid out and drawn (the text itself made by the caller).
void BM_UiChangingCounter(benchmark::State& state)
{
    Hud hud;
    char text[16];
    int tenths = 1400;
    for (auto _ : state)
    {
        std::snprintf(text, sizeof text, "%d.%d", tenths / 10, tenths % 10);
        tenths = tenths > 0 ? tenths - 1 : 1400;
        hud.oxygen->text.assign(text);
        hud.ui->BuildDrawList();
    }
}
BENCHMARK(BM_UiChangingCounter)->Unit(benchmark::kMicrosecond);

void BM_UiRaycast(benchmark::State& state)
{
    Hud hud;
    float x = 0;
    for (auto _ : state)
    {
        x = x > 1080 ? 0 : x + 37;
        benchmark::DoNotOptimize(hud.ui->RaycastAt({x, 700}));
    }
}
BENCHMARK(BM_UiRaycast)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
