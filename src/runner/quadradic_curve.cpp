/*
 * Evaluates a curve from the live positions of its scene objects and moves a follower along it.
 * The follower turns elapsed time into a curve fraction and asks the curve for a point each frame,
 * so moving an end or the control object reshapes a flight already under way. The random bend and
 * the random spin axis are each picked once, at the first enable.
 */
#include "runner/quadradic_curve.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "runner/runner_random.h"

#include <algorithm>

namespace game
{

platform::Vec3 QuadradicCurve::Evaluate(const platform::Vec3& a, const platform::Vec3& c, const platform::Vec3& b,
                                        float t)
{
    // The clamp is what holds a follower at the end once its time has run past the curve.
    t = std::clamp(t, 0.0f, 1.0f);
    const platform::Vec3 p = a + (c - a) * t;
    const platform::Vec3 q = c + (b - c) * t;
    // Blends three times: with x values a 0, c 4, b 2 and t 0.5, p is 2, q is 3 and the result
    // 2.5. The curve bends towards c without passing through it in general.
    return p + (q - p) * t;
}

platform::Vec3 QuadradicCurve::Evaluate(float t) const
{
    const platform::GameObject* a = A.Get();
    const platform::GameObject* b = B.Get();
    const platform::GameObject* c = control.Get();
    if (!a || !b || !c)
    {
        return platform::Vec3(0);
    }
    return Evaluate(a->Xform().Position(), c->Xform().Position(), b->Xform().Position(), t);
}

void QuadradicCurve::OnEnabled()
{
    if (_firstEnableDone)
    {
        return;
    }
    _firstEnableDone = true;
    platform::GameObject* c = control.Get();
    const platform::GameObject* a = A.Get();
    const platform::GameObject* b = B.Get();
    if (!c || !a || !b)
    {
        return;
    }
    // Local z values are mixed here, so the bend falls between the ends when all three objects
    // share a parent.
    const float z = runner_random::Float(a->Xform().LocalPosition().z, b->Xform().LocalPosition().z);
    c->Xform().SetLocalPosition(platform::Vec3(static_cast<float>(runner_random::Int(-10, 9)),
                                               static_cast<float>(runner_random::Int(5, 14)), z));
}

// Works on every call, without the first-time flag. A call made before the first enable is
// overwritten when OnEnabled places the control.
void QuadradicCurve::SetRandomControl()
{
    if (platform::GameObject* c = control.Get())
    {
        c->Xform().SetLocalPosition(platform::Vec3(static_cast<float>(runner_random::Int(0, 2)),
                                                   static_cast<float>(runner_random::Int(2, 3)),
                                                   runner_random::Float(-2, 2)));
    }
}

void Folower::OnEnabled()
{
    if (_firstEnableDone)
    {
        return;
    }
    _firstEnableDone = true;
    _axis = runner_random::InsideUnitSphere();
    sampleTime = 0;
}

void Folower::OnFrame()
{
    const float dt = GetWorld().Clock().deltaTime;
    sampleTime += dt;
    platform::Transform& t = Xform();
    if (const QuadradicCurve* c = curve.Get())
    {
        // At speed 0.5 the end is reached after 2 seconds. Without a curve the object stays in
        // place but still spins.
        t.SetPosition(c->Evaluate(speed * sampleTime));
    }
    // angleAxis needs radians and a unit axis, and a random point inside the sphere can be shorter
    // than 1. At 400 degrees per second and dt 0.02 this is an 8 degree step.
    const platform::Quat spin = glm::angleAxis(glm::radians(_angle * dt), glm::normalize(_axis));
    t.SetLocalRotation(t.LocalRotation() * spin);
}

} // namespace game
