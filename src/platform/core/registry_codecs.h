#pragma once

// Readers for the field types the engine knows. Included by registry.h; extend by specialising FieldCodec.

#include "platform/core/layers.h"
#include "platform/core/object.h"

#include <cmath>
#include <fmt/format.h>
#include <limits>

namespace platform
{

/// Whether `d` converts to a T without leaving its range (the conversion is undefined otherwise): for whole types
/// also that it has no fraction.
template <class T> bool FitsNumber(double d)
{
    if constexpr (std::is_integral_v<T>)
    {
        // Both bounds are powers of two (or zero), so they are exact as doubles.
        const double low = static_cast<double>(std::numeric_limits<T>::min());
        const double pastHigh = std::ldexp(1.0, std::numeric_limits<T>::digits);
        return d >= low && d < pastHigh && std::trunc(d) == d;
    }
    else
    {
        return std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max());
    }
}

template <class T> struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>>
{
    static void Read(T& out, const SceneValue& v, LoadContext& ctx)
    {
        if (!v.IsNumber())
        {
            ctx.Fail(fmt::format("expected a number, found {}", v.Dump()));
            return;
        }
        const double d = v.AsNumber();
        if (!FitsNumber<T>(d))
        {
            if constexpr (std::is_integral_v<T>)
            {
                ctx.Fail(fmt::format("expected a whole number in range, found {}", v.Dump()));
            }
            else
            {
                ctx.Fail(fmt::format("the number is beyond the range of a {}-bit number", sizeof(T) * 8));
            }
            return;
        }
        out = static_cast<T>(d);
    }
    static void Remap(T&, const RefRemap&) {}
};

template <> struct FieldCodec<bool>
{
    static void Read(bool& out, const SceneValue& v, LoadContext& ctx)
    {
        if (!v.IsBool())
        {
            ctx.Fail(fmt::format("expected true or false, found {}", v.Dump()));
            return;
        }
        out = v.AsBool();
    }
    static void Remap(bool&, const RefRemap&) {}
};

/// A layer mask: a layer name ("Enemy"), a list of names (["Enemy", "Boss"]) or a whole number of bits.
template <> struct FieldCodec<LayerMask>
{
    static void Read(LayerMask& out, const SceneValue& v, LoadContext& ctx);
    static void Remap(LayerMask&, const RefRemap&) {}
};

template <> struct FieldCodec<std::string>
{
    static void Read(std::string& out, const SceneValue& v, LoadContext& ctx)
    {
        if (!v.IsString())
        {
            ctx.Fail(fmt::format("expected a text, found {}", v.Dump()));
            return;
        }
        out = v.AsString();
    }
    static void Remap(std::string&, const RefRemap&) {}
};

/// Vectors and colours are arrays of numbers; a colour may also be "#RRGGBB" or "#RRGGBBAA".
template <int N> void ReadFloats(float* out, const SceneValue& v, LoadContext& ctx)
{
    if (!v.IsArray() || v.Size() != N)
    {
        ctx.Fail(fmt::format("expected an array of {} numbers, found {}", N, v.Dump()));
        return;
    }
    for (size_t i = 0; i < N; ++i)
    {
        if (!v.At(i).IsNumber())
        {
            ctx.Fail(fmt::format("expected an array of {} numbers, found {}", N, v.Dump()));
            return;
        }
        if (!FitsNumber<float>(v.At(i).AsNumber()))
        {
            ctx.Fail(fmt::format("element {} is beyond the range of a 32-bit number", i));
            return;
        }
    }
    for (size_t i = 0; i < N; ++i)
    {
        out[i] = static_cast<float>(v.At(i).AsNumber());
    }
}

/// Parses "#RRGGBB" / "#RRGGBBAA"; false when malformed.
bool ParseHexColor(std::string_view text, Vec4& out);

template <> struct FieldCodec<Vec2>
{
    static void Read(Vec2& out, const SceneValue& v, LoadContext& ctx) { ReadFloats<2>(&out.x, v, ctx); }
    static void Remap(Vec2&, const RefRemap&) {}
};
template <> struct FieldCodec<Vec3>
{
    static void Read(Vec3& out, const SceneValue& v, LoadContext& ctx) { ReadFloats<3>(&out.x, v, ctx); }
    static void Remap(Vec3&, const RefRemap&) {}
};
template <> struct FieldCodec<Vec4>
{
    static void Read(Vec4& out, const SceneValue& v, LoadContext& ctx)
    {
        if (v.IsString())
        {
            if (!ParseHexColor(v.AsString(), out))
            {
                ctx.Fail(fmt::format("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found {}", v.Dump()));
            }
            return;
        }
        if (v.IsArray() && v.Size() == 3)
        {
            Vec3 rgb = Vec3(out);
            ReadFloats<3>(&rgb.x, v, ctx);
            out = Vec4(rgb, 1);
            return;
        }
        ReadFloats<4>(&out.x, v, ctx);
    }
    static void Remap(Vec4&, const RefRemap&) {}
};
/// Rotations are written as Euler degrees [x, y, z].
template <> struct FieldCodec<Quat>
{
    static void Read(Quat& out, const SceneValue& v, LoadContext& ctx)
    {
        Vec3 e{0};
        const size_t before = ctx.Errors().size();
        ReadFloats<3>(&e.x, v, ctx);
        if (ctx.Errors().size() == before)
        {
            out = EulerDegrees(e);
        }
    }
    static void Remap(Quat&, const RefRemap&) {}
};

template <class E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>>
{
    static void Read(E& out, const SceneValue& v, LoadContext& ctx)
    {
        if (v.IsString())
        {
            const std::string s = v.AsString();
            for (const auto& [name, value] : EnumNames<E>::names)
            {
                if (name == s)
                {
                    out = value;
                    return;
                }
            }
            std::string known;
            for (const auto& [name, value] : EnumNames<E>::names)
            {
                known += (known.empty() ? "" : ", ") + name;
            }
            ctx.Fail(fmt::format("unknown value {} (one of: {})", v.Dump(), known));
            return;
        }
        if (v.IsNumber())
        {
            if (!FitsNumber<int>(v.AsNumber()))
            {
                ctx.Fail(fmt::format("expected a name or a whole number in range, found {}", v.Dump()));
                return;
            }
            out = static_cast<E>(static_cast<int>(v.AsNumber()));
            return;
        }
        ctx.Fail(fmt::format("expected a name, found {}", v.Dump()));
    }
    static void Remap(E&, const RefRemap&) {}
};

/// An object reference: a path ("/Root/Child"; in a template "/" is the template's root) or "@Name" for the
/// template asset of that name. null or "" leaves it null.
template <> struct FieldCodec<ObjectRef>
{
    static void Read(ObjectRef& out, const SceneValue& v, LoadContext& ctx);
    static void Remap(ObjectRef& ref, const RefRemap& r) { ref = r.Map(ref); }
};

/// A component reference: the path of its object; the first component of type T there is taken.
template <class T> struct FieldCodec<Handle<T>, std::enable_if_t<std::is_base_of_v<Component, T>>>
{
    static void Read(Handle<T>& out, const SceneValue& v, LoadContext& ctx)
    {
        ReadComponentRef(v, ctx,
                         [&out](GameObject* o) -> bool
                         {
                             if (!o)
                             {
                                 return true;
                             }
                             T* t = o->GetComponent<T>();
                             if (!t)
                             {
                                 return false;
                             }
                             out = t->template Self<T>();
                             return true;
                         });
    }
    static void Remap(Handle<T>& ref, const RefRemap& r) { ref = r.Map(ref.template As<Component>()).template As<T>(); }
};

/// Reads a component reference path; `bind` is called with the object once it exists and returns false when
/// the object has no component of the wanted type.
void ReadComponentRef(const SceneValue& v, LoadContext& ctx, std::function<bool(GameObject*)> bind);

template <class T> struct FieldCodec<std::vector<T>>
{
    static void Read(std::vector<T>& out, const SceneValue& v, LoadContext& ctx)
    {
        if (!v.IsArray())
        {
            ctx.Fail(fmt::format("expected a list, found {}", v.Dump()));
            return;
        }
        // Sized once before reading: deferred references keep pointers into the elements.
        out.clear();
        out.resize(v.Size());
        const std::string field = ctx.field;
        for (size_t i = 0; i < v.Size(); ++i)
        {
            ctx.field = fmt::format("{}[{}]", field, i);
            FieldCodec<T>::Read(out[i], v.At(i), ctx);
        }
        ctx.field = field;
    }
    static void Remap(std::vector<T>& list, const RefRemap& r)
    {
        for (auto& e : list)
        {
            FieldCodec<T>::Remap(e, r);
        }
    }
};

template <> struct FieldCodec<EventBinding>
{
    static void Read(EventBinding& out, const SceneValue& v, LoadContext& ctx);
    static void Remap(EventBinding& b, const RefRemap& r) { b.target = r.Map(b.target); }
};

/// A struct read by field name: it opts in with `using SceneStruct = void;` and registers its fields with
/// RegisterStruct.
template <class S> struct FieldCodec<S, std::void_t<typename S::SceneStruct>>
{
    static void Read(S& out, const SceneValue& v, LoadContext& ctx)
    {
        if (!v.IsObject())
        {
            ctx.Fail(fmt::format("expected an object, found {}", v.Dump()));
            return;
        }
        const std::string field = ctx.field;
        for (const std::string& key : v.Keys())
        {
            bool known = false;
            for (const auto& f : StructFields<S>::fields)
            {
                if (f.name == key)
                {
                    ctx.field = field + "." + key;
                    f.read(out, v.Get(key), ctx);
                    known = true;
                    break;
                }
            }
            if (!known)
            {
                ctx.field = field + "." + key;
                ctx.Fail("no such field");
            }
        }
        ctx.field = field;
    }
    static void Remap(S& s, const RefRemap& r)
    {
        for (const auto& f : StructFields<S>::fields)
        {
            f.remap(s, r);
        }
    }
};

} // namespace platform
