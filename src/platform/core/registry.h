#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace platform
{

class GameObject;
class LoadContext;
struct ComponentType;

/// Where Instantiate re-points references: keys of originals (Handle::Key) to their copies.
struct RefRemap
{
    std::vector<std::pair<uint64_t, ObjectRef>> objects;
    std::vector<std::pair<uint64_t, Handle<Component>>> components;

    /// The copy of `original` when it was inside the copied subtree, else `original` itself.
    ObjectRef Map(ObjectRef original) const;
    Handle<Component> Map(Handle<Component> original) const;
};

/// A read-only view of one value in a scene or data file (the JSON stays behind the engine's walls).
class SceneValue
{
public:
    explicit SceneValue(const void* json) : _json(json) {}
    bool IsNull() const;
    bool IsBool() const;
    bool IsNumber() const;
    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;
    bool AsBool() const;
    double AsNumber() const;
    std::string AsString() const;
    size_t Size() const;
    SceneValue At(size_t i) const;
    bool Has(std::string_view key) const;
    SceneValue Get(std::string_view key) const;
    /// Member names of an object value, in file order.
    std::vector<std::string> Keys() const;
    /// The value as compact JSON text (for messages).
    std::string Dump() const;
    const void* Raw() const { return _json; }

private:
    const void* _json;
};

/// The state of one file load: where we are (file, object, field) for messages, and the references to resolve
/// once every object of the file exists.
class LoadContext
{
public:
    /// Records an error naming the file, object and field being read.
    void Fail(std::string_view what);
    bool Ok() const { return _errors.empty(); }
    const std::vector<std::string>& Errors() const { return _errors; }

    /// Asks for `path` to be resolved to an object at the end of the load; `apply` gets it, or null after an error.
    void DeferRef(std::string path, std::function<void(GameObject*)> apply);

    std::string file;
    std::string object;
    std::string field;

private:
    friend class SceneLoaderImpl;
    struct Deferred
    {
        std::string path;
        std::string file, object, field;
        std::function<void(GameObject*)> apply;
    };
    std::vector<std::string> _errors;
    std::vector<Deferred> _deferred;
};

/// How a field type is read from a file and re-pointed by Instantiate. Specialise for new field types (the
/// engine covers bool, numbers, strings, vectors, colours, enums, references, lists and registered structs).
template <class T, class = void> struct FieldCodec;

/// Registered enumerations read from their names (or their numbers).
template <class E> struct EnumNames
{
    static inline std::vector<std::pair<std::string, E>> names;
};
template <class E> void RegisterEnum(std::vector<std::pair<std::string, E>> names)
{
    EnumNames<E>::names = std::move(names);
}

/// A plain struct whose fields are read by name, like a component's (lists of records in the scene).
template <class S> struct StructFields
{
    struct Field
    {
        std::string name;
        std::function<void(S&, const SceneValue&, LoadContext&)> read;
        std::function<void(S&, const RefRemap&)> remap;
    };
    static inline std::vector<Field> fields;
};

/// An argument carried by a UI or animation event binding.
struct EventArg
{
    enum class Kind
    {
        None,
        Number,
        Text
    } kind = Kind::None;
    double number = 0;
    std::string text;
};

/// A UI or animation event bound in a file to a component operation by name:
/// {"target": "/Managers", "component": "EX_GameManager", "op": "CloseSuitShop", "arg": 3}.
struct EventBinding
{
    ObjectRef target;
    std::string component;
    std::string op;
    EventArg arg;
    /// Calls the operation; false (nothing done) when the target, component or operation is gone.
    bool Fire() const;
};

/// One registered component type: how to make it, its designer fields, and the operations events may call.
struct ComponentType
{
    struct FieldInfo
    {
        std::string name;
        std::function<void(Component&, const SceneValue&, LoadContext&)> read;
        std::function<void(Component&, const RefRemap&)> remap;
    };
    struct OpInfo
    {
        std::string name;
        std::function<void(Component&, const EventArg&)> call;
    };

    std::string name;
    std::function<std::unique_ptr<Component>()> make;
    uint32_t hooks = 0;
    std::unique_ptr<Component> (*cloner)(const Component&) = nullptr;
    std::function<bool(const Component&)> isType;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    /// Optional check run by the file loader after a component's fields are read; it reports bad values with
    /// LoadContext::Fail (which names the file and object) and may put a sound value in their place.
    std::function<void(Component&, LoadContext&)> validate;

    const FieldInfo* FindField(std::string_view field) const;
    const OpInfo* FindOp(std::string_view op) const;
    /// Re-points every reference field of `c` through `remap` (Instantiate).
    void RemapRefs(Component& c, const RefRemap& remap) const;
};

template <class T> class TypeBuilder;

/// Every component type a file may name. Each game library registers its types from one function that the
/// executable and the tests call at start (static registrars would be dropped by the linker).
class Registry
{
public:
    static Registry& Instance();

    /// Registers T under `name` (the class name); returns a builder to declare fields and operations. Registering
    /// a name twice replaces the earlier record.
    template <class T> TypeBuilder<T> Register(std::string name);
    const ComponentType* Find(std::string_view name) const;
    /// The record of a component's dynamic type, or null.
    const ComponentType* TypeOf(const Component& c) const;

    /// Makes a component of a registered type and attaches it (hooks run unless a batch is open).
    Component* Add(GameObject& object, const ComponentType& type) const;

private:
    std::vector<std::unique_ptr<ComponentType>> _types;
    ComponentType& Slot(std::string name);
};

template <class T> class TypeBuilder
{
public:
    explicit TypeBuilder(ComponentType& type) : _type(type) {}

    /// A designer-set field read from the file under `name`; the constructor's value is its default.
    template <class M> TypeBuilder& Field(std::string name, M T::*member)
    {
        ComponentType::FieldInfo f;
        f.name = std::move(name);
        f.read = [member](Component& c, const SceneValue& v, LoadContext& ctx)
        { FieldCodec<M>::Read(static_cast<T&>(c).*member, v, ctx); };
        f.remap = [member](Component& c, const RefRemap& r) { FieldCodec<M>::Remap(static_cast<T&>(c).*member, r); };
        _type.fields.push_back(std::move(f));
        return *this;
    }

    /// A check of the fields as a whole, run once they are read from a file (see ComponentType::validate).
    TypeBuilder& Validate(std::function<void(T&, LoadContext&)> check)
    {
        _type.validate = [check = std::move(check)](Component& c, LoadContext& ctx) { check(static_cast<T&>(c), ctx); };
        return *this;
    }

    /// An operation that UI and animation events may call by name.
    TypeBuilder& Op(std::string name, void (T::*fn)())
    {
        _type.ops.push_back({std::move(name), [fn](Component& c, const EventArg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    TypeBuilder& Op(std::string name, void (T::*fn)(float))
    {
        _type.ops.push_back({std::move(name), [fn](Component& c, const EventArg& a)
                             { (static_cast<T&>(c).*fn)(static_cast<float>(a.number)); }});
        return *this;
    }
    TypeBuilder& Op(std::string name, void (T::*fn)(int))
    {
        _type.ops.push_back({std::move(name), [fn](Component& c, const EventArg& a)
                             { (static_cast<T&>(c).*fn)(static_cast<int>(a.number)); }});
        return *this;
    }
    TypeBuilder& Op(std::string name, void (T::*fn)(const std::string&))
    {
        _type.ops.push_back(
            {std::move(name), [fn](Component& c, const EventArg& a) { (static_cast<T&>(c).*fn)(a.text); }});
        return *this;
    }

private:
    ComponentType& _type;
};

template <class T> TypeBuilder<T> Registry::Register(std::string name)
{
    static_assert(std::is_base_of_v<Component, T>);
    ComponentType& t = Slot(std::move(name));
    t.fields.clear();
    t.ops.clear();
    t.validate = nullptr;
    t.make = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    t.hooks = HookMaskOf<T>();
    t.cloner = &CloneComponentOf<T>;
    t.isType = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    return TypeBuilder<T>(t);
}

/// Fields that name a struct type: register the struct's fields once, by name.
template <class S> class StructBuilder
{
public:
    template <class M> StructBuilder& Field(std::string name, M S::*member)
    {
        typename StructFields<S>::Field f;
        f.name = std::move(name);
        f.read = [member](S& s, const SceneValue& v, LoadContext& ctx) { FieldCodec<M>::Read(s.*member, v, ctx); };
        f.remap = [member](S& s, const RefRemap& r) { FieldCodec<M>::Remap(s.*member, r); };
        StructFields<S>::fields.push_back(std::move(f));
        return *this;
    }
};
template <class S> StructBuilder<S> RegisterStruct()
{
    StructFields<S>::fields.clear();
    return {};
}

} // namespace platform

#include "platform/core/registry_codecs.h"
