// The UI's per-frame costs on a HUD the size of the game's: building the overlay's draw list, laying out the
// rectangles (a whole pass, and the check that finds nothing moved), game reads of rectangles, a joystick knob
// following the finger, a counter whose text changes every frame, and hit tests; with heap allocations counted.

#include "hud_fixture.h"
#include "platform/core/input.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/register.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/waypoint.h"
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

using bench_hud::Rect;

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
        const bench_hud::HudParts parts = bench_hud::MakeHud(world);
        oxygen = parts.oxygen;
        bar = parts.bar;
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
