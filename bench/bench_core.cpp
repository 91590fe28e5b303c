// The engine core's per-frame costs, each measured beside the plain loop that does the same work without the
// engine: hook dispatch over 10,000 components, 10,000 live tweens, tween creation, and heap allocations per frame.

#include "medians.h"
#include "platform/core/object.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "support/alloc_counter.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

using namespace platform;

namespace
{

// Every benchmark divides by this count. The summary's labels spell out 10,000 as text, so a
// change here has to be made there as well.
constexpr int kCount = 10000;
constexpr float kFrame = 1.0f / 60.0f;

using Clock = std::chrono::steady_clock;

/// Heap allocations per iteration of each benchmark, the most over every run (warm-up runs included), for the
/// summary printed after the run.
std::map<std::string, double>& Allocations()
{
    // Built on first use and filled by Report under the short names such as "hooks.world".
    // PrintSummary reads it back by the same names.
    static std::map<std::string, double> allocations;
    return allocations;
}

/// The reported counters: nanoseconds per item and heap allocations per iteration.
void Report(benchmark::State& state, const char* name, double items, double seconds, long allocations)
{
    const double iterations = static_cast<double>(state.iterations());
    // For example, 0.001 s over 10 iterations of 10,000 items is 1e6 ns / 100,000 = 10 ns per
    // item.
    state.counters["ns_per_item"] = seconds * 1e9 / (items * iterations);
    state.counters["allocs_per_iter"] = static_cast<double>(allocations) / iterations;
    // The first lookup of a name inserts 0, so the maximum below works from the first run. Later
    // runs of the same benchmark can only raise the figure, so one run that allocates is not
    // hidden by the ones after it.
    double& most = Allocations()[name];
    most = std::max(most, static_cast<double>(allocations) / iterations);
}

// The hook does almost nothing, so the time measured is nearly all the cost of reaching it. It
// still writes to memory, which gives each call an effect.
class Ticker : public Component
{
public:
    void OnFrame() override { ++_frames; }
    long Frames() const { return _frames; }

private:
    long _frames = 0;
};

// Per-frame hooks

void BM_FrameHooks_World(benchmark::State& state)
{
    World world;
    for (int i = 0; i < kCount; ++i)
    {
        world.CreateObject("Ticker").AddComponent<Ticker>();
    }
    // Frames run before the window opens keep first-frame work out of the measurement.
    world.StepFrames(10);
    long allocations = 0;
    alloc_counter::Scope window;
    const auto start = Clock::now();
    for (auto _ : state)
    {
        world.Step(kFrame);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Read before Report is called, because Report adds entries to maps, and those allocate.
    allocations += window.Count();
    Report(state, "hooks.world", kCount, seconds, allocations);
}
BENCHMARK(BM_FrameHooks_World);

// The floor: the same components, called through a plain array of base pointers.
void BM_FrameHooks_Floor(benchmark::State& state)
{
    // The components are made through a world as in the benchmark above, so both loops visit
    // objects created in the same way; only the route to the hook differs.
    World world;
    std::vector<Component*> components;
    for (int i = 0; i < kCount; ++i)
    {
        components.push_back(&world.CreateObject("Ticker").AddComponent<Ticker>());
    }
    world.StepFrames(10);
    Component* const* data = components.data();
    // Hide the array's contents from the optimiser, as the world's list is hidden from it, so neither loop is
    // devirtualised.
    benchmark::DoNotOptimize(data);
    // Kept in a local, so the loop bound need not be read again from the vector after each memory
    // clobber.
    const size_t n = components.size();
    long allocations = 0;
    alloc_counter::Scope window;
    const auto start = Clock::now();
    for (auto _ : state)
    {
        for (size_t i = 0; i < n; ++i)
        {
            data[i]->OnFrame();
        }
        // Makes the compiler treat memory as read and written here, so it can't merge the passes
        // into one.
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    allocations += window.Count();
    Report(state, "hooks.floor", kCount, seconds, allocations);
}
BENCHMARK(BM_FrameHooks_Floor);

// Live tweens

void BM_Tweens_Engine(benchmark::State& state)
{
    Random random;
    TweenEngine engine(random);
    // Sized once and never resized: each tween's setter holds a raw pointer to its element, and a
    // reallocation would leave those dangling.
    std::vector<float> values(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        float* out = &values[static_cast<size_t>(i)];
        // Durations run from 0.5 s to 1.49 s in steps of 0.01 (i = 137 gives 0.87 s), so the
        // tweens don't all turn round in the same frame. Endless loops keep the full count live
        // however many iterations are run.
        engine.Float(0, 1, 0.5f + static_cast<float>(i % 100) * 0.01f, [out](float v) { *out = v; })
            .SetLoops(-1, LoopType::Yoyo);
    }
    engine.Advance(kFrame, kFrame);
    long allocations = 0;
    alloc_counter::Scope window;
    const auto start = Clock::now();
    for (auto _ : state)
    {
        engine.Advance(kFrame, kFrame);
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    allocations += window.Count();
    Report(state, "tweens.engine", kCount, seconds, allocations);
    benchmark::DoNotOptimize(values.data());
}
BENCHMARK(BM_Tweens_Engine);

// The floor: the same values eased by a loop that knows each is a looping yoyo float.
void BM_Tweens_Floor(benchmark::State& state)
{
    struct Value
    {
        float from;
        float to;
        float duration;
        double elapsed;
        float* out;
    };
    std::vector<float> values(kCount);
    std::vector<Value> plain;
    for (int i = 0; i < kCount; ++i)
    {
        plain.push_back({0, 1, 0.5f + static_cast<float>(i % 100) * 0.01f, 0, &values[static_cast<size_t>(i)]});
    }
    // Hidden from the optimiser, so the choice of curve is made at run time and not folded into
    // the loop.
    Ease ease = Ease::OutQuad;
    benchmark::DoNotOptimize(ease);
    long allocations = 0;
    alloc_counter::Scope window;
    const auto start = Clock::now();
    for (auto _ : state)
    {
        for (Value& v : plain)
        {
            v.elapsed += kFrame;
            const double pos = v.elapsed / v.duration;
            // The whole part counts finished loops and the fraction is the place within the
            // current one. With a duration of 0.5 and 0.8 s elapsed, pos is 1.6, loop is 1 and t
            // is 0.6.
            const double loop = std::floor(pos);
            float t = static_cast<float>(pos - loop);
            if (static_cast<int64_t>(loop) & 1)
            {
                // Odd loops run backwards: t = 0.6 becomes 0.4. Mirroring before the easing makes
                // the way back retrace the way out.
                t = 1.0f - t;
            }
            *v.out = v.from + (v.to - v.from) * EaseValue(ease, t);
        }
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    allocations += window.Count();
    Report(state, "tweens.floor", kCount, seconds, allocations);
}
BENCHMARK(BM_Tweens_Floor);

// Transform tweens, for the record: 10,000 objects each moving, beside a loop writing the same eased positions.
void BM_MoveTweens_Engine(benchmark::State& state)
{
    World world;
    for (int i = 0; i < kCount; ++i)
    {
        GameObject& o = world.CreateObject("Mover");
        world.Tweens().LocalMove(o.Xform(), Vec3(1, 2, 3), 1.0f).SetLoops(-1, LoopType::Yoyo);
    }
    TweenEngine& engine = world.Tweens();
    engine.Advance(kFrame, kFrame);
    long allocations = 0;
    alloc_counter::Scope window;
    const auto start = Clock::now();
    for (auto _ : state)
    {
        // Only the tween engine is advanced, not the world, so hooks and the rest of a frame stay
        // out of the figure.
        engine.Advance(kFrame, kFrame);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    allocations += window.Count();
    Report(state, "moves.engine", kCount, seconds, allocations);
}
BENCHMARK(BM_MoveTweens_Engine);

void BM_MoveTweens_Floor(benchmark::State& state)
{
    World world;
    std::vector<Transform*> transforms;
    for (int i = 0; i < kCount; ++i)
    {
        transforms.push_back(&world.CreateObject("Mover").Xform());
    }
    std::vector<double> elapsed(kCount, 0.0);
    long allocations = 0;
    alloc_counter::Scope window;
    const auto start = Clock::now();
    for (auto _ : state)
    {
        for (size_t i = 0; i < transforms.size(); ++i)
        {
            elapsed[i] += kFrame;
            // Each move lasts one second, so elapsed time is already the position in loops: 2.25 s
            // is loop 2, an even one, with t = 0.25.
            const double loop = std::floor(elapsed[i]);
            float t = static_cast<float>(elapsed[i] - loop);
            if (static_cast<int64_t>(loop) & 1)
            {
                t = 1.0f - t;
            }
            // Goes through the transform's own setter, so the setter's cost is in the floor too
            // and the ratio shows what the engine adds.
            transforms[i]->SetLocalPosition(Vec3(1, 2, 3) * EaseValue(Ease::OutQuad, t));
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    allocations += window.Count();
    Report(state, "moves.floor", kCount, seconds, allocations);
}
BENCHMARK(BM_MoveTweens_Floor);

// Creation: what a timed wait or a UI fade pays when it starts, with the pool warm.
void BM_Tweens_Create(benchmark::State& state)
{
    Random random;
    TweenEngine engine(random);
    // Nothing advances the engine in this benchmark, so the delays never run out; the counter just
    // gives each callback something to capture.
    int done = 0;
    auto fill = [&]
    {
        for (int i = 0; i < kCount; ++i)
        {
            engine.Delay(0.5f).SetId("wait").SetEase(Ease::Linear).OnComplete([&done] { ++done; });
        }
    };
    // The first fill grows the engine's storage outside the measurement, and clearing it leaves
    // that room for the measured fills.
    fill();
    engine.Clear();
    double seconds = 0;
    long allocations = 0;
    for (auto _ : state)
    {
        // Opened anew in each pass, so that the clearing below is counted neither as time nor as
        // allocations.
        alloc_counter::Scope window;
        const auto start = Clock::now();
        fill();
        seconds += std::chrono::duration<double>(Clock::now() - start).count();
        allocations += window.Count();
        // The seconds summed above already leave the clearing out; pausing keeps it out of the
        // library's own timing as well.
        state.PauseTiming();
        engine.Clear();
        state.ResumeTiming();
    }
    Report(state, "tweens.create", kCount, seconds, allocations);
    benchmark::DoNotOptimize(done);
}
BENCHMARK(BM_Tweens_Create);

void PrintSummary(const bench_medians::Reporter& reporter)
{
    auto ns = [&](const char* benchmark) { return reporter.Median(benchmark, "ns_per_item"); };
    // Looks before reading, since indexing would insert a 0 for a benchmark that was filtered out
    // and show it as a met goal. Such a benchmark gives NaN instead.
    auto allocs = [](const char* k) { return Allocations().count(k) ? Allocations()[k] : std::nan(""); };
    std::printf("\nSummary (ns per item per frame, medians; goal in brackets)\n");
    std::printf("  hook dispatch, 10,000 components: %.2f ns, plain virtual loop %.2f ns, ratio %.2f (< 2)\n",
                ns("BM_FrameHooks_World"), ns("BM_FrameHooks_Floor"),
                ns("BM_FrameHooks_World") / ns("BM_FrameHooks_Floor"));
    std::printf("  10,000 live tweens:               %.2f ns, plain easing loop %.2f ns, ratio %.2f (< 3)\n",
                ns("BM_Tweens_Engine"), ns("BM_Tweens_Floor"), ns("BM_Tweens_Engine") / ns("BM_Tweens_Floor"));
    std::printf("  10,000 move tweens (informative): %.2f ns, plain loop %.2f ns, ratio %.2f\n",
                ns("BM_MoveTweens_Engine"), ns("BM_MoveTweens_Floor"),
                ns("BM_MoveTweens_Engine") / ns("BM_MoveTweens_Floor"));
    std::printf("  tween creation:                   %.2f ns (< 500)\n", ns("BM_Tweens_Create"));
    std::printf("  heap allocations per frame: world %.0f, tweens %.0f, moves %.0f; per 10,000 creations %.0f (0)\n",
                allocs("hooks.world"), allocs("tweens.engine"), allocs("moves.engine"), allocs("tweens.create"));
}

} // namespace

int main(int argc, char** argv)
{
    bench_medians::Reporter reporter;
    if (!bench_medians::Run(argc, argv, reporter))
    {
        return 1;
    }
    // Comes after the run because it needs the reporter's medians and the collected allocation
    // counts. The goals are only printed: missing one doesn't change the exit code.
    PrintSummary(reporter);
    return 0;
}
