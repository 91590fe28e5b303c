/*
 * Turns the JSON text of an animator controller into an AnimatorController and keeps the loaded
 * ones in a cache. Load checks the name, looks in the cache, reads the file and hands its text to
 * Parse. Parse takes the parameters first, then each layer's states, then that layer's
 * transitions, because a transition is stored as indexes into the lists read before it. A Reader
 * checks the fields and holds the first error; its methods return false on failure, and Parse then
 * copies the message out and stops.
 */
#include "platform/anim/animator.h"
#include "platform/core/data_file.h"
#include "platform/core/registry.h"
#include "platform/core/scene.h"

#include <cmath>
#include <fmt/format.h>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

namespace platform
{

using json = nlohmann::json;

namespace
{

// Reads a controller as a designer may have mistyped it: every member is checked for its kind before it is taken,
// and the first problem is reported with the layer, state and field it is in.
struct Reader
{
    std::string file;
    // Empty until something fails; Fail fills it once and later calls leave it alone.
    std::string error;

    // Returns false in every case, so a caller can return its result directly or put it last in an
    // || chain and pass the failure up in one expression.
    bool Fail(const std::string& where, const std::string& what)
    {
        if (error.empty())
        {
            // Members at the top of the file have no place to name, so an empty where drops the
            // middle part of the message.
            error = where.empty() ? fmt::format("{}: {}", file, what) : fmt::format("{}: {}: {}", file, where, what);
        }
        return false;
    }

    bool Expected(const std::string& where, const char* key, const char* kind, const json& found)
    {
        return Fail(where, fmt::format("field '{}': expected {}, found {}", key, kind, SceneValue(&found).Dump()));
    }

    // Past a float's range the number would not survive the conversion.
    static bool AsFloat(const json& v, float& out)
    {
        // The kind test must come first, as get<double> throws on a text or a list. The negated <=
        // also turns away NaN, for which the comparison is false. 1e39 is a valid double but fails
        // here, since a float ends near 3.4e38.
        if (!v.is_number() || !(std::abs(v.get<double>()) <= std::numeric_limits<float>::max()))
        {
            return false;
        }
        out = static_cast<float>(v.get<double>());
        return true;
    }

    // The optional member `key` of object `j`: left as it is when absent, an error when of another kind.
    bool Number(const json& j, const char* key, const std::string& where, float& out)
    {
        const auto it = j.find(key);
        if (it == j.end())
        {
            return true;
        }
        // Tested apart from the range so that the message fits: "1" in quotes is the wrong kind,
        // 1e39 is a number too large.
        if (!it->is_number())
        {
            return Expected(where, key, "a number", *it);
        }
        return AsFloat(*it, out) ||
               Fail(where, fmt::format("field '{}': the number is beyond the range of a 32-bit number", key));
    }
    bool Flag(const json& j, const char* key, const std::string& where, bool& out)
    {
        const auto it = j.find(key);
        if (it != j.end() && it->is_boolean())
        {
            out = it->get<bool>();
        }
        // Absent or of the right kind succeeds. Expected is reached just for a present member of
        // another kind, and its false becomes the result; Text works the same way.
        return it == j.end() || it->is_boolean() || Expected(where, key, "true or false", *it);
    }
    bool Text(const json& j, const char* key, const std::string& where, std::string& out)
    {
        const auto it = j.find(key);
        if (it != j.end() && it->is_string())
        {
            out = it->get<std::string>();
        }
        return it == j.end() || it->is_string() || Expected(where, key, "a text", *it);
    }
    // An absent list reads as an empty one.
    bool List(const json& j, const char* key, const std::string& where, const json*& out)
    {
        // Static because out still points at it after the return.
        static const json kEmpty = json::array();
        const auto it = j.find(key);
        // Points into the document, not at a copy, so the list is valid only while j lives.
        out = it == j.end() ? &kEmpty : &*it;
        // For an absent member kEmpty passes is_array, so the end iterator is not dereferenced.
        return out->is_array() || Expected(where, key, "a list", *it);
    }

    bool Vec(const json& j, Vec3& out)
    {
        // The size is tested before the elements are touched. On failure x or y may already be
        // written, so the vector must be dropped.
        return j.is_array() && j.size() == 3 && AsFloat(j[0], out.x) && AsFloat(j[1], out.y) && AsFloat(j[2], out.z);
    }

    // Needs a fresh track, since keys are appended and each time is compared with the one before
    // it. times and values grow in step: times[i] belongs to values[i].
    bool Track(const json& t, const std::string& at, AnimationTrack& track)
    {
        if (!t.is_object())
        {
            return Fail(at, "a track is an object");
        }
        // A track that names no property is read as rotation.
        std::string prop = "rotation";
        const json* keys = nullptr;
        if (!Text(t, "part", at, track.part) || !Text(t, "property", at, prop) || !List(t, "keys", at, keys))
        {
            return false;
        }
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
        for (const json& k : *keys)
        {
            Vec3 v;
            float time = 0;
            if (!k.is_array() || k.size() != 2 || !AsFloat(k[0], time) || !Vec(k[1], v))
            {
                return Fail(at, "a key is [time, [x, y, z]]");
            }
            // Equal times pass: 0, 0.5, 0.5, 1 is accepted, while 0, 0.5, 0.4 is refused.
            if (!track.times.empty() && time < track.times.back())
            {
                return Fail(at, "key times must ascend");
            }
            track.times.push_back(time);
            track.values.push_back(v);
        }
        // A track with no "keys" member ends here too, as List gives it an empty list.
        if (track.times.empty())
        {
            return Fail(at, "a track needs at least one key");
        }
        return true;
    }

    // The name is required and read first, because the later messages quote it. duration, loop and
    // speed keep the values AnimationState starts with when the file leaves them out.
    bool State(const json& j, const std::string& where, AnimationState& s)
    {
        if (!j.is_object() || !j.contains("name") || !j["name"].is_string())
        {
            return Fail(where, "a state needs a \"name\"");
        }
        s.name = j["name"].get<std::string>();
        const std::string at = where + " state '" + s.name + "'";
        const json* tracks = nullptr;
        const json* events = nullptr;
        if (!Number(j, "duration", at, s.duration) || !Flag(j, "loop", at, s.loop) ||
            !Number(j, "speed", at, s.speed) || !List(j, "tracks", at, tracks) || !List(j, "events", at, events))
        {
            return false;
        }
        // Runs after the read whether or not the file gave a duration, so 0 and negative lengths
        // are refused from either source.
        if (!(s.duration > 0))
        {
            return Fail(at, "duration must be above 0");
        }
        for (const json& t : *tracks)
        {
            AnimationTrack track;
            if (!Track(t, at, track))
            {
                return false;
            }
            s.tracks.push_back(std::move(track));
        }
        for (const json& e : *events)
        {
            AnimationEvent ev;
            // An event without "time" yields a null here, which AsFloat rejects, so the time is as
            // required as the op.
            if (!e.is_object() || !e.contains("op") || !e["op"].is_string() ||
                !AsFloat(e.value("time", json()), ev.time))
            {
                return Fail(at, "an event is {\"time\": seconds, \"op\": name}");
            }
            ev.op = e["op"].get<std::string>();
            // The argument lands in number or text by its JSON kind. hasNumber tells an argument
            // of 0 from no number at all.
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

    // Resolves names to indexes, so layer.states must be complete and c.parameters filled before
    // the call.
    bool Transition(const json& tj, const std::string& where, const AnimatorController& c, const AnimationLayer& layer,
                    AnimationTransition& t)
    {
        if (!tj.is_object())
        {
            return Fail(where, "a transition is an object");
        }
        std::string from = "*";
        std::string to;
        if (!Text(tj, "from", where, from) || !Text(tj, "to", where, to) || !Flag(tj, "afterClip", where, t.afterClip))
        {
            return false;
        }
        // The star, also used when "from" is absent, is stored as -1. StateIndex gives -1 for a
        // name it cannot find as well, so the test below looks at the text again to tell the two
        // apart.
        t.from = from == "*" ? -1 : StateIndex(layer, from);
        t.to = StateIndex(layer, to);
        if ((from != "*" && t.from < 0) || t.to < 0)
        {
            return Fail(where, fmt::format("transition '{}' -> '{}' names a missing state", from, to));
        }
        const auto when = tj.find("when");
        if (when != tj.end() && !when->is_object())
        {
            return Expected(where, "when", "an object of parameter: true or false", *when);
        }
        if (when == tj.end())
        {
            return true;
        }
        for (const auto& [param, value] : when->items())
        {
            const int p = c.ParameterIndex(param);
            // A number or a text is refused even for a known parameter. What is kept is the pair
            // of parameter index and wanted value.
            if (p < 0 || !value.is_boolean())
            {
                return Fail(where, fmt::format("transition condition '{}' is not a bool parameter", param));
            }
            t.conditions.emplace_back(p, value.get<bool>());
        }
        return true;
    }

    // The first match wins, so of two states with the same name only the first can be reached by
    // name. -1 means not found.
    static int StateIndex(const AnimationLayer& layer, const std::string& name)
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
};

} // namespace

// Appends to out without clearing it, so pass a new controller and discard it when false comes
// back: it may already hold the parameters and the first few layers.
bool AnimatorController::Parse(std::string_view text, std::string_view fileName, AnimatorController& out,
                               std::string& error)
{
    Reader r{std::string(fileName), {}};
    // The last argument turns exceptions off; text that is not JSON comes back as a discarded
    // value instead.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded())
    {
        // The data-file reader tells where the text stops being JSON.
        DataFile located;
        located.Parse(text, fileName);
        error = located.Error();
        return false;
    }
    if (!j.is_object())
    {
        error = fmt::format("{}: expected {{\"layers\": [...]}}", fileName);
        return false;
    }
    if (const auto parameters = j.find("parameters"); parameters != j.end())
    {
        if (!parameters->is_object())
        {
            r.Expected("", "parameters", "an object of name: true or false", *parameters);
            error = r.error;
            return false;
        }
        // A JSON object is walked in key order, not file order: with "run" written before "aim",
        // aim gets index 0 and run index 1. Names and defaults are pushed together, so one index
        // serves both.
        for (const auto& [name, value] : parameters->items())
        {
            out.parameters.push_back(name);
            out.defaults.push_back(value.is_boolean() && value.get<bool>());
        }
    }
    const json* layers = nullptr;
    if (!r.List(j, "layers", "", layers))
    {
        error = r.error;
        return false;
    }
    // A file with no "layers" member is caught here as well.
    if (layers->empty())
    {
        error = fmt::format("{}: a controller needs at least one layer", fileName);
        return false;
    }
    for (size_t li = 0; li < layers->size(); ++li)
    {
        const json& lj = (*layers)[li];
        // Messages give the layer's position until its name has been read.
        const std::string place = fmt::format("layers[{}]", li);
        AnimationLayer layer;
        layer.name = fmt::format("Layer {}", li);
        // Unless the file sets a weight, the first layer starts at 1 and the later ones at 0.
        layer.defaultWeight = li == 0 ? 1.0f : 0.0f;
        if (!lj.is_object())
        {
            r.Fail(place, "a layer is an object");
            error = r.error;
            return false;
        }
        const json* states = nullptr;
        if (!r.Text(lj, "name", place, layer.name))
        {
            error = r.error;
            return false;
        }
        const std::string where = fmt::format("layer '{}'", layer.name);
        if (!r.Number(lj, "weight", where, layer.defaultWeight) || !r.List(lj, "states", where, states))
        {
            error = r.error;
            return false;
        }
        for (const json& sj : *states)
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
            // Skips the default state and the transitions: front() needs at least one state, and
            // no name could be resolved.
            continue;
        }
        // The first state listed is the default unless the file names another.
        std::string def = layer.states.front().name;
        const json* transitions = nullptr;
        if (!r.Text(lj, "default", where, def) || !r.List(lj, "transitions", where, transitions))
        {
            error = r.error;
            return false;
        }
        layer.defaultState = Reader::StateIndex(layer, def);
        if (layer.defaultState < 0)
        {
            error = fmt::format("{}: {}: default state '{}' does not exist", fileName, where, def);
            return false;
        }
        for (const json& tj : *transitions)
        {
            AnimationTransition t;
            if (!r.Transition(tj, where, out, layer, t))
            {
                error = r.error;
                return false;
            }
            layer.transitions.push_back(std::move(t));
        }
        out.layers.push_back(std::move(layer));
    }
    out.name = std::string(fileName);
    return true;
}

// Gives one shared, read-only controller per path. The cache holds its own reference, so a loaded
// controller stays until the program ends and later edits to the file are not seen. Failures are
// not cached; the next call reads the file again.
std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& assetsDir, std::string_view name,
                                                                   std::string& error)
{
    static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> cache;
    // The name becomes part of a path, so a slash or two dots in a row are refused: "hero" passes,
    // "npc/hero" and "a..b" do not.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos)
    {
        error = fmt::format("animator controller name '{}' is not a plain name", name);
        return nullptr;
    }
    const std::string path = fmt::format("{}/animators/{}.json", assetsDir, name);
    // The key is the whole path, so one name under two asset directories makes two entries.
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
