#include "app/summary.h"

#include "framework/ex_game_manager.h"
#include "framework/game_state.h"
#include "platform/core/store.h"
#include "platform/core/world.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace app
{

std::string GameStateName(platform::World& world)
{
    // Look, never create: the summary must not add a game manager to a scene that has none.
    const auto* manager = world.FindObjectOfType<game::EX_GameManager>();
    return manager ? std::string(game::StateName(manager->state)) : std::string("none");
}

std::string DumpStoreJson(const platform::KeyValueStore& store)
{
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, v] : store.All())
    {
        switch (v.kind)
        {
        case platform::StoreKind::Int:
            out[key] = {{"type", "int"}, {"value", v.i}};
            break;
        case platform::StoreKind::Float:
            out[key] = {{"type", "float"}, {"value", v.f}};
            break;
        case platform::StoreKind::String:
            out[key] = {{"type", "string"}, {"value", v.s}};
            break;
        }
    }
    // Keys and texts are whatever was stored, by this game or a hand edit: bytes that are not UTF-8 print as U+FFFD
    // rather than stopping the dump.
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string SummaryJson(platform::World& world, const Autoplay::Progress* autoplay)
{
    const platform::KeyValueStore& store = world.Store();
    nlohmann::ordered_json out;
    out["scene"] = world.ActiveSceneIndex();
    out["state"] = GameStateName(world);
    out["frames"] = world.Clock().frameCount;
    // Frames are float steps, so the sum carries float noise; microseconds are all a reader needs.
    out["time"] = std::round(world.Clock().time * 1e6) / 1e6;
    out["loads"] = world.LoadHistory();
    out["money"] = store.GetFloat("Currency");
    out["dna"] = store.GetFloat("Dna");
    out["gem"] = store.GetFloat("Gem");
    out["fuel"] = store.GetFloat("Fuel");
    out["key"] = store.GetFloat("Key");
    // Saves that did not reach the file: this run's progress is not all kept.
    out["failedWrites"] = store.FailedWrites();
    if (autoplay)
    {
        const auto seconds = [](double t) { return t < 0 ? -1.0 : std::round(t * 100.0) / 100.0; };
        nlohmann::ordered_json a;
        a["scene"] = autoplay->scene;
        a["upgrades"] = autoplay->upgrades;
        a["money"] = autoplay->money;
        a["firstSale"] = seconds(autoplay->firstSale);
        a["firstUpgrade"] = seconds(autoplay->firstUpgrade);
        a["firstBossKill"] = seconds(autoplay->firstBossKill);
        nlohmann::ordered_json domes = nlohmann::ordered_json::object();
        for (const auto& [index, t] : autoplay->domes)
        {
            domes[std::to_string(index)] = seconds(t);
        }
        a["domes"] = domes;
        nlohmann::ordered_json kills = nlohmann::ordered_json::object();
        for (const auto& [index, t] : autoplay->bossKills)
        {
            kills[std::to_string(index)] = seconds(t);
        }
        a["bossKills"] = kills;
        a["bossFightsLost"] = autoplay->bossFightsLost;
        a["runner"] = seconds(autoplay->runner);
        a["runnerRuns"] = autoplay->runnerRuns;
        a["runnerWins"] = autoplay->runnerWins;
        out["autoplay"] = a;
    }
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace app
