#pragma once

#include "platform/core/registry.h"

#include <string>
#include <vector>

namespace platform
{

/// One key of a designer curve: the value at `time`, with the slopes (value per unit of time) arriving at the key
/// and leaving it.
struct CurveKey
{
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
};

/// A key-framed curve a designer draws: between two keys it follows the cubic Hermite segment that meets both
/// values with the first key's out-tangent and the second key's in-tangent; before the first key and after the
/// last it holds their values. An empty curve is 0 everywhere.
class Curve
{
public:
    Curve() = default;

    /// Keys in strictly increasing time with finite numbers; false (curve unchanged) and `error` set otherwise.
    bool SetKeys(std::vector<CurveKey> keys, std::string* error = nullptr);
    /// A straight line through two points (tangents equal to its slope); t0 must be below t1.
    static Curve Line(float t0, float v0, float t1, float v1);

    /// The curve's value at `t`. Allocates nothing; safe to call every frame.
    float Evaluate(float t) const;
    const std::vector<CurveKey>& Keys() const { return _keys; }
    bool Empty() const { return _keys.empty(); }

private:
    std::vector<CurveKey> _keys;
};

/// Scene files write a curve as a list of keys (or {"keys": [...]}). A key is [time, value],
/// [time, value, inTangent, outTangent] or {"time", "value", "in", "out"}. A key whose tangents are left out
/// takes the slope through its neighbours (an end key the slope of its one segment), so two bare keys make a line.
template <> struct FieldCodec<Curve>
{
    static void Read(Curve& out, const SceneValue& v, LoadContext& ctx);
    static void Remap(Curve&, const RefRemap&) {}
};

} // namespace platform
