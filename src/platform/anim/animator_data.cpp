#include "platform/anim/animator.h"
#include "platform/core/scene.h"

#include <fmt/format.h>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

namespace platform
{

using json = nlohmann::json;

namespace
{

struct Reader
{
    std::string file;
    std::string error;

    bool Fail(const std::string& where, const std::string& what)
    {
        if (error.empty())
        {
            error = fmt::format("{}: {}: {}", file, where, what);
        }
        return false;
    }

    bool Vec(const json& j, Vec3& out)
    {
        if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number())
        {
            return false;
        }
        out = Vec3(j[0].get<float>(), j[1].get<float>(), j[2].get<float>());
        return true;
    }

    bool State(const json& j, const std::string& where, AnimationState& s)
    {
        if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
        {
            return Fail(where, "a state needs a \"name\"");
        }
        s.name = j["name"].get<std::string>();
        const std::string at = where + " state '" + s.name + "'";
        s.duration = j.value("duration", 1.0f);
        s.loop = j.value("loop", true);
        s.speed = j.value("speed", 1.0f);
        if (!(s.duration > 0))
        {
            return Fail(at, "duration must be above 0");
        }
        for (const json& t : j.value("tracks", json::array()))
        {
            AnimationTrack track;
            track.part = t.value("part", "");
            const std::string prop = t.value("property", "rotation");
            if (prop == "position")
            {
                track.property = AnimationTrack::Property::Position;
            }
            else if (prop == "rotation")
            {
                track.property = AnimationTrack::Property::Rotation;
            }
            else if (prop == "scale")
            {
                track.property = AnimationTrack::Property::Scale;
            }
            else
            {
                return Fail(at, fmt::format("unknown property '{}' (position, rotation or scale)", prop));
            }
            for (const json& k : t.value("keys", json::array()))
            {
                Vec3 v;
                if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !Vec(k[1], v))
                {
                    return Fail(at, "a key is [time, [x, y, z]]");
                }
                const float time = k[0].get<float>();
                if (!track.times.empty() && time < track.times.back())
                {
                    return Fail(at, "key times must ascend");
                }
                track.times.push_back(time);
                track.values.push_back(v);
            }
            if (track.times.empty())
            {
                return Fail(at, "a track needs at least one key");
            }
            s.tracks.push_back(std::move(track));
        }
        for (const json& e : j.value("events", json::array()))
        {
            AnimationEvent ev;
            if (!e.is_object() || !e.contains("op") || !e["op"].is_string() || !e.value("time", json()).is_number())
            {
                return Fail(at, "an event is {\"time\": seconds, \"op\": name}");
            }
            ev.time = e["time"].get<float>();
            ev.op = e["op"].get<std::string>();
            if (e.contains("arg") && e["arg"].is_number())
            {
                ev.hasNumber = true;
                ev.number = e["arg"].get<double>();
            }
            else if (e.contains("arg") && e["arg"].is_string())
            {
                ev.text = e["arg"].get<std::string>();
            }
            s.events.push_back(std::move(ev));
        }
        return true;
    }
};

int StateIndex(const AnimationLayer& layer, const std::string& name)
{
    for (size_t i = 0; i < layer.states.size(); ++i)
    {
        if (layer.states[i].name == name)
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace

bool AnimatorController::Parse(std::string_view text, std::string_view fileName, AnimatorController& out,
                               std::string& error)
{
    Reader r{std::string(fileName), {}};
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object())
    {
        error = fmt::format("{}: not valid JSON", fileName);
        return false;
    }
    const json parameters = j.value("parameters", json::object());
    for (const auto& [name, value] : parameters.items())
    {
        out.parameters.push_back(name);
        out.defaults.push_back(value.is_boolean() && value.get<bool>());
    }
    const json layers = j.value("layers", json::array());
    if (!layers.is_array() || layers.empty())
    {
        error = fmt::format("{}: a controller needs at least one layer", fileName);
        return false;
    }
    for (size_t li = 0; li < layers.size(); ++li)
    {
        const json& lj = layers[li];
        AnimationLayer layer;
        layer.name = lj.value("name", fmt::format("Layer {}", li));
        const std::string where = fmt::format("layer '{}'", layer.name);
        layer.defaultWeight = lj.value("weight", li == 0 ? 1.0f : 0.0f);
        for (const json& sj : lj.value("states", json::array()))
        {
            AnimationState s;
            if (!r.State(sj, where, s))
            {
                error = r.error;
                return false;
            }
            layer.states.push_back(std::move(s));
        }
        if (layer.states.empty())
        {
            // An empty layer is legal: it simply contributes nothing (weights are still kept).
            out.layers.push_back(std::move(layer));
            continue;
        }
        const std::string def = lj.value("default", layer.states.front().name);
        layer.defaultState = StateIndex(layer, def);
        if (layer.defaultState < 0)
        {
            error = fmt::format("{}: {}: default state '{}' does not exist", fileName, where, def);
            return false;
        }
        for (const json& tj : lj.value("transitions", json::array()))
        {
            AnimationTransition t;
            const std::string from = tj.value("from", "*");
            const std::string to = tj.value("to", "");
            t.from = from == "*" ? -1 : StateIndex(layer, from);
            t.to = StateIndex(layer, to);
            if ((from != "*" && t.from < 0) || t.to < 0)
            {
                error = fmt::format("{}: {}: transition '{}' -> '{}' names a missing state", fileName, where, from, to);
                return false;
            }
            t.afterClip = tj.value("afterClip", false);
            const json when = tj.value("when", json::object());
            for (const auto& [param, value] : when.items())
            {
                const int p = out.ParameterIndex(param);
                if (p < 0 || !value.is_boolean())
                {
                    error = fmt::format("{}: {}: transition condition '{}' is not a bool parameter", fileName, where,
                                        param);
                    return false;
                }
                t.conditions.emplace_back(p, value.get<bool>());
            }
            layer.transitions.push_back(std::move(t));
        }
        out.layers.push_back(std::move(layer));
    }
    out.name = std::string(fileName);
    return true;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& assetsDir, std::string_view name,
                                                                   std::string& error)
{
    static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache;
    if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos)
    {
        error = fmt::format("animator controller name '{}' is not a plain name", name);
        return nullptr;
    }
    const std::string path = fmt::format("{}/animators/{}.json", assetsDir, name);
    if (auto it = cache.find(path); it != cache.end())
    {
        return it->second;
    }
    std::string text;
    if (!ReadTextFile(path, text))
    {
        error = fmt::format("{}: cannot read the animator controller", path);
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    if (!Parse(text, path, *c, error))
    {
        return nullptr;
    }
    cache.emplace(path, c);
    return c;
}

} // namespace platform
