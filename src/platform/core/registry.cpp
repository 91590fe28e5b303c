/*
 * Gives loaders a checked view of JSON values, turns those values into component fields, and keeps
 * the table of component types that files refer to by name. Codecs pull values out of a SceneValue
 * and report bad input through LoadContext::Fail, which collects messages instead of throwing.
 * References can't be bound while objects are still being read, so they are queued with DeferRef
 * and bound later through callbacks that write into the field itself. Types must be registered
 * before a file naming them in an event binding is read, because the binding is checked against
 * the Registry at once and looked up there again on every Fire.
 */
#include "platform/core/registry.h"

#include "platform/core/internal/json_text.h"
#include "platform/core/object.h"
#include "platform/core/text.h"

#include <charconv>
#include <nlohmann/json.hpp>

namespace platform
{

using json = nlohmann::json;

namespace
{
// The cast is unchecked: the pointer must be to an nlohmann::json that outlives the view, since
// SceneValue owns nothing.
const json& J(const void* p) { return *static_cast<const json*>(p); }
// One shared null with static lifetime, so At and Get can return a view of it for a missing value
// and callers can chain lookups without testing a pointer.
const json& NullJson()
{
    static const json null;
    return null;
}
} // namespace

bool SceneValue::IsNull() const { return J(_json).is_null(); }
bool SceneValue::IsBool() const { return J(_json).is_boolean(); }
bool SceneValue::IsNumber() const { return J(_json).is_number(); }
bool SceneValue::IsString() const { return J(_json).is_string(); }
bool SceneValue::IsArray() const { return J(_json).is_array(); }
bool SceneValue::IsObject() const { return J(_json).is_object(); }
// The As getters test the type first because nlohmann's get throws on a mismatch; here a wrong
// type yields false, 0 or an empty text.
bool SceneValue::AsBool() const { return IsBool() && J(_json).get<bool>(); }
// Whole numbers pass through a double too, so those beyond 2^53 may lose their lowest digits.
double SceneValue::AsNumber() const { return IsNumber() ? J(_json).get<double>() : 0.0; }
std::string SceneValue::AsString() const { return IsString() ? J(_json).get<std::string>() : std::string(); }
// Guarded because nlohmann reports size 1 for a text or a number; here they count 0, so an index
// loop over them does nothing.
size_t SceneValue::Size() const { return IsArray() || IsObject() ? J(_json).size() : 0; }
// The bounds test is needed since the const operator[] doesn't check. An object gives the null
// view at any index.
SceneValue SceneValue::At(size_t i) const
{
    return SceneValue(IsArray() && i < J(_json).size() ? &J(_json)[i] : &NullJson());
}
bool SceneValue::Has(std::string_view key) const { return IsObject() && J(_json).contains(key); }
// A missing key and a key holding null look the same through the result; Has tells them apart.
SceneValue SceneValue::Get(std::string_view key) const
{
    if (!IsObject())
    {
        return SceneValue(&NullJson());
    }
    auto it = J(_json).find(key);
    return SceneValue(it != J(_json).end() ? &*it : &NullJson());
}
// Plain nlohmann::json stores members sorted by name, and the keys come out in that order.
std::vector<std::string> SceneValue::Keys() const
{
    std::vector<std::string> keys;
    if (IsObject())
    {
        for (auto it = J(_json).begin(); it != J(_json).end(); ++it)
        {
            keys.push_back(it.key());
        }
    }
    return keys;
}
namespace
{

// Compact JSON of a value, stopped once past `limit` bytes: a message shows only its start, and a value thousands
// of levels deep or megabytes long must cost no more than that start.
struct BoundedDump
{
    size_t limit;
    std::string out;
    // Something was left out, though `out` may be within the limit (a long text cut short).
    bool cut = false;

    // Once set, cut stays set. Output of exactly `limit` bytes still counts as whole; one byte
    // more marks it as cut.
    bool Full()
    {
        cut = cut || out.size() > limit;
        return cut;
    }
    void Text(const std::string& s)
    {
        // Only the room left is taken: with 50 of 60 bytes used, at most 10 bytes of the text.
        // Quotes and escapes are added afterwards, so `out` can still pass the limit a little.
        const std::string_view shown = Utf8Prefix(s, limit - std::min(limit, out.size()));
        const std::string quoted = QuoteJson(shown);
        // A cut text keeps its opening quote only, so that it does not read as the whole text.
        out += shown.size() == s.size() ? quoted : quoted.substr(0, quoted.size() - 1);
        cut = cut || shown.size() != s.size();
    }
    // Every nested list or object adds its opening bracket before recursing, so the Full test also
    // bounds the recursion depth to roughly `limit` levels.
    void Value(const json& v)
    {
        if (Full())
        {
            return;
        }
        switch (v.type())
        {
        case json::value_t::array:
        case json::value_t::object:
        {
            const bool object = v.is_object();
            out += object ? '{' : '[';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it)
            {
                // Returning here skips the closing bracket, so a cut value doesn't look complete.
                if (Full())
                {
                    return;
                }
                out += first ? "" : ",";
                first = false;
                if (object)
                {
                    Text(it.key());
                    if (Full())
                    {
                        return;
                    }
                    out += ':';
                }
                Value(*it);
            }
            out += object ? '}' : ']';
            return;
        }
        case json::value_t::string:
            Text(v.get_ref<const std::string&>());
            return;
        default:
            out += v.dump();
            return;
        }
    }
};

} // namespace

std::string SceneValue::Dump() const
{
    constexpr size_t kShown = 60;
    BoundedDump d{kShown, {}};
    // The last append can pass the limit after the final test inside Value, which is why Full is
    // asked once more below.
    d.Value(J(_json));
    // A text cut short may leave the whole within the limit: it still ends in "..." to show that it was cut.
    return d.Full() ? Shortened(d.out + "...", kShown) : d.out;
}

// Builds the location from whichever parts are set: "a.json: object '/Root', field 'hp': ..." with
// both, "a.json: field 'hp': ..." with no object. Reading goes on afterwards, so one load can
// gather several errors.
void LoadContext::Fail(std::string_view what)
{
    std::string where = file;
    if (!object.empty())
    {
        where += fmt::format(": object '{}'", object);
    }
    if (!field.empty())
    {
        where += fmt::format("{} field '{}'", object.empty() ? ":" : ",", field);
    }
    _errors.push_back(fmt::format("{}: {}", where, what));
}

void LoadContext::DeferRef(std::string path, std::function<void(GameObject*)> apply)
{
    // The file, object and field are copied because the context will have moved on to other fields
    // by the time the path is resolved.
    _deferred.push_back({std::move(path), file, object, field, std::move(apply)});
}

// A linear search by key. Returning the original on a miss keeps references to objects outside the
// copied subtree pointing where they did.
ObjectRef RefRemap::Map(ObjectRef original) const
{
    const uint64_t key = original.Key();
    for (const auto& [k, copy] : objects)
    {
        if (k == key)
        {
            return copy;
        }
    }
    return original;
}

Handle<Component> RefRemap::Map(Handle<Component> original) const
{
    const uint64_t key = original.Key();
    for (const auto& [k, copy] : components)
    {
        if (k == key)
        {
            return copy;
        }
    }
    return original;
}

// `out` is written only when every digit pair parses, so a malformed colour leaves it untouched.
bool ParseHexColor(std::string_view text, Vec4& out)
{
    if (text.size() != 7 && text.size() != 9)
    {
        return false;
    }
    if (text[0] != '#')
    {
        return false;
    }
    // Alpha starts at 1 for the six-digit form, whose loop runs three times: "#FF8000" gives 1,
    // 0.502, 0, 1.
    float c[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < (text.size() - 1) / 2; ++i)
    {
        unsigned v = 0;
        const char* b = text.data() + 1 + 2 * i;
        const auto [ptr, ec] = std::from_chars(b, b + 2, v, 16);
        // from_chars stops at the first bad digit without an error, so "1G" would read as 1 unless
        // the end pointer is tested too.
        if (ec != std::errc() || ptr != b + 2)
        {
            return false;
        }
        c[i] = static_cast<float>(v) / 255.0f;
    }
    out = Vec4(c[0], c[1], c[2], c[3]);
    return true;
}

void FieldCodec<LayerMask>::Read(LayerMask& out, const SceneValue& v, LoadContext& ctx)
{
    if (v.IsNumber())
    {
        const double d = v.AsNumber();
        // The range tests must come first, because converting a negative or oversized double to an
        // integer is undefined. The round trip then rejects fractions: 2.5 becomes 2 and differs.
        if (d < 0 || d > 4294967295.0 || d != static_cast<double>(static_cast<uint64_t>(d)))
        {
            ctx.Fail(fmt::format("expected a mask of 32 bits, found {}", v.Dump()));
            return;
        }
        out.value = static_cast<uint32_t>(d);
        return;
    }
    // A name is checked against the build list's layers: a misspelt one would otherwise leave a silent empty mask.
    auto bit = [&ctx](const SceneValue& name, uint32_t& mask)
    {
        const int layer = name.IsString() ? Layers::Index(name.AsString()) : -1;
        if (layer < 0)
        {
            ctx.Fail(fmt::format("unknown layer {}", name.Dump()));
            return false;
        }
        mask |= 1u << layer;
        return true;
    };
    // Bits gather in a local mask, so one unknown name leaves `out` as it was. Layers 3 and 5 give
    // 8 | 32 = 40; an empty list gives 0 with no error.
    uint32_t mask = 0;
    if (v.IsString())
    {
        if (bit(v, mask))
        {
            out.value = mask;
        }
        return;
    }
    if (!v.IsArray())
    {
        ctx.Fail(fmt::format("expected a layer name or a list of them, found {}", v.Dump()));
        return;
    }
    for (size_t i = 0; i < v.Size(); ++i)
    {
        if (!bit(v.At(i), mask))
        {
            return;
        }
    }
    out.value = mask;
}

void FieldCodec<ObjectRef>::Read(ObjectRef& out, const SceneValue& v, LoadContext& ctx)
{
    if (v.IsNull() || (v.IsString() && v.AsString().empty()))
    {
        out = ObjectRef();
        return;
    }
    if (!v.IsString())
    {
        ctx.Fail(fmt::format("expected an object path, found {}", v.Dump()));
        return;
    }
    // The callback holds a reference to the field, so its owner must neither move nor die before
    // the references are resolved. Until then the field keeps its old value.
    ctx.DeferRef(v.AsString(), [&out](GameObject* o) { out = o ? o->Ref() : ObjectRef(); });
}

void ReadComponentRef(const SceneValue& v, LoadContext& ctx, std::function<bool(GameObject*)> bind)
{
    if (v.IsNull() || (v.IsString() && v.AsString().empty()))
    {
        // `bind` isn't called here, so the field keeps the value it already had.
        return;
    }
    if (!v.IsString())
    {
        ctx.Fail(fmt::format("expected an object path, found {}", v.Dump()));
        return;
    }
    const std::string path = v.AsString();
    // The check runs at resolve time; report a missing component in the same words as a missing object.
    ctx.DeferRef(
        path,
        [bind = std::move(bind), &ctx, path, file = ctx.file, object = ctx.object, field = ctx.field](GameObject* o)
        {
            if (!bind(o))
            {
                // Fail reads its location from the context, so the one captured at read time is
                // swapped in for this message and the current one put back after it.
                const std::string f = ctx.file, ob = ctx.object, fi = ctx.field;
                ctx.file = file;
                ctx.object = object;
                ctx.field = field;
                ctx.Fail(fmt::format("'{}' has no component of the referenced type", Shortened(path)));
                ctx.file = f;
                ctx.object = ob;
                ctx.field = fi;
            }
        });
}

void FieldCodec<EventBinding>::Read(EventBinding& out, const SceneValue& v, LoadContext& ctx)
{
    if (!v.IsObject())
    {
        ctx.Fail(fmt::format("expected an event binding {{\"target\", \"component\", \"op\"}}, found {}", v.Dump()));
        return;
    }
    const SceneValue component = v.Get("component");
    const SceneValue op = v.Get("op");
    if (!component.IsString() || !op.IsString())
    {
        ctx.Fail("an event binding needs \"component\" and \"op\" texts");
        return;
    }
    out.component = component.AsString();
    out.op = op.AsString();
    const ComponentType* type = Registry::Instance().Find(out.component);
    if (!type)
    {
        ctx.Fail(fmt::format("unknown component type '{}'", out.component));
        return;
    }
    if (!type->FindOp(out.op))
    {
        ctx.Fail(fmt::format("'{}' has no operation '{}'", out.component, out.op));
        return;
    }
    const SceneValue arg = v.Get("arg");
    // The argument is optional: when it is absent or of another type, out.arg stays as it was.
    if (arg.IsNumber())
    {
        out.arg.kind = EventArg::Kind::Number;
        out.arg.number = arg.AsNumber();
    }
    else if (arg.IsString())
    {
        out.arg.kind = EventArg::Kind::Text;
        out.arg.text = arg.AsString();
    }
    // A missing target reads as null and leaves an empty reference; a path is resolved later, so
    // the binding must stay at its address until then.
    FieldCodec<ObjectRef>::Read(out.target, v.Get("target"), ctx);
}

bool EventBinding::Fire() const
{
    GameObject* o = target.Get();
    if (!o)
    {
        return false;
    }
    const ComponentType* type = Registry::Instance().Find(component);
    if (!type)
    {
        return false;
    }
    const ComponentType::OpInfo* info = type->FindOp(op);
    if (!info)
    {
        return false;
    }
    // The first live component that matches takes the call and the loop ends there, so the list
    // isn't walked further after an operation that may have changed it. isType is a dynamic_cast,
    // so derived classes match as well.
    for (const auto& c : o->Components())
    {
        if (!c->IsDestroying() && type->isType(*c))
        {
            info->call(*c, arg);
            return true;
        }
    }
    return false;
}

const ComponentType::FieldInfo* ComponentType::FindField(std::string_view field) const
{
    for (const auto& f : fields)
    {
        if (f.name == field)
        {
            return &f;
        }
    }
    return nullptr;
}

const ComponentType::OpInfo* ComponentType::FindOp(std::string_view op) const
{
    for (const auto& o : ops)
    {
        if (o.name == op)
        {
            return &o;
        }
    }
    return nullptr;
}

// Runs each field's remap, which does nothing for plain values and recurses through lists and
// registered structs.
void ComponentType::RemapRefs(Component& c, const RefRemap& remap) const
{
    for (const auto& f : fields)
    {
        f.remap(c, remap);
    }
}

Registry& Registry::Instance()
{
    static Registry registry;
    return registry;
}

// Returns the existing record when the name is taken, so pointers to it stay valid and Register
// refills it in place. Records sit behind unique_ptr, so growing the list doesn't move them
// either.
ComponentType& Registry::Slot(std::string name)
{
    for (auto& t : _types)
    {
        if (t->name == name)
        {
            return *t;
        }
    }
    _types.push_back(std::make_unique<ComponentType>());
    _types.back()->name = std::move(name);
    return *_types.back();
}

const ComponentType* Registry::Find(std::string_view name) const
{
    for (const auto& t : _types)
    {
        if (t->name == name)
        {
            return t.get();
        }
    }
    return nullptr;
}

const ComponentType* Registry::TypeOf(const Component& c) const
{
    // A component that carries its record answers at once; otherwise the types are tried in
    // registration order and the first whose isType accepts it wins.
    if (c.Type())
    {
        return c.Type();
    }
    for (const auto& t : _types)
    {
        if (t->isType(c))
        {
            return t.get();
        }
    }
    return nullptr;
}

Component* Registry::Add(GameObject& object, const ComponentType& type) const
{
    // The record's own address goes along with the new component, so `type` should be the
    // Registry's record and not a temporary copy.
    return &object.AddComponent(type.make(), type.hooks, &type, type.cloner);
}

} // namespace platform
