#pragma once

// The tween engine's record and the pieces its two sources share; nothing outside tween*.cpp includes this.

#include "platform/core/clock.h"
#include "platform/core/tween.h"

#include <limits>

namespace platform
{

namespace tween_detail
{

enum class Kind : uint8_t
{
    Move,
    MoveX,
    MoveY,
    MoveZ,
    LocalMove,
    LocalMoveX,
    LocalMoveY,
    LocalMoveZ,
    Jump,
    LocalJump,
    Scale,
    Rotate,
    LocalRotate,
    PunchPosition,
    PunchScale,
    PunchRotation,
    ShakePosition,
    ShakeScale,
    ShakeRotation,
    Custom,
    Float,
    Delay,
};

enum class State : uint8_t
{
    Free,
    Active,
    // Killed or completed, but its storage may still be running user code: released once the outermost call ends.
    Dead,
};

constexpr uint32_t kChunkShift = 8;
constexpr uint32_t kChunkSize = 1u << kChunkShift;

inline bool IsTransformKind(Kind k) { return k < Kind::Custom; }

inline float Mix(float a, float b, float u)
{
    // Exact at the ends, so a finished tween lands on its end value to the bit.
    if (u == 1.0f)
    {
        return b;
    }
    if (u == 0.0f)
    {
        return a;
    }
    return a + (b - a) * u;
}

/// The eased fraction, exactly 0 and 1 at the ends whatever the ease's arithmetic gives there.
inline float Eased(Ease ease, float t) { return t >= 1.0f ? 1.0f : t <= 0.0f ? 0.0f : EaseValue(ease, t); }

} // namespace tween_detail

struct alignas(64) TweenEngine::Record
{
    // The first cache line holds everything a running step reads, the second the start value and the float
    // setter: a frame of 10,000 value tweens touches two lines per record. Keep new fields below them.
    uint32_t gen = 1;
    tween_detail::State state = tween_detail::State::Free;
    tween_detail::Kind kind = tween_detail::Kind::Delay;
    bool started = false;
    bool ignoreTimeScale = false;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    double elapsed = 0;
    // A multiply per frame instead of a divide.
    double invDuration = 0;
    // Elapsed time at which the last loop ends (with the slack): -1 for a zero-length tween, infinity for ever.
    double endTime = 0;
    TweenTarget target;
    // End value; punches and shakes keep their start rotation here instead.
    Vec4 to{0};

    Vec4 from{0};
    InplaceFunction<void(float), 32> setFloat;

    int loops = 1;
    float duration = 0;
    float delayLeft = 0;
    // Made after the frame's clock ticked: the advance of that frame passes it by (see TweenEngine::OpenFrame).
    bool held = false;
    bool relative = false;
    bool completing = false;
    TweenSetter set;
    TweenGetter get;
    Callback onComplete;
    TweenId id;

    // Punch vector or shake strength.
    Vec3 amount{0};
    // Jump power, punch elasticity or shake randomness.
    float param = 0;
    // Jumps, or punch and shake swings.
    int count = 1;
    bool fadeOut = false;
    // Shakes compute their swings on demand from a seed; the last direction reached is cached so that a frame
    // costs one step of the chain, and a loop restart replays it.
    uint64_t seed = 0;
    uint64_t shakeState = 0;
    int shakeIndex = 0;
    Vec3 shakeDir{0};

    void UpdateEndTime()
    {
        endTime = duration <= 0 ? -1.0
                  : loops > 0   ? static_cast<double>(duration) * loops - kTimeSlack
                                : std::numeric_limits<double>::infinity();
    }

    Vec3 From3() const { return Vec3(from); }
    Vec3 To3() const { return Vec3(to); }
    Quat StartRotation() const { return Quat(to.w, to.x, to.y, to.z); }

    // The linear loop fraction the tween shows once every loop has played.
    float FinalFraction() const { return (loopType == LoopType::Yoyo && loops > 0 && ((loops - 1) & 1)) ? 0.0f : 1.0f; }

    /// Offset of a punch at path fraction u.
    Vec3 PunchOffset(float u) const;
    Vec3 PunchPoint(int k) const;
    /// Offset of a shake at path fraction u; caches the swing it reached.
    Vec3 ShakeOffset(float u);
    float ShakeAmplitude(int k) const;
    Vec3 ShakeDirection(int k, const Vec3& mask);
};

class TweenEngine::Guard
{
public:
    explicit Guard(TweenEngine& e) : _e(e) { ++_e._depth; }
    ~Guard()
    {
        if (--_e._depth == 0)
        {
            _e.ReleaseDoomed();
        }
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    TweenEngine& _e;
};

} // namespace platform
