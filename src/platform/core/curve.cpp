/*
 * Checks, evaluates and loads key-framed curves. Reading a scene value first turns each entry into
 * a ReadKey, then fills in missing tangents from the neighbouring keys, and last passes the list
 * to SetKeys. SetKeys is the one place that stores keys, so Evaluate can rely on finite numbers
 * and strictly rising times. A failed read reports through the load context and leaves the target
 * curve as it was.
 */
#include "platform/core/curve.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <optional>

namespace platform
{

bool Curve::SetKeys(std::vector<CurveKey> keys, std::string* error)
{
    for (size_t i = 0; i < keys.size(); ++i)
    {
        const CurveKey& k = keys[i];
        if (!std::isfinite(k.time) || !std::isfinite(k.value) || !std::isfinite(k.inTangent) ||
            !std::isfinite(k.outTangent))
        {
            if (error)
            {
                *error = fmt::format("key {} holds a number that is not finite", i);
            }
            return false;
        }
        // Strict order also rules out equal times, which would make Evaluate divide by a zero
        // segment length.
        if (i > 0 && !(keys[i - 1].time < k.time))
        {
            if (error)
            {
                *error = fmt::format("key {} at time {} does not come after key {} at time {}", i, k.time, i - 1,
                                     keys[i - 1].time);
            }
            return false;
        }
    }
    // Stored only after every key has passed, so a refused list never replaces part of the old
    // one.
    _keys = std::move(keys);
    return true;
}

Curve Curve::Line(float t0, float v0, float t1, float v1)
{
    // Equal or reversed times are refused by SetKeys, and the curve returned is then empty and
    // evaluates to 0.
    const float slope = (v1 - v0) / (t1 - t0);
    Curve c;
    c.SetKeys({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
    return c;
}

float Curve::Evaluate(float t) const
{
    if (_keys.empty())
    {
        return 0;
    }
    if (!(t > _keys.front().time))
    {
        // NaN lands here too: the first value is a safer answer than a NaN damage.
        return _keys.front().value;
    }
    if (t >= _keys.back().time)
    {
        return _keys.back().value;
    }
    // Finds the first key strictly later than t. The two checks above put t inside the key range,
    // so both this key and the one before it exist. At exactly a key's time that key becomes `a`,
    // and s is 0.
    const auto next =
        std::upper_bound(_keys.begin(), _keys.end(), t, [](float x, const CurveKey& k) { return x < k.time; });
    const CurveKey& a = *(next - 1);
    const CurveKey& b = *next;
    const float dt = b.time - a.time;
    const float s = (t - a.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    // Hermite weights for s in 0 to 1. Tangents are per unit of time, so they are scaled by dt.
    // From (0, 0) to (2, 4) with slopes of 2, t = 1 gives s = 0.5 and weights 0.5, 0.125, 0.5 and
    // -0.125: 0 + 0.5 + 2 - 0.5 = 2, on the straight line.
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

namespace
{

struct ReadKey
{
    float time = 0;
    float value = 0;
    // Optional, so that a written tangent of 0 differs from one left out, which gets the computed
    // slope.
    std::optional<float> in;
    std::optional<float> out;
};

bool ReadNumber(const SceneValue& v, float& out)
{
    if (!v.IsNumber())
    {
        return false;
    }
    out = static_cast<float>(v.AsNumber());
    return true;
}

bool ReadOneKey(const SceneValue& v, ReadKey& key)
{
    if (v.IsArray())
    {
        // Three numbers are refused, since a lone tangent could be either side; the limit also
        // keeps n in bounds.
        if (v.Size() != 2 && v.Size() != 4)
        {
            return false;
        }
        float n[4] = {};
        for (size_t i = 0; i < v.Size(); ++i)
        {
            if (!ReadNumber(v.At(i), n[i]))
            {
                return false;
            }
        }
        key.time = n[0];
        key.value = n[1];
        if (v.Size() == 4)
        {
            key.in = n[2];
            key.out = n[3];
        }
        return true;
    }
    if (!v.IsObject() || !ReadNumber(v.Get("time"), key.time) || !ReadNumber(v.Get("value"), key.value))
    {
        return false;
    }
    // An unknown name fails the key, so a misspelt tangent is reported and not quietly replaced by
    // the slope.
    for (const std::string& name : v.Keys())
    {
        if (name != "time" && name != "value" && name != "in" && name != "out")
        {
            return false;
        }
    }
    float t = 0;
    if (v.Has("in"))
    {
        if (!ReadNumber(v.Get("in"), t))
        {
            return false;
        }
        key.in = t;
    }
    if (v.Has("out"))
    {
        if (!ReadNumber(v.Get("out"), t))
        {
            return false;
        }
        key.out = t;
    }
    return true;
}

} // namespace

void FieldCodec<Curve>::Read(Curve& out, const SceneValue& v, LoadContext& ctx)
{
    SceneValue list = v;
    if (v.IsObject())
    {
        if (v.Keys() != std::vector<std::string>{"keys"})
        {
            ctx.Fail(fmt::format("a curve object holds only \"keys\", found {}", v.Dump()));
            return;
        }
        list = v.Get("keys");
    }
    if (!list.IsArray())
    {
        ctx.Fail(fmt::format("expected a curve (a list of keys), found {}", v.Dump()));
        return;
    }
    std::vector<ReadKey> read(list.Size());
    for (size_t i = 0; i < list.Size(); ++i)
    {
        if (!ReadOneKey(list.At(i), read[i]))
        {
            ctx.Fail(fmt::format("curve key {} must be [time, value], [time, value, in, out] or "
                                 "{{\"time\", \"value\", \"in\", \"out\"}}, found {}",
                                 i, list.At(i).Dump()));
            return;
        }
    }
    // Times and values are all copied first, because the slope of a key looks ahead to the next
    // one.
    std::vector<CurveKey> keys(read.size());
    for (size_t i = 0; i < read.size(); ++i)
    {
        keys[i].time = read[i].time;
        keys[i].value = read[i].value;
    }
    for (size_t i = 0; i < read.size(); ++i)
    {
        // The slope through the neighbours: a line stays a line, and a bend gets a smooth joint.
        float slope = 0;
        if (read.size() > 1)
        {
            // At an end the key stands in for its missing neighbour. For (0, 0), (1, 2), (3, 3)
            // the slopes are 2/1 = 2, 3/3 = 1 and 1/2 = 0.5. A single key keeps slope 0.
            const size_t lo = i == 0 ? 0 : i - 1;
            const size_t hi = i + 1 == read.size() ? i : i + 1;
            const float span = keys[hi].time - keys[lo].time;
            // With equal times the slope stays finite, so SetKeys reports the order of the keys
            // and not a bad number.
            slope = span != 0 ? (keys[hi].value - keys[lo].value) / span : 0;
        }
        keys[i].inTangent = read[i].in.value_or(slope);
        keys[i].outTangent = read[i].out.value_or(slope);
    }
    std::string error;
    if (!out.SetKeys(std::move(keys), &error))
    {
        ctx.Fail("bad curve: " + error);
    }
}

} // namespace platform
