/*
 * Measures what a raise of the static OnEnemyDead event costs with component listeners attached.
 * Listeners join and leave the event through their enable and disable hooks, so adding or toggling
 * components is what changes the subscriber list. One benchmark varies the number of listeners and
 * reports allocations per raise, the other raises while one of sixteen is switched off.
 */
#include "framework/event_manager.h"
#include "platform/core/world.h"
#include "support/alloc_counter.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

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
    // Raised once before the count is read, so what only a first raise allocates stays out of
    // allocs_per_raise.
    game::EventManager::OnEnemyDead.Raise();
    const long before = alloc_counter::Count();
    for (auto _ : state)
    {
        game::EventManager::OnEnemyDead.Raise();
    }
    state.counters["allocs_per_raise"] = benchmark::Counter(static_cast<double>(alloc_counter::Count() - before) /
                                                            static_cast<double>(state.iterations()));
    // Items are listener calls: 1,000 raises to 16 listeners count as 16,000.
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
