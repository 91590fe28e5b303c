#pragma once

#include "platform/core/world.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

/// Scene and template files under an assets folder, and the build list that numbers the scenes.
///
/// assets/scenes/build.json: {"scenes": ["Boot.json", ...], "layers": {"8": "Player", ...},
/// "ignoreLayerCollisions": [["Bullet", "Trigger"], ...]} (the pairs of the project's layer matrix that never meet)
/// A scene file: {"objects": [OBJECT, ...]}; a template file assets/templates/NAME.json: one OBJECT.
/// OBJECT: {"name", "tag", "layer" (number or name), "active", "position", "rotation" (Euler degrees),
/// "scale" (number or [x,y,z]), "components": [{"type": "Name", field: value, ...}], "children": [OBJECT, ...]}
/// or {"template": "NAME", ...} to place a copy of a template, with the same keys as overrides (a component entry
/// of a type the copy already has sets fields on it).
/// Errors name the file, object and field; a bad part is skipped and the rest loads. A load that would make more
/// than kMaxLoadObjects objects builds nothing at all.
class SceneFiles final : public SceneSource, public Service
{
public:
    explicit SceneFiles(std::string assetsDir);

    /// Reads the build list; false with `Errors()` set when it is missing or malformed, or an entry is missing or
    /// lies outside the scenes folder.
    bool LoadBuildList();
    int Count() const override { return static_cast<int>(_scenes.size()); }
    bool Build(World& world, int buildIndex) override;
    /// Builds a scene file (any path) into the world; false when anything in it was wrong (what could be read
    /// is still built, unless the load ran past kMaxLoadObjects).
    bool BuildFile(World& world, const std::string& path);
    /// Builds a scene from JSON text; `fileName` names it in messages.
    bool BuildText(World& world, std::string_view text, std::string_view fileName);
    /// The template asset NAME (loaded on first use, kept under the world's asset root), or null; a template that
    /// would place a copy of itself, directly or through others, is reported and left out where it is placed.
    GameObject* Template(World& world, std::string_view name);

    /// Messages of the last load, one per problem.
    const std::vector<std::string>& Errors() const { return _errors; }
    const std::string& AssetsDir() const { return _assets; }
    const std::string& ScenePath(int buildIndex) const { return _scenes.at(static_cast<size_t>(buildIndex)); }

private:
    friend class SceneLoaderImpl;
    /// Template, with why it is null in `why`.
    GameObject* LoadTemplate(World& world, std::string_view name, std::string& why);
    /// A scene or template file starts loading; the outermost one opens a fresh object count.
    void BeginLoad(std::string_view file);
    void EndLoad() { --_loads; }
    /// Counts `objects` more against the load; false, and the load is abandoned, when they would pass the limit.
    bool Spend(size_t objects);

    std::string _assets;
    std::vector<std::string> _scenes;
    std::vector<std::string> _errors;
    /// The templates being built, outermost first: placing one of them again is a cycle.
    std::vector<std::string> _building;
    int _loads = 0;
    /// The file the outermost open load is of, and the objects it has made so far, its templates' included.
    std::string _loadFile;
    size_t _made = 0;
    /// Once set, nothing more of the open load is built and what was is taken away again.
    bool _overBudget = false;
};

/// The most objects one scene load (or one template asked for alone) may make, counting the templates it builds:
/// the largest shipped scene makes under three thousand, its templates included. Templates that place each other
/// several times multiply, and a few lines of them would otherwise ask for more objects than any memory holds.
inline constexpr size_t kMaxLoadObjects = 100000;

/// The largest text file the game reads (scenes, templates, data, input scripts), in bytes.
inline constexpr size_t kTextFileLimit = 16u << 20;

/// Reads a whole regular file of at most kTextFileLimit bytes; false when it cannot, with the reason in `why`
/// when given (not a regular file, over the limit, the system's error).
bool ReadTextFile(const std::string& path, std::string& out, std::string* why = nullptr);

} // namespace platform
