#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

namespace game
{

/// A quadratic Bézier curve through the world positions of three scene objects: start A, end B and the bend
/// point control.
class QuadradicCurve : public platform::Component
{
public:
    // Designer fields.
    platform::ObjectRef A;
    platform::ObjectRef B;
    platform::ObjectRef control;

    /// The first time: moves control to a random bend between A and B.
    void OnEnabled() override;

    /// The point at fraction t of the curve, t clamped to [0, 1]; the origin when a point is missing.
    platform::Vec3 Evaluate(float t) const;
    /// Moves control to a new random place close to the curve's parent.
    void SetRandomControl();

    /// The Bézier point at fraction t (clamped to [0, 1]) of the curve through a, c and b.
    static platform::Vec3 Evaluate(const platform::Vec3& a, const platform::Vec3& c, const platform::Vec3& b, float t);

private:
    bool _firstEnableDone = false;
};

/// Follows a QuadradicCurve from A to B at `speed` curve fractions per second, spinning as it goes, and stays at B.
class Folower : public platform::Component
{
public:
    // Designer fields.
    platform::Handle<QuadradicCurve> curve;
    /// Curve fraction per second.
    float speed = 1;
    /// Spin speed, degrees per second.
    float _angle = 400;

    /// Seconds since the follower started.
    float sampleTime = 0;

    /// The first time: picks a random spin axis and starts at the curve's start.
    void OnEnabled() override;
    /// Moves along the curve and spins.
    void OnFrame() override;

    platform::Vec3 Axis() const { return _axis; }

private:
    platform::Vec3 _axis{0, 1, 0};
    bool _firstEnableDone = false;
};

} // namespace game
