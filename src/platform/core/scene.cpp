/*
 * Turns JSON from one assets folder into objects in a World. The build list becomes a list of
 * scene paths; a build index picks one, the file is read as text, and BuildText parses it and
 * hands each entry to a SceneLoaderImpl. The loader walks objects, children and components
 * recursively, and for a template placement goes back to SceneFiles, which builds that file with a
 * second loader and its own LoadContext and keeps the result under the asset root. References wait
 * in the context until the file's objects exist. The object budget and the stack of templates
 * being built live in SceneFiles, so nested loads share them.
 */
#include "platform/core/scene.h"

#include "platform/core/internal/json_text.h"
#include "platform/core/layers.h"
#include "platform/core/registry.h"
#include "platform/core/text.h"
#include "platform/core/trace.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

using json = nlohmann::json;
namespace fs = std::filesystem;

// Failure goes through `fail`, which fills `why` if the caller passed one. `out` keeps its old
// content when the file is refused before reading, but may hold part of the file when a read fails
// halfway, so use it after true alone.
bool ReadTextFile(const std::string& path, std::string& out, std::string* why)
{
    const auto fail = [&](std::string reason)
    {
        if (why)
        {
            *why = std::move(reason);
        }
        return false;
    };
    // Non-blocking, so that a FIFO named by mistake is refused below instead of waiting for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        return fail(std::strerror(errno));
    }
    // Closes the descriptor on every return below, the error returns included.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
    {
        return fail(std::strerror(errno));
    }
    // A device or a pipe has no end to read to (/dev/zero), and a folder is no text.
    if (!S_ISREG(st.st_mode))
    {
        return fail("not a regular file");
    }
    const auto tooLarge = [&] { return fail(fmt::format("larger than the limit of {} bytes", kTextFileLimit)); };
    // Refuses an oversized file before reading a byte of it; the same limit is applied again to
    // the bytes that arrive.
    if (static_cast<unsigned long long>(st.st_size) > kTextFileLimit)
    {
        return tooLarge();
    }
    out.clear();
    // The size may change while we read: the limit holds for what is read, not for what stat said.
    char buffer[16384];
    for (;;)
    {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt read() before any data has come; that is no error, and the same
        // read is tried again.
        if (n < 0 && errno == EINTR)
        {
            continue;
        }
        if (n < 0)
        {
            return fail(std::strerror(errno));
        }
        // Zero bytes from a regular file means its end; an empty file thus succeeds with an empty
        // `out`.
        if (n == 0)
        {
            return true;
        }
        // Tested before the append, so `out` never grows past the limit, even if the file grows
        // while it is being read.
        if (out.size() + static_cast<size_t>(n) > kTextFileLimit)
        {
            return tooLarge();
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

namespace
{

// Whether `v` holds arrays or objects more than `levels` deep; stops looking at that depth.
bool DeeperThan(const json& v, int levels)
{
    if (!v.is_structured())
    {
        return false;
    }
    // An array or object met with no levels left is one too deep. With `levels` 1, [1] passes,
    // since the 1 inside is no structure, while [[1]] fails at the inner array. The recursion
    // therefore goes no deeper than `levels`, however deep the value is.
    if (levels == 0)
    {
        return true;
    }
    for (const json& e : v)
    {
        if (DeeperThan(e, levels - 1))
        {
            return true;
        }
    }
    return false;
}

// Whether `path` lies below `folder`, both without links or dots.
bool Below(const fs::path& path, const fs::path& folder)
{
    // Compares whole path components, not characters: /a/scenes2/x is not below /a/scenes, though
    // the text starts the same. The folder itself does not count as below, because then nothing of
    // `path` is left over.
    const auto [f, p] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return f == folder.end() && p != path.end();
}

// Levels of objects from `o` down, `o` included; a template's trees are built within kMaxObjectDepth.
int Height(const GameObject& o)
{
    // An object without children has height 1.
    int below = 0;
    for (const GameObject* c : o.Children())
    {
        below = std::max(below, Height(*c));
    }
    return below + 1;
}

// Counts `o` itself and everything under it, which is what one copy of a template costs in the
// load's budget.
size_t CountObjects(const GameObject& o)
{
    size_t n = 1;
    for (const GameObject* c : o.Children())
    {
        n += CountObjects(*c);
    }
    return n;
}

} // namespace

/// One file load: builds objects, then resolves the references they asked for.
class SceneLoaderImpl
{
public:
    SceneLoaderImpl(World& world, SceneFiles& files, LoadContext& ctx) : _world(world), _files(files), _ctx(ctx) {}

    /// `root` is where "/" points: the template root in a template, null in a scene (root objects by name).
    void ResolveRefs(GameObject* root, const std::vector<GameObject*>& sceneRoots)
    {
        // The context is set back to where each reference was read, so that a failure names that
        // file, object and field and not the last one visited. Resolving an '@' path can load
        // another template, but that load has its own LoadContext and adds nothing to the list
        // walked here.
        for (auto& d : _ctx._deferred)
        {
            _ctx.file = d.file;
            _ctx.object = d.object;
            _ctx.field = d.field;
            GameObject* target = Resolve(d.path, root, sceneRoots);
            if (!target)
            {
                _ctx.Fail(fmt::format("reference '{}' names nothing", Shortened(d.path)));
            }
            // Runs for a failed reference too, with a null target.
            d.apply(target);
        }
        _ctx._deferred.clear();
    }

    // Knows two forms: "@name" is a template, "/path" an object. Anything else gives null, which
    // ResolveRefs reports.
    GameObject* Resolve(const std::string& path, GameObject* root, const std::vector<GameObject*>& sceneRoots)
    {
        if (path.starts_with('@'))
        {
            // A reference is no placement: a template still being built may be pointed at.
            const std::string_view name = std::string_view(path).substr(1);
            // Looked up here before LoadTemplate, because LoadTemplate would refuse a template
            // still on the building stack as a cycle.
            if (GameObject* built = _world.AssetRoot().FindChild(name))
            {
                return built;
            }
            // The reason is dropped; the caller reports that the reference names nothing. Errors
            // inside the template's own file are still logged by LoadTemplate.
            std::string why;
            return _files.LoadTemplate(_world, name, why);
        }
        if (!path.starts_with('/'))
        {
            return nullptr;
        }
        std::string_view rest = std::string_view(path).substr(1);
        if (root)
        {
            // Inside a template the path is relative to its root, whose own name is left out: "/"
            // is the root and "/Arm/Hand" looks up "Arm/Hand" below it.
            return rest.empty() ? root : root->FindChild(rest);
        }
        // In a scene the first part picks a root by name and the remainder is looked up below it:
        // "/Door/Handle" takes root "Door" and finds "Handle". Without a second slash the whole
        // text is the root's name. The first root with that name decides; a later one of the same
        // name is not tried.
        const size_t slash = rest.find('/');
        const std::string_view first = rest.substr(0, slash);
        for (GameObject* r : sceneRoots)
        {
            if (r->Name() == first)
            {
                return slash == std::string_view::npos ? r : r->FindChild(rest.substr(slash + 1));
            }
        }
        // Persistent objects from earlier scenes are reachable too.
        for (GameObject* r : _world.Roots())
        {
            // The scene's own roots were tried first, so on equal names the new scene wins. The
            // asset root is skipped, as templates are reached through '@' and not by path.
            if (r->Name() == first && r != &_world.AssetRoot())
            {
                return slash == std::string_view::npos ? r : r->FindChild(rest.substr(slash + 1));
            }
        }
        return nullptr;
    }

    /// Builds one object entry under `parent`; `place` names the entry in messages until its name is known
    /// ("objects[2]", "children[0]"). A template's root is built under the template's own name.
    GameObject* BuildObject(const json& j, GameObject* parent, std::string_view place, std::string_view rootName = {})
    {
        // Each return below leaves `_ctx.object` at this value again, so that messages about the
        // next sibling do not carry this object's path.
        const std::string outerObject = _ctx.object;
        // Once the budget is broken the whole load will be thrown away, so the remaining entries
        // are passed over without further messages.
        if (_files._overBudget)
        {
            return nullptr;
        }
        if (!j.is_object())
        {
            _ctx.field = place;
            _ctx.Fail(fmt::format("an object entry must be a JSON object, found {}", SceneValue(&j).Dump()));
            return nullptr;
        }
        const auto pathOf = [&](std::string_view name)
        { return outerObject.empty() ? std::string(name) : fmt::format("{}/{}", outerObject, name); };
        std::string name = rootName.empty() ? "Object" : std::string(rootName);
        // A "name" in a template file's root entry is ignored in favour of `rootName`:
        // LoadTemplate later finds the finished template under the asset root by that name.
        if (auto it = j.find("name"); it != j.end() && rootName.empty())
        {
            if (it->is_string())
            {
                name = it->get<std::string>();
            }
            else
            {
                _ctx.object = pathOf(place);
                _ctx.field = "name";
                _ctx.Fail(fmt::format("expected a text, found {}", SceneValue(&*it).Dump()));
            }
        }
        _ctx.object = pathOf(name);
        _ctx.field.clear();

        GameObject* o = nullptr;
        if (auto it = j.find("template"); it != j.end())
        {
            _ctx.field = "template";
            // Filled in beforehand for the case that the value is no string; otherwise
            // LoadTemplate puts its own reason here when it fails.
            std::string why = fmt::format("expected a template name, found {}", SceneValue(&*it).Dump());
            GameObject* tpl = it->is_string() ? _files.LoadTemplate(_world, it->get<std::string>(), why) : nullptr;
            // `_depth` counts the objects above this one and Height the levels the copy brings
            // along. With two objects above, a template three levels high fills levels 3 to 5, so
            // it fits if the limit is at least 5.
            if (tpl && _depth + Height(*tpl) > kMaxObjectDepth)
            {
                why = fmt::format("placing it here nests objects more than {} deep", kMaxObjectDepth);
                tpl = nullptr;
            }
            // Tells two ways of breaking the budget apart below. It turns false when this very
            // placement costs too much, which must be reported here; it stays true when the budget
            // broke inside the template's own load.
            bool spent = true;
            if (tpl)
            {
                // A copy is paid for in full before it is made, so a small file that places large
                // templates many times still meets the limit.
                const size_t count = CountObjects(*tpl);
                spent = _files.Spend(count);
                if (!spent)
                {
                    why =
                        fmt::format("template \"{}\" ({} objects) takes the load of {} past {} objects; nothing "
                                    "of {} is built",
                                    it->get<std::string>(), count, _files._loadFile, kMaxLoadObjects, _files._loadFile);
                    tpl = nullptr;
                }
            }
            if (!tpl)
            {
                // A template abandoned along with the load has said why in its own file.
                if (!spent || !_files._overBudget)
                {
                    _ctx.Fail(why);
                }
                _ctx.object = outerObject;
                return nullptr;
            }
            o = &_world.Instantiate(*tpl, parent);
            // A name given in the entry, or the template's own when this is a template's root,
            // replaces the name the copy came with.
            if (j.contains("name") || !rootName.empty())
            {
                o->SetName(name);
            }
        }
        else if (_files.Spend(1))
        {
            o = &_world.CreateObject(name, parent);
        }
        else
        {
            _ctx.Fail(fmt::format("the load of {} makes more than {} objects here; nothing of it is built",
                                  _files._loadFile, kMaxLoadObjects));
            _ctx.object = outerObject;
            return nullptr;
        }
        // While the fields are applied, `_depth` is the level of `o` itself, and BuildChildren
        // compares that with the limit.
        ++_depth;
        ApplyObjectFields(*o, j);
        --_depth;
        _ctx.object = outerObject;
        return o;
    }

    // Applies the keys that are present; on a template copy the others keep the template's values.
    // The JSON library keeps object keys sorted, not in file order, so "children" are built before
    // "components" and before "position" is set. No key may depend on its place in the file.
    void ApplyObjectFields(GameObject& o, const json& j)
    {
        for (auto it = j.begin(); it != j.end(); ++it)
        {
            const std::string& key = it.key();
            const json& v = *it;
            // Set anew for each key, since building children or components changes or clears it.
            _ctx.field = key;
            SceneValue sv(&v);
            if (key == "name" || key == "template")
            {
                continue;
            }
            if (key == "children")
            {
                BuildChildren(o, v);
                continue;
            }
            // Components are walked entry by entry, each field checked on its own.
            if (key != "components" && DeeperThan(v, kMaxValueDepth))
            {
                // The value is skipped but the other keys are still applied, so one load can
                // report several mistakes.
                _ctx.Fail(fmt::format("the value is nested more than {} deep", kMaxValueDepth));
                continue;
            }
            if (key == "tag")
            {
                std::string tag;
                FieldCodec<std::string>::Read(tag, sv, _ctx);
                o.SetTag(tag);
            }
            else if (key == "layer")
            {
                // A layer is given by name or by number. An unknown name comes back as a negative
                // index and leaves the object's layer as it was.
                if (v.is_string())
                {
                    const int layer = Layers::Index(v.get<std::string>());
                    if (layer < 0)
                    {
                        _ctx.Fail(fmt::format("unknown layer {}", sv.Dump()));
                    }
                    else
                    {
                        o.SetLayer(layer);
                    }
                }
                else
                {
                    int layer = 0;
                    FieldCodec<int>::Read(layer, sv, _ctx);
                    if (layer < 0 || layer >= Layers::kCount)
                    {
                        _ctx.Fail("a layer is 0..31");
                    }
                    else
                    {
                        o.SetLayer(layer);
                    }
                }
            }
            else if (key == "active")
            {
                bool active = true;
                FieldCodec<bool>::Read(active, sv, _ctx);
                o.SetActive(active);
            }
            else if (key == "position")
            {
                // Starts from the present value, so whatever Read leaves unwritten stays as it
                // was; rotation and scale do the same.
                Vec3 p = o.Xform().LocalPosition();
                FieldCodec<Vec3>::Read(p, sv, _ctx);
                o.Xform().SetLocalPosition(p);
            }
            else if (key == "rotation")
            {
                Quat q = o.Xform().LocalRotation();
                FieldCodec<Quat>::Read(q, sv, _ctx);
                o.Xform().SetLocalRotation(q);
            }
            else if (key == "scale")
            {
                Vec3 s = o.Xform().LocalScale();
                if (v.is_number())
                {
                    // A single number scales all axes alike: 2 becomes Vec3(2). The error count is
                    // compared because a refused number would otherwise replace the present scale
                    // with the starting 1.
                    float uniform = 1;
                    const size_t before = _ctx.Errors().size();
                    FieldCodec<float>::Read(uniform, sv, _ctx);
                    if (_ctx.Errors().size() == before)
                    {
                        s = Vec3(uniform);
                    }
                }
                else
                {
                    FieldCodec<Vec3>::Read(s, sv, _ctx);
                }
                o.Xform().SetLocalScale(s);
            }
            else if (key == "components")
            {
                if (!v.is_array())
                {
                    _ctx.Fail("expected a list of components");
                    continue;
                }
                for (size_t i = 0; i < v.size(); ++i)
                {
                    BuildComponent(o, v[i], i);
                }
            }
            else
            {
                _ctx.Fail("unknown object key");
            }
        }
        _ctx.field.clear();
    }

    // Each entry adds a new object below `o`; entries do not address children that a template copy
    // already brought along.
    void BuildChildren(GameObject& o, const json& v)
    {
        if (!v.is_array())
        {
            _ctx.Fail("expected a list of objects");
            return;
        }
        // At the limit, `o` stands on the last level allowed. An empty list is accepted there,
        // since it adds nothing.
        if (_depth >= kMaxObjectDepth && !v.empty())
        {
            _ctx.Fail(
                fmt::format("objects are nested more than {} deep; the deeper ones are left out", kMaxObjectDepth));
            return;
        }
        for (size_t i = 0; i < v.size(); ++i)
        {
            BuildObject(v[i], &o, fmt::format("children[{}]", i));
        }
    }

    // A bad entry is reported and skipped, and a bad field skips that field alone; the component
    // and its other fields are still set.
    void BuildComponent(GameObject& o, const json& j, size_t index)
    {
        _ctx.field = fmt::format("components[{}]", index);
        const auto type = j.is_object() ? j.find("type") : j.end();
        if (!j.is_object() || type == j.end() || !type->is_string())
        {
            _ctx.Fail(fmt::format("a component needs a \"type\" text, found {}", SceneValue(&j).Dump()));
            return;
        }
        const std::string typeName = type->get<std::string>();
        const ComponentType* info = Registry::Instance().Find(typeName);
        if (!info)
        {
            _ctx.Fail(fmt::format("unknown component type '{}'", typeName));
            return;
        }
        // On a template copy, an entry for a type it already has sets fields on that component.
        Component* c = nullptr;
        // Types are matched by their registry entry. The search runs for plain objects as well, so
        // a second entry of the same type in one list sets fields on the component the first one
        // added.
        for (const auto& existing : o.Components())
        {
            if (existing->Type() == info)
            {
                c = existing.get();
                break;
            }
        }
        if (!c)
        {
            c = Registry::Instance().Add(o, *info);
        }
        for (auto it = j.begin(); it != j.end(); ++it)
        {
            if (it.key() == "type")
            {
                continue;
            }
            // From here messages name the type and key instead of the list index: "components[1]"
            // becomes, say, "Mover.speed".
            _ctx.field = typeName + "." + it.key();
            if (DeeperThan(*it, kMaxValueDepth))
            {
                _ctx.Fail(fmt::format("the value is nested more than {} deep", kMaxValueDepth));
                continue;
            }
            // Handled before the type's own fields are searched, so a registered field called
            // "enabled" could not be reached from a file.
            if (it.key() == "enabled")
            {
                bool enabled = true;
                FieldCodec<bool>::Read(enabled, SceneValue(&*it), _ctx);
                c->SetEnabled(enabled);
                continue;
            }
            const ComponentType::FieldInfo* f = info->FindField(it.key());
            if (!f)
            {
                _ctx.Fail("no such field");
                continue;
            }
            f->read(*c, SceneValue(&*it), _ctx);
        }
        // Comes after the loop so that the check sees all fields of the entry together. It also
        // runs when some of them were refused, and again for each entry that reuses the component.
        if (info->validate)
        {
            _ctx.field = typeName;
            info->validate(*c, _ctx);
        }
        _ctx.field.clear();
    }

private:
    // All three are borrowed and must outlive the loader. Each file gets its own loader and
    // context, while SceneFiles is common to nested loads.
    World& _world;
    SceneFiles& _files;
    LoadContext& _ctx;
    // Objects above the one being built, in this file.
    int _depth = 0;
};

SceneFiles::SceneFiles(std::string assetsDir) : _assets(std::move(assetsDir)) {}

// Replaces the scene list and the global layer settings. It stops at the first error, by which
// time some scenes or layer names may already have been taken over, so the return value has to be
// checked.
bool SceneFiles::LoadBuildList()
{
    _errors.clear();
    _scenes.clear();
    const std::string path = _assets + "/scenes/build.json";
    std::string text;
    std::string why;
    if (!ReadTextFile(path, text, &why))
    {
        _errors.push_back(fmt::format("{}: cannot read the build list: {}", path, why));
        return false;
    }
    const json j = ParseJson(text, why);
    if (j.is_discarded())
    {
        _errors.push_back(fmt::format("{}: not valid JSON {}", path, why));
        return false;
    }
    // The order matters: reading a missing key from a const JSON object is undefined, so
    // contains() must come before j["scenes"].
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    {
        _errors.push_back(fmt::format("{}: expected {{\"scenes\": [file, ...]}}", path));
        return false;
    }
    // The game reads its own scenes folder and nothing else: an entry stays inside it, also once its links are
    // followed (the folder itself may be a link). A missing one is named now, not when a gate leads to it.
    std::error_code fsError;
    const fs::path scenesFolder = fs::canonical(_assets + "/scenes", fsError);
    const json& list = j["scenes"];
    for (size_t i = 0; i < list.size(); ++i)
    {
        if (!list[i].is_string())
        {
            _errors.push_back(fmt::format("{}: field 'scenes': a scene entry must be a file name", path));
            return false;
        }
        const std::string entry = list[i].get<std::string>();
        const auto refuse = [&](std::string_view what)
        {
            _errors.push_back(fmt::format("{}: field 'scenes[{}]' (build index {}): {} {}", path, i, i,
                                          QuoteJson(Utf8Prefix(entry, 120)), what));
            return false;
        };
        // Normalising resolves dots in the text alone: "a/../b.json" becomes "b.json" and passes,
        // "../b.json" keeps its leading ".." and is refused. The empty test comes first because
        // begin() of an empty path must not be dereferenced. Links are not seen here, hence the
        // canonical path below.
        const fs::path relative = fs::path(entry).lexically_normal();
        if (entry.empty() || relative.has_root_path() || *relative.begin() == "..")
        {
            return refuse("is not a path inside the scenes folder");
        }
        const std::string file = _assets + "/scenes/" + entry;
        // canonical() follows links and needs the file to exist, so a missing entry fails here
        // with the system's reason.
        const fs::path real = fs::canonical(file, fsError);
        if (fsError)
        {
            return refuse(fmt::format("cannot be opened ({}: {})", file, fsError.message()));
        }
        if (!Below(real, scenesFolder))
        {
            return refuse(fmt::format("leads out of the scenes folder, to {}", real.string()));
        }
        if (!fs::is_regular_file(real, fsError))
        {
            return refuse("is not a file");
        }
        // Every entry either lands here or ends the function, so a position in `_scenes` equals
        // the build index.
        _scenes.push_back(file);
    }
    if (auto it = j.find("layers"); it != j.end() && it->is_object())
    {
        for (auto l = it->begin(); l != it->end(); ++l)
        {
            int index = -1;
            const std::string& key = l.key();
            // The whole key must be the number: "3x" stops before the end and is refused, as is
            // "0", because layer 0 cannot be renamed here.
            const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
            if (ec != std::errc() || end != key.data() + key.size() || index <= 0 || index >= Layers::kCount ||
                !l->is_string())
            {
                _errors.push_back(fmt::format("{}: field 'layers': {} is not a layer number 1..31 with a name", path,
                                              QuoteJson(Utf8Prefix(key, 40))));
                return false;
            }
            Layers::SetName(index, l->get<std::string>());
        }
    }
    // Pairs of layers that never meet, after every layer has its name: [["Bullet", "Trigger"], ...].
    Layers::ResetCollisions();
    if (auto it = j.find("ignoreLayerCollisions"); it != j.end())
    {
        if (!it->is_array())
        {
            _errors.push_back(fmt::format("{}: ignoreLayerCollisions: expected a list of [layer, layer] pairs", path));
            return false;
        }
        for (size_t i = 0; i < it->size(); ++i)
        {
            const json& pair = (*it)[i];
            // Starting at -1 lets a malformed pair and an unknown layer name end in the same
            // refusal.
            int a = -1;
            int b = -1;
            if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string())
            {
                a = Layers::Index(pair[0].get<std::string>());
                b = Layers::Index(pair[1].get<std::string>());
            }
            if (a < 0 || b < 0)
            {
                _errors.push_back(fmt::format("{}: ignoreLayerCollisions[{}]: expected two layer names, found {}", path,
                                              i, SceneValue(&pair).Dump()));
                return false;
            }
            Layers::SetCollision(a, b, false);
        }
    }
    return true;
}

// The index is checked before the cast, which would turn a negative one into a huge position.
bool SceneFiles::Build(World& world, int buildIndex)
{
    if (buildIndex < 0 || buildIndex >= Count())
    {
        _errors = {fmt::format("build index {} is not in the build list", buildIndex)};
        return false;
    }
    return BuildFile(world, _scenes[static_cast<size_t>(buildIndex)]);
}

bool SceneFiles::BuildFile(World& world, const std::string& path)
{
    std::string text;
    std::string why;
    if (!ReadTextFile(path, text, &why))
    {
        _errors = {fmt::format("{}: cannot read the scene file: {}", path, why)};
        world.GetTrace().Log(_errors.front());
        return false;
    }
    return BuildText(world, text, path);
}

// False means that something was reported, not that the world is unchanged: with a bad field or a
// bad entry the remaining objects are still built. A broken budget is the case in which the roots
// made here are destroyed again.
bool SceneFiles::BuildText(World& world, std::string_view text, std::string_view fileName)
{
    // Templates met on the way add their own files' errors here as they load.
    _errors.clear();
    BeginLoad(fileName);
    LoadContext ctx;
    ctx.file = std::string(fileName);
    std::string syntax;
    const json j = ParseJson(text, syntax);
    if (j.is_discarded())
    {
        ctx.Fail("not valid JSON " + syntax);
    }
    else if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    {
        ctx.Fail("expected {\"objects\": [...]}");
    }
    else
    {
        SceneLoaderImpl loader(world, *this, ctx);
        std::vector<GameObject*> roots;
        // Hooks are held back until EndHookBatch, so they run after all objects exist and their
        // references are set.
        world.BeginHookBatch();
        const json& objects = j["objects"];
        for (size_t i = 0; i < objects.size(); ++i)
        {
            if (GameObject* built = loader.BuildObject(objects[i], nullptr, fmt::format("objects[{}]", i)))
            {
                roots.push_back(built);
            }
        }
        if (_overBudget)
        {
            // Within the batch, so that none of them has run a hook.
            for (GameObject* r : roots)
            {
                world.Destroy(*r);
            }
        }
        else
        {
            // Done after the last entry, so a reference may name an object further down in the
            // file. Skipped over budget, as the objects waiting for their targets have just been
            // destroyed.
            loader.ResolveRefs(nullptr, roots);
        }
        world.EndHookBatch();
    }
    EndLoad();
    for (const std::string& e : ctx.Errors())
    {
        world.GetTrace().Log(e);
        _errors.push_back(e);
    }
    return _errors.empty();
}

// Loads nest, since building a scene can load templates. The outermost one resets the budget and
// gives its file name to the messages; inner ones go on spending what is left. Each call needs its
// EndLoad.
void SceneFiles::BeginLoad(std::string_view file)
{
    if (_loads++ == 0)
    {
        _loadFile = std::string(file);
        _made = 0;
        _overBudget = false;
    }
}

bool SceneFiles::Spend(size_t objects)
{
    // Written as a subtraction because `_made + objects` could wrap, while `_made` never exceeds
    // the limit. If the limit were 100 with 98 made, 2 more would pass and 3 would fail. After a
    // failure even a single object is refused until the next outermost load.
    if (_overBudget || objects > kMaxLoadObjects - _made)
    {
        _overBudget = true;
        return false;
    }
    _made += objects;
    return true;
}

// For callers who need no reason; errors in the template's file are still logged and kept in the
// error list.
GameObject* SceneFiles::Template(World& world, std::string_view name)
{
    std::string why;
    return LoadTemplate(world, name, why);
}

// Gives the finished template from the asset root, or reads and builds it there on first use. Null
// comes with a reason in `why`. A template with faulty fields is still returned, its errors being
// logged and added to the load's list.
GameObject* SceneFiles::LoadTemplate(World& world, std::string_view name, std::string& why)
{
    // Checked before the asset root: a template being built is already there, half made.
    if (std::find(_building.begin(), _building.end(), name) != _building.end())
    {
        // Names the way round: if A places B and B places A, the text reads "A > B > A".
        std::string chain;
        for (const std::string& t : _building)
        {
            chain += t + " > ";
        }
        why = fmt::format("templates place each other in a cycle: {}{}", chain, name);
        return nullptr;
    }
    // A file name under templates/: no folders, no way out of it, short enough for any file system.
    if (name.empty() || name.size() > 200 || name.find('/') != std::string_view::npos ||
        name.find("..") != std::string_view::npos)
    {
        why = fmt::format("{} is not a template name", QuoteJson(Utf8Prefix(name, 60)));
        return nullptr;
    }
    if (GameObject* existing = world.AssetRoot().FindChild(name))
    {
        return existing;
    }
    // Every nested template adds a level of objects, so a deeper chain could never be placed.
    if (_building.size() >= static_cast<size_t>(kMaxObjectDepth))
    {
        why = fmt::format("templates are nested more than {} deep", kMaxObjectDepth);
        return nullptr;
    }
    const std::string path = fmt::format("{}/templates/{}.json", _assets, name);
    std::string text;
    std::string readError;
    if (!ReadTextFile(path, text, &readError))
    {
        why = fmt::format("no template \"{}\" ({}: {})", name, path, readError);
        return nullptr;
    }
    LoadContext ctx;
    ctx.file = path;
    std::string syntax;
    const json j = ParseJson(text, syntax);
    GameObject* root = nullptr;
    if (j.is_discarded())
    {
        ctx.Fail("not valid JSON " + syntax);
    }
    else
    {
        SceneLoaderImpl loader(world, *this, ctx);
        // Within a scene's load this joins the scene's budget; for a template asked for directly
        // it starts a fresh one.
        BeginLoad(path);
        // On the stack while its objects are built, so that a nested placement of the same name is
        // caught. It is taken off before the references are resolved: by then the tree is
        // complete, and a template loaded through a reference may place this one.
        _building.emplace_back(name);
        root = loader.BuildObject(j, &world.AssetRoot(), {}, name);
        _building.pop_back();
        if (root && _overBudget)
        {
            // Half built: it must not be found and placed by a later load.
            world.Destroy(*root);
            root = nullptr;
        }
        if (root)
        {
            loader.ResolveRefs(root, {});
        }
        EndLoad();
    }
    for (const std::string& e : ctx.Errors())
    {
        world.GetTrace().Log(e);
        _errors.push_back(e);
    }
    if (!root)
    {
        // Kept general, as the details were logged above under the template's own file; the
        // placing object adds this line at its own position.
        why = fmt::format("template \"{}\" could not be built", name);
    }
    return root;
}

} // namespace platform
