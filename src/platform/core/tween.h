#pragma once

#include "platform/core/function.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace platform
{

class Random;
class Transform;

/// The standard named eases. Every tween names one; OutQuad is the default.
enum class Ease
{
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
};

/// The eased fraction for a linear fraction t in [0, 1] (back eases overshoot outside [0, 1]).
float EaseValue(Ease ease, float t);

enum class LoopType
{
    /// Each loop starts again from the start value.
    Restart,
    /// Odd loops play backwards.
    Yoyo,
};

/// A tween id: an integer or a text (texts are hashed; the two kinds never match each other).
class TweenId
{
public:
    TweenId() = default;
    TweenId(int id);
    TweenId(std::string_view id);
    TweenId(const char* id) : TweenId(std::string_view(id)) {}
    bool IsNone() const { return _kind == 0; }
    friend bool operator==(const TweenId&, const TweenId&) = default;

private:
    uint64_t _value = 0;
    uint32_t _kind = 0;
};

/// What a tween acts on: the object (transform tweens) or component (UI tweens) whose handle it names. A tween
/// whose target is freed stops silently, without completing. Null for plain values and delays.
struct TweenTarget
{
    uint32_t index = 0;
    uint32_t generation = 0;

    TweenTarget() = default;
    template <class T> TweenTarget(Handle<T> h) : index(h.Index()), generation(h.Generation()) {}
    bool IsNull() const { return index == 0; }
    bool Alive() const { return index == 0 || HandleTable::Resolve(index, generation) != nullptr; }
    friend bool operator==(const TweenTarget&, const TweenTarget&) = default;
};

using TweenGetter = InplaceFunction<Vec4(), 32>;
using TweenSetter = InplaceFunction<void(const Vec4&), 32>;

class TweenEngine;

/// A live tween, as returned by the engine's makers: set its options in a chain right after making it.
/// Generation-checked, so a handle to a finished tween does nothing.
class Tween
{
public:
    Tween() = default;

    /// The ease of each loop (default OutQuad). Options set on a finished tween do nothing.
    Tween& SetEase(Ease ease);
    /// Seconds of game time before it starts; the start value is read when the delay ends. Before it starts only.
    Tween& SetDelay(float seconds);
    /// Plays `count` times in all (-1: for ever).
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    /// The id that Kill, Complete and IsTweening find it by; several tweens may share one.
    Tween& SetId(TweenId id);
    /// The end value is an offset from the start value (a relative 360° spin turns a full turn). Before it starts.
    Tween& SetRelative(bool relative = true);
    /// Runs once, after the last loop or when completed; never when killed or when its target is freed.
    Tween& OnComplete(Callback fn);
    /// Runs on unscaled time (the game never asks for it).
    Tween& SetIgnoreTimeScale(bool ignore = true);

    /// True until it completes or is killed.
    bool IsActive() const;
    /// Drops the tween; with `complete` it first jumps to the end and runs the completion callback.
    void Kill(bool complete = false);
    /// Jumps to the end value and runs the completion callback (unless `withCallback` is false), then ends.
    void Complete(bool withCallback = true);

private:
    friend class TweenEngine;
    Tween(TweenEngine* engine, uint32_t slot, uint32_t generation) : _engine(engine), _slot(slot), _gen(generation) {}
    TweenEngine* _engine = nullptr;
    uint32_t _slot = 0;
    uint32_t _gen = 0;
};

/// Runs every tween on the game clock. Records are pooled: making a tween allocates nothing once warm.
/// Callbacks run inside Advance, Kill and Complete; they may make, kill or complete tweens.
class TweenEngine
{
public:
    /// Shakes draw their seeds from `random`, which must outlive the engine.
    explicit TweenEngine(Random& random);
    ~TweenEngine();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    // Transform tweens; the target is the transform's object. Durations are seconds of game time.

    /// Moves the world position to `to`.
    Tween Move(Transform& t, const Vec3& to, float duration);
    /// Moves one axis of the world position, leaving the others to whatever else moves them.
    Tween MoveX(Transform& t, float to, float duration);
    Tween MoveY(Transform& t, float to, float duration);
    Tween MoveZ(Transform& t, float to, float duration);
    /// Moves the position in the parent's space.
    Tween LocalMove(Transform& t, const Vec3& to, float duration);
    /// Moves one axis of the position in the parent's space.
    Tween LocalMoveX(Transform& t, float to, float duration);
    Tween LocalMoveY(Transform& t, float to, float duration);
    Tween LocalMoveZ(Transform& t, float to, float duration);
    /// From the current world position to `end` with the ease; on top, the height rises by `power` and falls back
    /// once per jump (each rise decelerating, each fall accelerating).
    Tween Jump(Transform& t, const Vec3& end, float power, int jumps, float duration);
    /// Jump in the parent's space.
    Tween LocalJump(Transform& t, const Vec3& end, float power, int jumps, float duration);
    /// Tweens the local scale.
    Tween Scale(Transform& t, const Vec3& to, float duration);
    Tween Scale(Transform& t, float to, float duration) { return Scale(t, Vec3(to), duration); }
    /// Turns to Euler angles (degrees), component by component, each the shorter way round; relative, it turns
    /// through the angles given, so a relative 360 is a full turn.
    Tween Rotate(Transform& t, const Vec3& eulerTo, float duration);
    /// Rotate in the parent's space (local Euler angles).
    Tween LocalRotate(Transform& t, const Vec3& eulerTo, float duration);
    /// Swings around the start with decaying amplitude and ends exactly at the start; swings =
    /// max(2, vibrato × duration); elasticity 0..1 sets how far each return swing overshoots. Punches and shakes
    /// act on the local position, local scale and local rotation (offsets in Euler degrees).
    Tween PunchPosition(Transform& t, const Vec3& punch, float duration, int vibrato = 10, float elasticity = 1);
    Tween PunchScale(Transform& t, const Vec3& punch, float duration, int vibrato = 10, float elasticity = 1);
    Tween PunchRotation(Transform& t, const Vec3& punch, float duration, int vibrato = 10, float elasticity = 1);
    /// Random offsets of up to `strength`, `vibrato` swings per second, each swing heading back the way the last
    /// came, turned by up to `randomness` degrees; fading out when asked, ending exactly at the start.
    Tween ShakePosition(Transform& t, float duration, const Vec3& strength, int vibrato = 10, float randomness = 90,
                        bool fadeOut = true);
    Tween ShakeScale(Transform& t, float duration, const Vec3& strength, int vibrato = 10, float randomness = 90,
                     bool fadeOut = true);
    Tween ShakeRotation(Transform& t, float duration, const Vec3& strength, int vibrato = 10, float randomness = 90,
                        bool fadeOut = true);

    /// Any property of up to four floats (colours, alphas, fill amounts, anchored positions, plain values):
    /// reads the start with `get` when the delay ends and writes each step with `set`. `target` makes kill by
    /// target and liveness work.
    Tween To(TweenTarget target, TweenGetter get, TweenSetter set, const Vec4& to, float duration);
    /// A plain float from `from` to `to`, handed to `set` each step.
    Tween Float(float from, float to, float duration, InplaceFunction<void(float), 32> set, TweenTarget target = {});
    /// Nothing but time: the completion callback runs after `duration`.
    Tween Delay(float duration, TweenTarget target = {});

    /// Kills every tween with that id (or on that target); with `complete` each first completes. Returns how many
    /// were killed or completed (one whose target is gone is dropped silently and not counted as completed).
    int Kill(TweenId id, bool complete = false);
    /// Kill for every tween on `target` (a null target matches nothing).
    int KillTarget(TweenTarget target, bool complete = false);
    /// Completes every tween with that id, running callbacks unless told not to; tweens those callbacks make are
    /// left running. Returns how many completed.
    int Complete(TweenId id, bool withCallbacks = true);
    /// Complete for every tween on `target` (a null target matches nothing).
    int CompleteTarget(TweenTarget target, bool withCallbacks = true);
    /// True while a tween with that id is alive.
    bool IsTweening(TweenId id) const;
    /// Tweens alive now, delayed ones included.
    int ActiveCount() const;
    /// Drops every tween without completing (world teardown).
    void Clear();

    /// The frame's clock has ticked (the world calls it before any hook of the frame runs): tweens made from now
    /// until the next Advance are passed by that advance, so that each lasts its full time from the moment it was
    /// made, whichever hook made it.
    void OpenFrame() { _frameOpen = true; }
    /// Advances every tween by one frame; called by the world after the per-frame hooks. Tweens made during it,
    /// or since OpenFrame, start on the next. A zero delta freezes everything that runs on it, zero-length tweens
    /// included.
    void Advance(float scaledDelta, float unscaledDelta);

private:
    friend class Tween;
    struct Record;
    struct Entry
    {
        uint32_t slot;
        uint32_t gen;
    };
    // Runs user code (getters, setters, callbacks) with record releases held back until the outermost returns.
    class Guard;

    Record& Rec(uint32_t slot) const;
    Record* Find(uint32_t slot, uint32_t gen) const;
    Tween Make(uint8_t kind, TweenTarget target, float duration);
    Tween MakeTransform(uint8_t kind, Transform& t, const Vec4& to, float duration);
    void Grow();
    void PushLive(Entry e);
    void CompactLive();
    void Drop(uint32_t slot);
    void Release(uint32_t slot);
    void ReleaseDoomed();
    bool CompleteSlot(uint32_t slot, bool withCallback);
    void Start(Record& r);
    bool Begin(Record& r, float& dt);
    void Step(uint32_t slot, Record& r, float dt);
    void Write(Record& r, float t);
    template <class Match> int ForEachMatch(Match match, bool complete, bool withCallbacks);

    // Records live in fixed chunks so that their addresses never move: a setter or callback running from inside a
    // record may make tweens that grow the pool.
    std::vector<std::unique_ptr<Record[]>> _chunks;
    std::vector<uint32_t> _free;
    std::vector<Entry> _live;
    std::vector<Entry> _added;
    std::vector<uint32_t> _doomed;
    uint32_t _capacity = 0;
    int _activeCount = 0;
    // Tweens dropped since the live list was last closed up.
    uint32_t _dropped = 0;
    int _depth = 0;
    Random& _random;
    bool _advancing = false;
    bool _frameOpen = false;
};

} // namespace platform
