// What a scene file reaches: the loader with its templates folder, a few frames of the game, and the trace.
//
// An input is a scene file, optionally followed by template files, each after a line "--- NAME":
//     {"objects": [{"template": "A"}]}
//     --- A
//     {"children": [{"template": "A"}]}
// The templates join the shipped ones (a shipped name is overridden), so cycles and overrides are reachable.

#include "app/setup.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "scratch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;

struct Part
{
    std::string name;
    std::string_view text;
};

// A folder like assets/ whose templates/ is a copy this target may write into; the rest links to the shipped assets.
fs::path g_assets;
fs::path g_shipped = fs::path(GAME_ASSETS_DIR);

bool PlainName(std::string_view name)
{
    if (name.empty() || name.size() > 40)
    {
        return false;
    }
    for (const char c : name)
    {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
        {
            return false;
        }
    }
    return true;
}

std::vector<Part> Split(std::string_view input, std::string_view& scene)
{
    std::vector<Part> parts;
    constexpr std::string_view kMark = "\n--- ";
    size_t at = input.find(kMark);
    scene = input.substr(0, at);
    while (at != std::string_view::npos)
    {
        const size_t nameStart = at + kMark.size();
        const size_t lineEnd = input.find('\n', nameStart);
        const std::string_view name =
            input.substr(nameStart, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - nameStart);
        const size_t textStart = lineEnd == std::string_view::npos ? input.size() : lineEnd + 1;
        at = input.find(kMark, textStart);
        const std::string_view text =
            input.substr(textStart, at == std::string_view::npos ? std::string_view::npos : at - textStart);
        if (PlainName(name) && parts.size() < 16)
        {
            parts.push_back({std::string(name), text});
        }
    }
    return parts;
}

// Puts the shipped template of that name back, or removes the one the input added.
void Restore(const std::string& name)
{
    const fs::path file = g_assets / "templates" / (name + ".json");
    const fs::path shipped = g_shipped / "templates" / (name + ".json");
    std::error_code ec;
    if (fs::exists(shipped, ec))
    {
        fs::copy_file(shipped, file, fs::copy_options::overwrite_existing, ec);
    }
    else
    {
        fs::remove(file, ec);
    }
}

// An error line must start with the file it is about, and be whole characters: a message cut inside one cannot be
// written as JSON.
void CheckErrorLines(const std::vector<std::string>& errors)
{
    const std::string templates = (g_assets / "templates").string() + "/";
    for (const std::string& e : errors)
    {
        if (!e.starts_with("fuzz.json: ") && !e.starts_with(templates))
        {
            std::fprintf(stderr, "error line without its file: %s\n", e.c_str());
            std::abort();
        }
        try
        {
            (void)nlohmann::json(e).dump();
        }
        catch (const nlohmann::json::exception&)
        {
            std::fprintf(stderr, "error line that is not UTF-8: %s\n", e.c_str());
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_assets = fuzz::ScratchFolder("fuzz-scene");
    fs::copy(g_shipped / "templates", g_assets / "templates", fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(g_shipped))
    {
        if (entry.path().filename() != "templates")
        {
            fs::create_directory_symlink(entry.path(), g_assets / entry.path().filename());
        }
    }
    app::RegisterAllComponents();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view scene;
    const std::vector<Part> parts = Split(std::string_view(reinterpret_cast<const char*>(data), size), scene);
    for (const Part& p : parts)
    {
        std::ofstream(g_assets / "templates" / (p.name + ".json"), std::ios::binary)
            .write(p.text.data(), static_cast<std::streamsize>(p.text.size()));
    }
    {
        platform::World world;
        world.GetTrace().SetQuiet(true);
        // Open, so that every message is also written as a JSON line.
        if (!world.GetTrace().Open("/dev/null"))
        {
            std::abort();
        }
        auto& files = world.AddService(std::make_unique<platform::SceneFiles>(g_assets.string()));
        if (!files.LoadBuildList())
        {
            std::abort();
        }
        world.SetSceneSource(&files);
        app::AddEngineServices(world, false);
        world.ReplaceScene([&](platform::World& w) { return files.BuildText(w, scene, "fuzz.json"); });
        CheckErrorLines(files.Errors());
        for (int frame = 0; frame < 3; ++frame)
        {
            world.Step(1.0f / 60.0f);
        }
        world.Quit();
    }
    for (const Part& p : parts)
    {
        Restore(p.name);
    }
    return 0;
}
