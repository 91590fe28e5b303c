#pragma once

#include "economy/currency_manager.h"
#include "economy/register.h"
#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "platform/audio/haptics.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/ui/graphics.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ecotest
{

/// One currency counter as the scene lays it out: holder → panel → (label, icon).
struct Counter
{
    platform::GameObject* holder = nullptr;
    platform::GameObject* panel = nullptr;
    platform::Label* text = nullptr;
    platform::Image* icon = nullptr;

    float PanelX() const { return panel->Xform().LocalPosition().x; }
    bool Shown() const { return holder->ActiveSelf(); }
    float IconScale() const { return icon->Xform().LocalScale().x; }
};

/// An in-memory store that keeps the keys of each commit it makes, so that tests see which writes went together.
class CommitSpy final : public platform::KeyValueStore
{
public:
    std::vector<std::vector<std::string>> commits;

protected:
    std::string Persist(bool, std::span<const platform::StoreWrite> writes) override
    {
        auto& keys = commits.emplace_back();
        for (const platform::StoreWrite& w : writes)
        {
            keys.emplace_back(w.key);
        }
        return {};
    }
};

/// A world with the managers a scene of the economy carries: the time manager (whose transform times every
/// wait), the game manager with a player, and helpers to build a ledger with its five counters.
struct EconomyWorld
{
    EconomyWorld()
    {
        economy::RegisterComponents();
        world.GetTrace().SetCapture(true);
        world.GetTrace().SetQuiet(true);
        world.CreateObject("Time").AddComponent<game::EX_TimeManager>();
        player = &world.CreateObject("Player");
        game::EX_GameManager* gm = &world.CreateObject("Game").AddComponent<game::EX_GameManager>();
        gm->player = player->Ref();
    }

    platform::KeyValueStore& Store() { return world.Store(); }

    /// Replaces the world's store with a CommitSpy (before anything is stored) and returns it.
    CommitSpy& SpyOnCommits()
    {
        auto spy = std::make_unique<CommitSpy>();
        CommitSpy& ref = *spy;
        world.SetStore(std::move(spy));
        return ref;
    }

    /// Runs frames of 1/60 s for `seconds` of game time (at least one frame).
    void StepSeconds(double seconds)
    {
        const int frames = std::max(1, static_cast<int>(seconds * 60.0 + 0.5));
        world.StepFrames(frames);
    }

    /// A ledger with five counters; `inGame` picks the counter mode. Its first frame has not run yet.
    game::EX_CurrencyManager& MakeLedger(bool inGame)
    {
        platform::GameObject& root = world.CreateObject("Ledger");
        ledger = &root.AddComponent<game::EX_CurrencyManager>();
        ledger->IsInGame = inGame;
        const char* names[] = {"Money", "Dna", "Gem", "Fuel", "Key"};
        for (size_t i = 0; i < counters.size(); ++i)
        {
            Counter& c = counters[i];
            c.holder = &world.CreateObject(std::string(names[i]) + "Holder", &root);
            c.panel = &world.CreateObject(std::string(names[i]) + "Panel", c.holder);
            c.text = &world.CreateObject("Text", c.panel).AddComponent<platform::Label>();
            c.icon = &world.CreateObject("Icon", c.panel).AddComponent<platform::Image>();
        }
        ledger->MoneyText = counters[0].text->Self<platform::Label>();
        ledger->DnaText = counters[1].text->Self<platform::Label>();
        ledger->GemText = counters[2].text->Self<platform::Label>();
        ledger->FuelText = counters[3].text->Self<platform::Label>();
        ledger->KeyText = counters[4].text->Self<platform::Label>();
        ledger->MoneyIcon = counters[0].icon->Self<platform::Image>();
        ledger->DnaIcon = counters[1].icon->Self<platform::Image>();
        ledger->GemIcon = counters[2].icon->Self<platform::Image>();
        ledger->FuelIcon = counters[3].icon->Self<platform::Image>();
        ledger->KeyIcon = counters[4].icon->Self<platform::Image>();
        return *ledger;
    }

    Counter& Of(game::Currency c) { return counters[static_cast<size_t>(c)]; }

    bool LogHas(const std::string& line)
    {
        const auto& log = world.GetTrace().CapturedLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    int LogCount(const std::string& line)
    {
        const auto& log = world.GetTrace().CapturedLog();
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }

    platform::World world;
    platform::GameObject* player = nullptr;
    game::EX_CurrencyManager* ledger = nullptr;
    std::array<Counter, 5> counters{};
};

} // namespace ecotest
