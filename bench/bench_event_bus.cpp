#include "framework/event_manager.h"
#include "platform/world.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

namespace
{
// Counts every heap allocation of this program, so the raise benchmark can show it makes none.
long g_allocations = 0;
} // namespace

namespace
{
void* Allocate(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1))
    {
        return p;
    }
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// Inlined into a caller, the compiler pairs our new with the C library's free and warns; they are a matched pair.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace
{

class Listener : public platform::Component
{
public:
    long heard = 0;
    void OnEnabled() override { game::EventManager::OnEnemyDead.Subscribe(this, &Listener::Heard); }
    void OnDisabled() override { game::EventManager::OnEnemyDead.Unsubscribe(this, &Listener::Heard); }
    void Heard() { ++heard; }
};

void BM_RaiseToComponents(benchmark::State& state)
{
    platform::World world;
    for (int i = 0; i < state.range(0); ++i)
    {
        world.CreateObject("Listener").AddComponent<Listener>();
    }
    game::EventManager::OnEnemyDead.Raise();
    const long before = g_allocations;
    for (auto _ : state)
    {
        game::EventManager::OnEnemyDead.Raise();
    }
    state.counters["allocs_per_raise"] =
        benchmark::Counter(static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RaiseToComponents)->Arg(1)->Arg(16)->Arg(256);

// A listener disabled and enabled again around each raise: the list churns at its end.
void BM_ToggleListenerAndRaise(benchmark::State& state)
{
    platform::World world;
    Listener* first = &world.CreateObject("First").AddComponent<Listener>();
    for (int i = 0; i < 15; ++i)
    {
        world.CreateObject("Listener").AddComponent<Listener>();
    }
    for (auto _ : state)
    {
        first->SetEnabled(false);
        game::EventManager::OnEnemyDead.Raise();
        first->SetEnabled(true);
    }
}
BENCHMARK(BM_ToggleListenerAndRaise);

} // namespace

BENCHMARK_MAIN();
