#include "app/run.h"

#include "app/autoplay.h"
#include "app/session.h"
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

// Puts the store back as the session found it: every key it recorded and nothing else.
void RestoreStore(platform::KeyValueStore& store, const Session& session)
{
    store.DeleteAll();
    for (const auto& [key, v] : session.store)
    {
        switch (v.kind)
        {
        case platform::StoreKind::Int:
            store.SetInt(key, v.i);
            break;
        case platform::StoreKind::Float:
            store.SetFloat(key, v.f);
            break;
        case platform::StoreKind::String:
            store.SetString(key, v.s);
            break;
        }
    }
}

// Says how the replay's end compares with the recording's; false when they differ.
bool CheckEnd(const Session& session, platform::World& world, const std::string& summary)
{
    const SessionEnd& end = *session.end;
    const long frames = world.Clock().frameCount;
    if (frames != end.frames)
    {
        fmt::print(stderr, "{}:{}: the recording ends at frame {} and this run at frame {}: its end is not compared\n",
                   session.path, end.line, end.frames, frames);
        return true;
    }
    if (summary != end.summary)
    {
        fmt::print(stderr, "{}:{}: the replay ended unlike the recording\n  recorded {}\n  replayed {}\n", session.path,
                   end.line, end.summary, summary);
        return false;
    }
    if (world.GetTrace().Digest() != end.traceDigest)
    {
        fmt::print(stderr,
                   "{}:{}: the replay ended alike but traced other happenings on the way (trace digest {:016x}, "
                   "recorded {:016x})\n",
                   session.path, end.line, world.GetTrace().Digest(), end.traceDigest);
        return false;
    }
    return true;
}

} // namespace

int Run(const Options& options, const LoopHooks& hooks)
{
    RegisterAllComponents();

    // The input is read first: a recording says how the run begins (seed, scene, store).
    const bool replay = !options.replayPath.empty();
    Session session;
    const std::string& inputPath = replay ? options.replayPath : options.inputFile;
    std::string error;
    if (!inputPath.empty() && !LoadSession(inputPath, session, error))
    {
        fmt::print(stderr, "{}\n", error);
        return 2;
    }
    if (!session.build.empty() && session.build != BuildId())
    {
        fmt::print(stderr,
                   "{}:{}: recorded by build {}, this is build {}: replaying, and saying where the game now plays "
                   "otherwise\n",
                   session.path, session.buildLine, session.build, BuildId());
    }
    if (session.IsRecording() && !session.end)
    {
        fmt::print(stderr,
                   "{}: the recording has no end line (cut short, by a crash or a kill?): replaying its {} "
                   "frames\n",
                   session.path, session.script.steps.size());
    }

    // A replay without --save runs on a store of its own: replaying must not overwrite anyone's progress.
    std::unique_ptr<platform::KeyValueStore> store;
    std::string storePath;
    if (replay && options.savePath.empty())
    {
        store = std::make_unique<platform::MemoryStore>();
    }
    else
    {
        storePath = options.savePath.empty() ? platform::DefaultStorePath() : options.savePath;
        platform::StoreOpenResult opened = platform::OpenSqliteStore(storePath);
        if (!opened.message.empty())
        {
            fmt::print(stderr, "{}\n", opened.message);
        }
        if (!opened.store)
        {
            return 3;
        }
        store = std::move(opened.store);
    }
    if (replay)
    {
        RestoreStore(*store, session);
    }
    ApplySets(*store, options.sets);
    if (options.dumpStore)
    {
        fmt::print("{}\n", DumpStoreJson(*store));
        return 0;
    }

    platform::World world;
    world.SetStore(std::move(store));
    const uint64_t seed = options.seed.value_or(session.seed.value_or(platform::Random::kDefaultSeed));
    world.GetRandom().Reseed(seed);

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
    const bool headless = options.headless;
    AddEngineServices(world, !headless);
    // What a release build would report to its analytics service, readable beside the progress it belongs to. A
    // replay in memory has no progress to sit beside, and writes nothing.
    if (!storePath.empty())
    {
        platform::AppEvents::Of(world).SetLogFile(
            std::filesystem::path(storePath).replace_extension("events.jsonl").string());
    }

    // The trace starts with the game: what the machine's devices said while the services opened went to the
    // console, and differs between a window and a headless replay of it.
    if (!options.tracePath.empty() && !world.GetTrace().Open(options.tracePath))
    {
        fmt::print(stderr, "{}: cannot open the trace file: {}\n", options.tracePath, world.GetTrace().OpenError());
        return 2;
    }
    SessionRecorder recorder;
    if (!options.recordPath.empty() || session.end)
    {
        world.GetTrace().SetDigest(true);
    }

    // The command line chooses the first scene; else the recording's; else the boot scene.
    SessionStart start{seed, options.scene, options.sceneFile};
    if (!options.scene && options.sceneFile.empty())
    {
        start.scene = session.scene;
        start.sceneFile = session.sceneFile;
    }
    if (!options.recordPath.empty() && !recorder.Open(options.recordPath, start, world.Store(), error))
    {
        fmt::print(stderr, "{}\n", error);
        return 2;
    }
    world.GetInput().SetScript(session.script.events);

    bool sceneOk = true;
    if (!start.sceneFile.empty())
    {
        sceneOk = world.ReplaceScene([&](platform::World& w) { return files.BuildFile(w, start.sceneFile); });
    }
    else
    {
        const int first = start.scene.value_or(0);
        if (first >= files.Count())
        {
            fmt::print(stderr, "--scene {}: the build list has {} scenes\n", first, files.Count());
            return 2;
        }
        sceneOk = world.LoadSceneNow(first);
    }

    LoopSettings settings;
    settings.headless = headless;
    settings.seconds = options.seconds;
    settings.frames = options.frames;
    settings.screenshot = options.screenshot;
    settings.screenshotAt = options.screenshotAt;
    settings.steps = session.IsRecording() ? &session.script.steps : nullptr;
    settings.surfaceSize = session.StartScreen();
    settings.recorder = recorder.IsOpen() ? &recorder : nullptr;
    settings.inputPath = inputPath;
    Autoplay autoplay;
    LoopHooks loopHooks = hooks;
    if (options.autoplay)
    {
        // The autoplayer's finger goes in where a device's events would, before each frame is stepped.
        loopHooks.beforePoll = [&autoplay, &world, outer = hooks.beforePoll](long pass)
        {
            if (outer)
            {
                outer(pass);
            }
            autoplay.Step(world);
        };
    }
    const LoopResult result = RunLoop(world, settings, loopHooks);
    world.Quit();

    const std::string summary = SummaryJson(world, options.autoplay ? &autoplay.Report() : nullptr);
    recorder.Close(world, summary);
    if (headless || result.headless)
    {
        fmt::print("{}\n", summary);
    }
    const bool endsAlike = !session.end || CheckEnd(session, world, summary);
    // A scene with errors still runs (what could be read was built), but the run reports the failure; so does a
    // run whose trace, asked for on the command line, could not be written to the end.
    if (!sceneOk || !world.GetTrace().WriteError().empty())
    {
        return 1;
    }
    if (result.exitCode != 0)
    {
        return result.exitCode;
    }
    return result.leftRecording || !endsAlike ? kLeftRecording : 0;
}

} // namespace app
