#include "app/run.h"

#include "app/setup.h"
#include "app/summary.h"
#include "platform/core/app_events.h"
#include "platform/core/input.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/store/sqlite_store.h"

#include <filesystem>
#include <fmt/format.h>
#include <memory>

#ifndef GAME_ASSETS_DIR
#define GAME_ASSETS_DIR "assets"
#endif

namespace app
{

namespace
{

void ApplySets(platform::KeyValueStore& store, const std::vector<StoreAssignment>& sets)
{
    for (const StoreAssignment& a : sets)
    {
        switch (a.kind)
        {
        case StoreAssignment::Kind::Int:
            store.SetInt(a.key, a.i);
            break;
        case StoreAssignment::Kind::Float:
            store.SetFloat(a.key, a.f);
            break;
        case StoreAssignment::Kind::String:
            store.SetString(a.key, a.s);
            break;
        }
    }
}

bool LoadInputScript(platform::World& world, const std::string& path)
{
    std::string text;
    if (!platform::ReadTextFile(path, text))
    {
        fmt::print(stderr, "{}: cannot read the input script\n", path);
        return false;
    }
    std::vector<platform::InputEvent> events;
    std::string error;
    if (!platform::ParseInputScript(text, path, events, error))
    {
        fmt::print(stderr, "{}\n", error);
        return false;
    }
    world.GetInput().SetScript(std::move(events));
    return true;
}

} // namespace

int Run(const Options& options)
{
    RegisterAllComponents();

    const std::string storePath = options.savePath.empty() ? platform::DefaultStorePath() : options.savePath;
    platform::StoreOpenResult opened = platform::OpenSqliteStore(storePath);
    if (!opened.message.empty())
    {
        fmt::print(stderr, "{}\n", opened.message);
    }
    if (!opened.store)
    {
        return 3;
    }
    ApplySets(*opened.store, options.sets);
    if (options.dumpStore)
    {
        fmt::print("{}\n", DumpStoreJson(*opened.store));
        return 0;
    }

    platform::World world;
    world.SetStore(std::move(opened.store));
    if (!options.tracePath.empty() && !world.GetTrace().Open(options.tracePath))
    {
        fmt::print(stderr, "{}: cannot open the trace file: {}\n", options.tracePath, world.GetTrace().OpenError());
        return 2;
    }

    auto& files = world.AddService(
        std::make_unique<platform::SceneFiles>(options.assetsDir.empty() ? GAME_ASSETS_DIR : options.assetsDir));
    if (!files.LoadBuildList())
    {
        for (const std::string& e : files.Errors())
        {
            fmt::print(stderr, "{}\n", e);
        }
        return 2;
    }
    world.SetSceneSource(&files);
    AddEngineServices(world, !options.headless);
    // What a release build would report to its analytics service, readable beside the progress it belongs to.
    platform::AppEvents::Of(world).SetLogFile(
        std::filesystem::path(storePath).replace_extension("events.jsonl").string());

    if (!options.inputFile.empty() && !LoadInputScript(world, options.inputFile))
    {
        return 2;
    }

    bool sceneOk = true;
    if (!options.sceneFile.empty())
    {
        sceneOk = world.ReplaceScene([&](platform::World& w) { return files.BuildFile(w, options.sceneFile); });
    }
    else
    {
        const int first = options.scene.value_or(0);
        if (first >= files.Count())
        {
            fmt::print(stderr, "--scene {}: the build list has {} scenes\n", first, files.Count());
            return 2;
        }
        sceneOk = world.LoadSceneNow(first);
    }

    const int exitCode = RunLoop(world, options);
    world.Quit();
    if (options.headless || exitCode == kRanHeadless)
    {
        fmt::print("{}\n", SummaryJson(world));
    }
    // A scene with errors still runs (what could be read was built), but the run reports the failure; so does a
    // run whose trace, asked for on the command line, could not be written to the end.
    const bool ok = sceneOk && world.GetTrace().WriteError().empty();
    return exitCode == kRanHeadless ? (ok ? 0 : 1) : (ok ? exitCode : 1);
}

} // namespace app
