#include "platform/core/scene.h"

#include "platform/core/layers.h"
#include "platform/core/registry.h"
#include "platform/core/trace.h"

#include <fmt/format.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace platform
{

using json = nlohmann::json;

bool ReadTextFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

/// One file load: builds objects, then resolves the references they asked for.
class SceneLoaderImpl
{
public:
    SceneLoaderImpl(World& world, SceneFiles& files, LoadContext& ctx) : _world(world), _files(files), _ctx(ctx) {}

    /// `root` is where "/" points: the template root in a template, null in a scene (root objects by name).
    void ResolveRefs(GameObject* root, const std::vector<GameObject*>& sceneRoots)
    {
        for (auto& d : _ctx._deferred)
        {
            _ctx.file = d.file;
            _ctx.object = d.object;
            _ctx.field = d.field;
            GameObject* target = Resolve(d.path, root, sceneRoots);
            if (!target)
            {
                _ctx.Fail(fmt::format("reference '{}' names nothing", d.path));
            }
            d.apply(target);
        }
        _ctx._deferred.clear();
    }

    GameObject* Resolve(const std::string& path, GameObject* root, const std::vector<GameObject*>& sceneRoots)
    {
        if (path.starts_with('@'))
        {
            return _files.Template(_world, path.substr(1));
        }
        if (!path.starts_with('/'))
        {
            return nullptr;
        }
        std::string_view rest = std::string_view(path).substr(1);
        if (root)
        {
            return rest.empty() ? root : root->FindChild(rest);
        }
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
            if (r->Name() == first && r != &_world.AssetRoot())
            {
                return slash == std::string_view::npos ? r : r->FindChild(rest.substr(slash + 1));
            }
        }
        return nullptr;
    }

    GameObject* BuildObject(const json& j, GameObject* parent)
    {
        if (!j.is_object())
        {
            _ctx.Fail(fmt::format("an object entry must be a JSON object, found {}", SceneValue(&j).Dump()));
            return nullptr;
        }
        const std::string outerObject = _ctx.object;
        std::string name = "Object";
        if (auto it = j.find("name"); it != j.end())
        {
            if (it->is_string())
            {
                name = it->get<std::string>();
            }
            else
            {
                _ctx.field = "name";
                _ctx.Fail("expected a text");
            }
        }
        _ctx.object = outerObject.empty() ? name : outerObject + "/" + name;
        _ctx.field.clear();

        GameObject* o = nullptr;
        if (auto it = j.find("template"); it != j.end())
        {
            _ctx.field = "template";
            GameObject* tpl = it->is_string() ? _files.Template(_world, it->get<std::string>()) : nullptr;
            if (!tpl)
            {
                _ctx.Fail(fmt::format("no template {}", SceneValue(&*it).Dump()));
                _ctx.object = outerObject;
                return nullptr;
            }
            o = &_world.Instantiate(*tpl, parent);
            if (j.contains("name"))
            {
                o->SetName(name);
            }
        }
        else
        {
            o = &_world.CreateObject(name, parent);
        }
        ApplyObjectFields(*o, j);
        _ctx.object = outerObject;
        return o;
    }

    void ApplyObjectFields(GameObject& o, const json& j)
    {
        for (auto it = j.begin(); it != j.end(); ++it)
        {
            const std::string& key = it.key();
            const json& v = *it;
            _ctx.field = key;
            SceneValue sv(&v);
            if (key == "name" || key == "template")
            {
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
                    s = Vec3(v.get<float>());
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
                for (const json& c : v)
                {
                    BuildComponent(o, c);
                }
            }
            else if (key == "children")
            {
                if (!v.is_array())
                {
                    _ctx.Fail("expected a list of objects");
                    continue;
                }
                for (const json& c : v)
                {
                    _ctx.field.clear();
                    BuildObject(c, &o);
                }
            }
            else
            {
                _ctx.Fail("unknown object key");
            }
        }
        _ctx.field.clear();
    }

    void BuildComponent(GameObject& o, const json& j)
    {
        _ctx.field = "components";
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
        {
            _ctx.Fail(fmt::format("a component needs a \"type\" text, found {}", SceneValue(&j).Dump()));
            return;
        }
        const std::string typeName = j["type"].get<std::string>();
        const ComponentType* type = Registry::Instance().Find(typeName);
        if (!type)
        {
            _ctx.Fail(fmt::format("unknown component type '{}'", typeName));
            return;
        }
        // On a template copy, an entry for a type it already has sets fields on that component.
        Component* c = nullptr;
        for (const auto& existing : o.Components())
        {
            if (existing->Type() == type)
            {
                c = existing.get();
                break;
            }
        }
        if (!c)
        {
            c = Registry::Instance().Add(o, *type);
        }
        for (auto it = j.begin(); it != j.end(); ++it)
        {
            if (it.key() == "type")
            {
                continue;
            }
            _ctx.field = typeName + "." + it.key();
            if (it.key() == "enabled")
            {
                bool enabled = true;
                FieldCodec<bool>::Read(enabled, SceneValue(&*it), _ctx);
                c->SetEnabled(enabled);
                continue;
            }
            const ComponentType::FieldInfo* f = type->FindField(it.key());
            if (!f)
            {
                _ctx.Fail("no such field");
                continue;
            }
            f->read(*c, SceneValue(&*it), _ctx);
        }
        if (type->validate)
        {
            _ctx.field = typeName;
            type->validate(*c, _ctx);
        }
        _ctx.field.clear();
    }

private:
    World& _world;
    SceneFiles& _files;
    LoadContext& _ctx;
};

SceneFiles::SceneFiles(std::string assetsDir) : _assets(std::move(assetsDir)) {}

bool SceneFiles::LoadBuildList()
{
    _errors.clear();
    _scenes.clear();
    const std::string path = _assets + "/scenes/build.json";
    std::string text;
    if (!ReadTextFile(path, text))
    {
        _errors.push_back(fmt::format("{}: cannot read the build list", path));
        return false;
    }
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
    {
        _errors.push_back(fmt::format("{}: expected {{\"scenes\": [file, ...]}}", path));
        return false;
    }
    for (const json& s : j["scenes"])
    {
        if (!s.is_string())
        {
            _errors.push_back(fmt::format("{}: a scene entry must be a file name", path));
            return false;
        }
        _scenes.push_back(_assets + "/scenes/" + s.get<std::string>());
    }
    if (auto it = j.find("layers"); it != j.end() && it->is_object())
    {
        for (auto l = it->begin(); l != it->end(); ++l)
        {
            int index = -1;
            try
            {
                index = std::stoi(l.key());
            }
            catch (...)
            {
                index = -1;
            }
            if (index <= 0 || index >= Layers::kCount || !l->is_string())
            {
                _errors.push_back(
                    fmt::format("{}: layers: \"{}\" is not a layer number 1..31 with a name", path, l.key()));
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
                                              i, pair.dump()));
                return false;
            }
            Layers::SetCollision(a, b, false);
        }
    }
    return true;
}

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
    if (!ReadTextFile(path, text))
    {
        _errors = {fmt::format("{}: cannot read the scene file", path)};
        world.GetTrace().Log(_errors.front());
        return false;
    }
    return BuildText(world, text, path);
}

bool SceneFiles::BuildText(World& world, std::string_view text, std::string_view fileName)
{
    LoadContext ctx;
    ctx.file = std::string(fileName);
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded())
    {
        ctx.Fail("not valid JSON");
    }
    else if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    {
        ctx.Fail("expected {\"objects\": [...]}");
    }
    else
    {
        SceneLoaderImpl loader(world, *this, ctx);
        std::vector<GameObject*> roots;
        world.BeginHookBatch();
        for (const json& o : j["objects"])
        {
            if (GameObject* built = loader.BuildObject(o, nullptr))
            {
                roots.push_back(built);
            }
        }
        loader.ResolveRefs(nullptr, roots);
        world.EndHookBatch();
    }
    _errors = ctx.Errors();
    for (const std::string& e : _errors)
    {
        world.GetTrace().Log(e);
    }
    return ctx.Ok();
}

GameObject* SceneFiles::Template(World& world, std::string_view name)
{
    if (GameObject* existing = world.AssetRoot().FindChild(name))
    {
        return existing;
    }
    if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos)
    {
        return nullptr;
    }
    const std::string path = fmt::format("{}/templates/{}.json", _assets, name);
    std::string text;
    if (!ReadTextFile(path, text))
    {
        return nullptr;
    }
    LoadContext ctx;
    ctx.file = path;
    json j = json::parse(text, nullptr, false);
    GameObject* root = nullptr;
    if (j.is_discarded())
    {
        ctx.Fail("not valid JSON");
    }
    else
    {
        SceneLoaderImpl loader(world, *this, ctx);
        root = loader.BuildObject(j, &world.AssetRoot());
        if (root)
        {
            // The asset is found by the name it was asked for, whatever its root calls itself inside.
            root->SetName(std::string(name));
            loader.ResolveRefs(root, {});
        }
    }
    for (const std::string& e : ctx.Errors())
    {
        world.GetTrace().Log(e);
        _errors.push_back(e);
    }
    return root;
}

} // namespace platform
