/*
 * Supplies the behaviour of each kind of tween: the ease curves, the makers that fill in a record,
 * the reading of start values and the writing of each step. A maker stores end values, amounts and
 * counts in a pooled record without reading the transform. Start later reads the start value and
 * settles the end value, so it must run before Write, which eases the fraction and sets the
 * blended result. Punches and shakes have no end value; they add to the start an offset that is
 * zero at both ends. A shake record also carries random state that changes as it is sampled.
 */
#include "platform/core/internal/tween_record.h"
#include "platform/core/object.h"
#include "platform/core/random.h"

#include <algorithm>
#include <cmath>

namespace platform
{

using namespace tween_detail;

namespace
{

constexpr float kPi = 3.14159265358979f;

using tween_detail::Mix;

// The using-declaration above keeps the float Mix visible beside these vector overloads; without
// it they would hide it, and their component calls would not resolve.
Vec3 Mix(const Vec3& a, const Vec3& b, float u) { return {Mix(a.x, b.x, u), Mix(a.y, b.y, u), Mix(a.z, b.z, u)}; }

Vec4 Mix(const Vec4& a, const Vec4& b, float u)
{
    return {Mix(a.x, b.x, u), Mix(a.y, b.y, u), Mix(a.z, b.z, u), Mix(a.w, b.w, u)};
}

// The shorter way from `from` to `to`, in degrees, in (-180, 180].
float ShortestDelta(float from, float to)
{
    // fmod keeps the sign of the difference, so d lies within (-360, 360) and one correction is
    // enough. From 350 to 10, d is -340 and becomes 20; a difference of -180 becomes 180.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f)
    {
        d -= 360.0f;
    }
    else if (d <= -180.0f)
    {
        d += 360.0f;
    }
    return d;
}

uint64_t SplitMix(uint64_t& state)
{
    // The whole generator lives in this one integer, so copying the state and drawing from the
    // copy gives the same values that the original will give later. ShakeOffset relies on that to
    // look one swing ahead.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Uniform in [-1, 1).
float RandomSigned(uint64_t& state)
{
    // The shift leaves 24 bits, which a float holds exactly. Dividing by 2^23 gives [0, 2), so 0
    // maps to -1, 2^23 maps to 0, and the largest value stays just under 1.
    return static_cast<float>(SplitMix(state) >> 40) / static_cast<float>(1u << 23) - 1.0f;
}

Vec3 RandomUnit(uint64_t& state, const Vec3& mask)
{
    // Points outside the unit ball are rejected so that directions do not bunch towards the
    // corners of the cube, and very short ones because dividing by their length would be
    // unreliable. The mask zeroes the axes that do not shake before the length is taken, so the
    // result is a unit vector within the remaining axes.
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const Vec3 v = Vec3(RandomSigned(state), RandomSigned(state), RandomSigned(state)) * mask;
        const float len = glm::length(v);
        if (len > 1e-3f && len <= 1.0f)
        {
            return v / len;
        }
    }
    // After 16 failed draws the first unmasked axis is used, which bounds the loop. An all-zero
    // mask always ends here and gets kForward.
    return mask.x != 0 ? kRight : mask.y != 0 ? kUp : kForward;
}

// The next shake direction: back the way the last one came, turned by up to `randomness` degrees about a random
// axis, kept in the plane (or line) of the axes that shake at all.
Vec3 NextShakeDirection(const Vec3& last, uint64_t& state, const Vec3& mask, float randomness)
{
    const Vec3 back = -last;
    // Crossing with a random direction gives an axis perpendicular to `back`. If the two are
    // nearly parallel the axis has no usable length, and the swing goes straight back without a
    // turn.
    Vec3 axis = glm::cross(back, RandomUnit(state, Vec3(1)));
    const float axisLen = glm::length(axis);
    const float angle = glm::radians(randomness) * RandomSigned(state);
    Vec3 v = back;
    if (axisLen > 1e-4f)
    {
        axis /= axisLen;
        // The axis is a unit vector perpendicular to `back`, so the general rotation formula loses
        // its third term and these two are enough.
        v = back * std::cos(angle) + glm::cross(axis, back) * std::sin(angle);
    }
    // The turn may leave the axes that shake, so the result is masked and brought back to unit
    // length. When almost nothing remains, as after a turn of about 90 degrees with one shaking
    // axis, `back` is used instead.
    v *= mask;
    const float len = glm::length(v);
    return len > 1e-4f ? v / len : back;
}

// Height of the jump arc, 0..1, at path fraction u: each jump rises decelerating and falls accelerating.
float JumpHeight(float u, int jumps)
{
    // An overshooting ease can hand in a fraction outside [0, 1]; the arc is flat there, so only
    // the path itself overshoots.
    if (u <= 0.0f || u >= 1.0f)
    {
        return 0.0f;
    }
    // The whole part of p is the jump number and f the place within that jump. With 2 jumps, u =
    // 0.125 gives f = 0.25, s = 0.5 and a height of 0.75; u = 0.25 gives f = 0.5 and the peak, 1.
    const float p = u * static_cast<float>(jumps);
    const float f = p - std::floor(p);
    if (f < 0.5f)
    {
        const float s = f * 2.0f;
        return s * (2.0f - s);
    }
    const float s = (f - 0.5f) * 2.0f;
    return 1.0f - s * s;
}

Transform* TransformOf(const TweenTarget& target)
{
    // The cast is valid only for targets that name a GameObject, so callers must check for a
    // transform kind first. A freed object gives null.
    auto* o = static_cast<GameObject*>(HandleTable::Resolve(target.index, target.generation));
    return o ? &o->Xform() : nullptr;
}

int Swings(int vibrato, float duration)
{
    // At least 2 swings keeps the divisor count - 1 in ShakeAmplitude above zero and leaves at
    // least one point away from the start. A vibrato of 10 over 0.5 s gives 5; over 0.1 s it
    // rounds to 1 and is raised to 2.
    return std::max(2, static_cast<int>(std::lround(static_cast<float>(vibrato) * duration)));
}

} // namespace

float EaseValue(Ease ease, float t)
{
    // c1 sets how far the back eases overshoot: at t = 0.5 InBack gives about -0.088 and OutBack
    // about 1.088. InOutBack uses the larger c2, since each of its halves is scaled down by 0.5.
    constexpr float c1 = 1.70158f;
    constexpr float c2 = c1 * 1.525f;
    constexpr float c3 = c1 + 1.0f;
    switch (ease)
    {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return t * (2.0f - t);
    case Ease::InOutQuad:
        return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
    {
        const float u = t - 1.0f;
        return u * u * u + 1.0f;
    }
    case Ease::InOutCubic:
    {
        const float u = t - 1.0f;
        return t < 0.5f ? 4.0f * t * t * t : 4.0f * u * u * u + 1.0f;
    }
    case Ease::InSine:
        return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine:
        return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine:
        return 0.5f * (1.0f - std::cos(kPi * t));
    case Ease::InBack:
        return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
    {
        const float u = t - 1.0f;
        return 1.0f + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InOutBack:
    {
        const float u = 2.0f * t;
        if (t < 0.5f)
        {
            return 0.5f * (u * u * ((c2 + 1.0f) * u - c2));
        }
        const float v = u - 2.0f;
        return 0.5f * (v * v * ((c2 + 1.0f) * v + c2) + 2.0f);
    }
    }
    // Reached only for a value that matches no enumerator, which then plays as linear.
    return t;
}

// Punch and shake paths

Vec3 TweenEngine::Record::PunchOffset(float u) const
{
    if (u <= 0.0f || u >= 1.0f)
    {
        return Vec3(0);
    }
    const int n = count;
    const float seg = u * static_cast<float>(n);
    // The path joins count + 1 points, and the cap keeps k + 1 from passing the last. With 10
    // swings and u = 0.25, seg is 2.5: k is 2 and the result lies halfway between points 2 and 3.
    const int k = std::min(static_cast<int>(seg), n - 1);
    const float f = seg - static_cast<float>(k);
    // The cosine blend has zero slope at both ends of a swing, so the motion slows into each
    // turning point instead of bouncing off it.
    const float s = 0.5f * (1.0f - std::cos(kPi * f));
    return glm::mix(PunchPoint(k), PunchPoint(k + 1), s);
}

// Swing k of n: out along the punch on odd swings, back past the start by `elasticity` on even ones, the
// amplitude falling linearly; swing 0 and swing n are the start.
Vec3 TweenEngine::Record::PunchPoint(int k) const
{
    if (k <= 0 || k >= count)
    {
        return Vec3(0);
    }
    // With a count of 10, swing 1 reaches the full amount, swing 2 goes to -0.9 of it times the
    // elasticity, and swing 3 to 0.8. An elasticity of 0 makes the even swings stop at the start.
    const float amp = static_cast<float>(count - k + 1) / static_cast<float>(count);
    return (k & 1) ? amount * amp : -amount * (amp * param);
}

Vec3 TweenEngine::Record::ShakeOffset(float u)
{
    if (u <= 0.0f || u >= 1.0f)
    {
        return Vec3(0);
    }
    const int n = count;
    const float seg = u * static_cast<float>(n);
    const int k = std::min(static_cast<int>(seg), n - 1);
    const float f = seg - static_cast<float>(k);
    const Vec3 mask(amount.x != 0 ? 1.0f : 0.0f, amount.y != 0 ? 1.0f : 0.0f, amount.z != 0 ? 1.0f : 0.0f);
    Vec3 a(0);
    Vec3 b(0);
    // Swing 0 is the start, so `a` stays zero there; likewise `b` stays zero when the next point
    // is swing n, which brings the path back to the start.
    if (k >= 1)
    {
        a = ShakeDirection(k, mask) * amount * ShakeAmplitude(k);
    }
    if (k + 1 < n)
    {
        // The copy must be taken after ShakeDirection(k) has brought the state to swing k. Looking
        // ahead on the copy leaves the record at k, and when u enters the next swing
        // ShakeDirection repeats the same draws, so `b` becomes the next `a` without a jump.
        uint64_t rng = shakeState;
        const Vec3 next = k >= 1 ? NextShakeDirection(shakeDir, rng, mask, param) : ShakeDirection(1, mask);
        b = next * amount * ShakeAmplitude(k + 1);
    }
    return glm::mix(a, b, f);
}

float TweenEngine::Record::ShakeAmplitude(int k) const
{
    // With a count of 5 the amplitudes of swings 1 to 4 are 1, 0.75, 0.5 and 0.25. The caller
    // never asks for swing 0 or swing n.
    return fadeOut ? static_cast<float>(count - k) / static_cast<float>(count - 1) : 1.0f;
}

Vec3 TweenEngine::Record::ShakeDirection(int k, const Vec3& mask)
{
    // Directions form a chain, each built from the last, so the record can only step forwards. A
    // request for an earlier swing, as when a loop plays backwards, restarts from the seed and
    // replays the chain to the same directions.
    if (shakeIndex < 1 || shakeIndex > k)
    {
        shakeState = seed;
        shakeDir = RandomUnit(shakeState, mask);
        shakeIndex = 1;
    }
    while (shakeIndex < k)
    {
        shakeDir = NextShakeDirection(shakeDir, shakeState, mask, param);
        ++shakeIndex;
    }
    return shakeDir;
}

// Engine: makers

Tween TweenEngine::Move(Transform& t, const Vec3& to, float duration)
{
    return MakeTransform(uint8_t(Kind::Move), t, Vec4(to, 0), duration);
}

Tween TweenEngine::MoveX(Transform& t, float to, float duration)
{
    // The value sits in the component of its own axis, because Write reads `from` and `to` at that
    // index and ignores the other two.
    return MakeTransform(uint8_t(Kind::MoveX), t, Vec4(to, 0, 0, 0), duration);
}

Tween TweenEngine::MoveY(Transform& t, float to, float duration)
{
    return MakeTransform(uint8_t(Kind::MoveY), t, Vec4(0, to, 0, 0), duration);
}

Tween TweenEngine::MoveZ(Transform& t, float to, float duration)
{
    return MakeTransform(uint8_t(Kind::MoveZ), t, Vec4(0, 0, to, 0), duration);
}

Tween TweenEngine::LocalMove(Transform& t, const Vec3& to, float duration)
{
    return MakeTransform(uint8_t(Kind::LocalMove), t, Vec4(to, 0), duration);
}

Tween TweenEngine::LocalMoveX(Transform& t, float to, float duration)
{
    return MakeTransform(uint8_t(Kind::LocalMoveX), t, Vec4(to, 0, 0, 0), duration);
}

Tween TweenEngine::LocalMoveY(Transform& t, float to, float duration)
{
    return MakeTransform(uint8_t(Kind::LocalMoveY), t, Vec4(0, to, 0, 0), duration);
}

Tween TweenEngine::LocalMoveZ(Transform& t, float to, float duration)
{
    return MakeTransform(uint8_t(Kind::LocalMoveZ), t, Vec4(0, 0, to, 0), duration);
}

Tween TweenEngine::Jump(Transform& t, const Vec3& end, float power, int jumps, float duration)
{
    Tween tw = MakeTransform(uint8_t(Kind::Jump), t, Vec4(end, 0), duration);
    Record& r = Rec(tw._slot);
    r.param = power;
    // A count below 1 would leave the arc without a full jump, so it is raised to 1.
    r.count = std::max(1, jumps);
    return tw;
}

Tween TweenEngine::LocalJump(Transform& t, const Vec3& end, float power, int jumps, float duration)
{
    Tween tw = Jump(t, end, power, jumps, duration);
    // Changing the kind afterwards is enough because the maker has read nothing from the
    // transform: Start and Write choose world or local space by the kind they find. The scale and
    // rotation punches and shakes reuse their position makers in the same way.
    Rec(tw._slot).kind = Kind::LocalJump;
    return tw;
}

Tween TweenEngine::Scale(Transform& t, const Vec3& to, float duration)
{
    return MakeTransform(uint8_t(Kind::Scale), t, Vec4(to, 0), duration);
}

Tween TweenEngine::Rotate(Transform& t, const Vec3& eulerTo, float duration)
{
    return MakeTransform(uint8_t(Kind::Rotate), t, Vec4(eulerTo, 0), duration);
}

Tween TweenEngine::LocalRotate(Transform& t, const Vec3& eulerTo, float duration)
{
    return MakeTransform(uint8_t(Kind::LocalRotate), t, Vec4(eulerTo, 0), duration);
}

Tween TweenEngine::PunchPosition(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity)
{
    Tween tw = MakeTransform(uint8_t(Kind::PunchPosition), t, Vec4(0), duration);
    Record& r = Rec(tw._slot);
    r.amount = punch;
    r.count = Swings(vibrato, duration);
    r.param = std::clamp(elasticity, 0.0f, 1.0f);
    return tw;
}

Tween TweenEngine::PunchScale(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity)
{
    Tween tw = PunchPosition(t, punch, duration, vibrato, elasticity);
    Rec(tw._slot).kind = Kind::PunchScale;
    return tw;
}

Tween TweenEngine::PunchRotation(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity)
{
    Tween tw = PunchPosition(t, punch, duration, vibrato, elasticity);
    Rec(tw._slot).kind = Kind::PunchRotation;
    return tw;
}

Tween TweenEngine::ShakePosition(Transform& t, float duration, const Vec3& strength, int vibrato, float randomness,
                                 bool fadeOut)
{
    Tween tw = MakeTransform(uint8_t(Kind::ShakePosition), t, Vec4(0), duration);
    Record& r = Rec(tw._slot);
    r.amount = strength;
    r.count = Swings(vibrato, duration);
    // At 0 each swing exactly reverses the last; larger values widen the random turn to either
    // side.
    r.param = std::clamp(randomness, 0.0f, 180.0f);
    r.fadeOut = fadeOut;
    // The seed is drawn once and kept in the record, so sampling the shake takes nothing more from
    // the shared generator.
    r.seed = _random.NextSeed();
    return tw;
}

Tween TweenEngine::ShakeScale(Transform& t, float duration, const Vec3& strength, int vibrato, float randomness,
                              bool fadeOut)
{
    Tween tw = ShakePosition(t, duration, strength, vibrato, randomness, fadeOut);
    Rec(tw._slot).kind = Kind::ShakeScale;
    return tw;
}

Tween TweenEngine::ShakeRotation(Transform& t, float duration, const Vec3& strength, int vibrato, float randomness,
                                 bool fadeOut)
{
    Tween tw = ShakePosition(t, duration, strength, vibrato, randomness, fadeOut);
    Rec(tw._slot).kind = Kind::ShakeRotation;
    return tw;
}

Tween TweenEngine::To(TweenTarget target, TweenGetter get, TweenSetter set, const Vec4& to, float duration)
{
    Tween tw = Make(uint8_t(Kind::Custom), target, duration);
    Record& r = Rec(tw._slot);
    r.get = std::move(get);
    r.set = std::move(set);
    r.to = to;
    return tw;
}

Tween TweenEngine::Float(float from, float to, float duration, InplaceFunction<void(float), 32> set, TweenTarget target)
{
    Tween tw = Make(uint8_t(Kind::Float), target, duration);
    Record& r = Rec(tw._slot);
    r.setFloat = std::move(set);
    // The start is known already, so Start reads nothing for this kind and only adds `from` to
    // `to` when the tween is relative.
    r.from.x = from;
    r.to.x = to;
    return tw;
}

Tween TweenEngine::Delay(float duration, TweenTarget target) { return Make(uint8_t(Kind::Delay), target, duration); }

// Start values and writes

void TweenEngine::Start(Record& r)
{
    r.started = true;
    // Null for the plain kinds, whose cases below never touch it. Transform kinds use it
    // unchecked, so their target must be alive when this is called.
    Transform* t = IsTransformKind(r.kind) ? TransformOf(r.target) : nullptr;
    // Multiplying by ones or zeros adds the start only for relative tweens: from 3 with `to` 2
    // ends at 5. `to` is changed in place, so a second call would add the offset again.
    const Vec4 rel = r.relative ? Vec4(1) : Vec4(0);
    switch (r.kind)
    {
    case Kind::Move:
    case Kind::MoveX:
    case Kind::MoveY:
    case Kind::MoveZ:
    case Kind::Jump:
        r.from = Vec4(t->Position(), 0);
        r.to += r.from * rel;
        break;
    case Kind::LocalMove:
    case Kind::LocalMoveX:
    case Kind::LocalMoveY:
    case Kind::LocalMoveZ:
    case Kind::LocalJump:
        r.from = Vec4(t->LocalPosition(), 0);
        r.to += r.from * rel;
        break;
    case Kind::Scale:
        r.from = Vec4(t->LocalScale(), 0);
        r.to += r.from * rel;
        break;
    case Kind::Rotate:
    case Kind::LocalRotate:
    {
        const Vec3 from = r.kind == Kind::Rotate ? t->EulerAngles() : t->LocalEulerAngles();
        r.from = Vec4(from, 0);
        if (r.relative)
        {
            r.to = Vec4(from + r.To3(), 0);
        }
        else
        {
            const Vec3 to = r.To3();
            // `to` is rewritten as a value near `from`, so plain blending takes the short way:
            // from 350 to 10 becomes 350 to 370. The relative branch skips this, which lets 350
            // plus 360 run to 710 as a full turn.
            r.to = Vec4(from.x + ShortestDelta(from.x, to.x), from.y + ShortestDelta(from.y, to.y),
                        from.z + ShortestDelta(from.z, to.z), 0);
        }
        break;
    }
    case Kind::PunchPosition:
    case Kind::ShakePosition:
        r.from = Vec4(t->LocalPosition(), 0);
        break;
    case Kind::PunchScale:
    case Kind::ShakeScale:
        r.from = Vec4(t->LocalScale(), 0);
        break;
    case Kind::PunchRotation:
    case Kind::ShakeRotation:
    {
        const Quat q = t->LocalRotation();
        r.from = Vec4(t->LocalEulerAngles(), 0);
        // `to` is free because these kinds have no end value, so it keeps the start quaternion as
        // read. The Euler angles in `from` are what the offsets are added to.
        r.to = Vec4(q.x, q.y, q.z, q.w);
        break;
    }
    case Kind::Custom:
        if (r.get)
        {
            r.from = r.get();
        }
        r.to += r.from * rel;
        break;
    case Kind::Float:
        r.to += r.from * rel;
        break;
    case Kind::Delay:
        break;
    }
}

void TweenEngine::Write(Record& r, float t)
{
    const float u = Eased(r.ease, t);
    if (r.kind == Kind::Float)
    {
        if (r.setFloat)
        {
            r.setFloat(Mix(r.from.x, r.to.x, u));
        }
        return;
    }
    if (r.kind == Kind::Custom)
    {
        if (r.set)
        {
            r.set(Mix(r.from, r.to, u));
        }
        return;
    }
    if (r.kind == Kind::Delay)
    {
        return;
    }
    // The plain kinds have returned by now, as they may have no target at all. The result is
    // dereferenced unchecked, so the caller must have made sure that the target is alive.
    Transform& tr = *TransformOf(r.target);
    switch (r.kind)
    {
    case Kind::Move:
        tr.SetPosition(Mix(r.From3(), r.To3(), u));
        break;
    case Kind::MoveX:
    case Kind::MoveY:
    case Kind::MoveZ:
    {
        // One axis only: the others stay wherever other tweens or code put them.
        const int axis = int(r.kind) - int(Kind::MoveX);
        Vec3 p = tr.Position();
        p[axis] = Mix(r.from[axis], r.to[axis], u);
        tr.SetPosition(p);
        break;
    }
    case Kind::LocalMove:
        tr.SetLocalPosition(Mix(r.From3(), r.To3(), u));
        break;
    case Kind::LocalMoveX:
    case Kind::LocalMoveY:
    case Kind::LocalMoveZ:
    {
        // This needs the X, Y and Z kinds to stay consecutive and in that order in the enum:
        // LocalMoveY minus LocalMoveX is 1, the index of y. The world-space case above depends on
        // the same order.
        const int axis = int(r.kind) - int(Kind::LocalMoveX);
        Vec3 p = tr.LocalPosition();
        p[axis] = Mix(r.from[axis], r.to[axis], u);
        tr.SetLocalPosition(p);
        break;
    }
    case Kind::Jump:
    case Kind::LocalJump:
    {
        Vec3 p = Mix(r.From3(), r.To3(), u);
        // The arc is added on top of the blended path and follows the eased fraction, not the
        // linear one. With a power of 2 and one jump, u = 0.25 adds 1.5 to the height.
        p.y += r.param * JumpHeight(u, r.count);
        if (r.kind == Kind::Jump)
        {
            tr.SetPosition(p);
        }
        else
        {
            tr.SetLocalPosition(p);
        }
        break;
    }
    case Kind::Scale:
        tr.SetLocalScale(Mix(r.From3(), r.To3(), u));
        break;
    case Kind::Rotate:
        tr.SetRotation(EulerDegrees(Mix(r.From3(), r.To3(), u)));
        break;
    case Kind::LocalRotate:
        tr.SetLocalRotation(EulerDegrees(Mix(r.From3(), r.To3(), u)));
        break;
    case Kind::PunchPosition:
        tr.SetLocalPosition(r.From3() + r.PunchOffset(u));
        break;
    case Kind::PunchScale:
        tr.SetLocalScale(r.From3() + r.PunchOffset(u));
        break;
    case Kind::ShakePosition:
        tr.SetLocalPosition(r.From3() + r.ShakeOffset(u));
        break;
    case Kind::ShakeScale:
        tr.SetLocalScale(r.From3() + r.ShakeOffset(u));
        break;
    case Kind::PunchRotation:
    case Kind::ShakeRotation:
    {
        // Both functions return an exact zero at and beyond the ends of the path, which is what
        // lets the comparison below be exact.
        const Vec3 offset = r.kind == Kind::PunchRotation ? r.PunchOffset(u) : r.ShakeOffset(u);
        // At rest the start rotation goes back as it was read, not through a round trip of Euler angles.
        tr.SetLocalRotation(offset == Vec3(0) ? r.StartRotation() : EulerDegrees(r.From3() + offset));
        break;
    }
    default:
        break;
    }
}

} // namespace platform
