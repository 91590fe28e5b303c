#include "platform/core/tween.h"

#include "platform/core/hash.h"
#include "platform/core/internal/tween_record.h"
#include "platform/core/object.h"

#include <algorithm>
#include <cmath>

namespace platform
{

using namespace tween_detail;

TweenId::TweenId(int id) : _value(static_cast<uint32_t>(id)), _kind(1) {}

TweenId::TweenId(std::string_view id) : _value(HashText(id)), _kind(2) {}

// Tween handle

Tween& Tween::SetEase(Ease ease)
{
    if (auto* r = _engine ? _engine->Find(_slot, _gen) : nullptr)
    {
        r->ease = ease;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds)
{
    auto* r = _engine ? _engine->Find(_slot, _gen) : nullptr;
    if (r && !r->started)
    {
        r->delayLeft = seconds > 0 ? seconds : 0;
    }
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type)
{
    if (auto* r = _engine ? _engine->Find(_slot, _gen) : nullptr)
    {
        r->loops = count < 0 ? -1 : std::max(1, count);
        r->loopType = type;
        r->UpdateEndTime();
    }
    return *this;
}

Tween& Tween::SetId(TweenId id)
{
    if (auto* r = _engine ? _engine->Find(_slot, _gen) : nullptr)
    {
        r->id = id;
    }
    return *this;
}

Tween& Tween::SetRelative(bool relative)
{
    auto* r = _engine ? _engine->Find(_slot, _gen) : nullptr;
    if (r && !r->started)
    {
        r->relative = relative;
    }
    return *this;
}

Tween& Tween::OnComplete(Callback fn)
{
    if (auto* r = _engine ? _engine->Find(_slot, _gen) : nullptr)
    {
        r->onComplete = std::move(fn);
    }
    return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignore)
{
    if (auto* r = _engine ? _engine->Find(_slot, _gen) : nullptr)
    {
        r->ignoreTimeScale = ignore;
    }
    return *this;
}

bool Tween::IsActive() const { return _engine && _engine->Find(_slot, _gen) != nullptr; }

void Tween::Kill(bool complete)
{
    if (!_engine || !_engine->Find(_slot, _gen))
    {
        return;
    }
    if (complete)
    {
        _engine->CompleteSlot(_slot, true);
    }
    else
    {
        _engine->Drop(_slot);
    }
}

void Tween::Complete(bool withCallback)
{
    if (_engine && _engine->Find(_slot, _gen))
    {
        _engine->CompleteSlot(_slot, withCallback);
    }
}

// Engine: storage

TweenEngine::TweenEngine(Random& random) : _random(random) {}

TweenEngine::~TweenEngine()
{
    // Callbacks never run at teardown; the chunks destroy whatever they captured.
    _depth = 1;
}

TweenEngine::Record& TweenEngine::Rec(uint32_t slot) const
{
    return _chunks[slot >> kChunkShift][slot & (kChunkSize - 1)];
}

TweenEngine::Record* TweenEngine::Find(uint32_t slot, uint32_t gen) const
{
    if (slot >= _capacity)
    {
        return nullptr;
    }
    Record& r = Rec(slot);
    return r.gen == gen && r.state == State::Active ? &r : nullptr;
}

void TweenEngine::Grow()
{
    _chunks.push_back(std::make_unique<Record[]>(kChunkSize));
    const uint32_t base = _capacity;
    _capacity += kChunkSize;
    // Everything that holds slots is sized for the whole pool here, so that steady play never grows a vector.
    _free.reserve(_capacity);
    _doomed.reserve(_capacity);
    _live.reserve(_capacity);
    _added.reserve(_capacity);
    for (uint32_t i = kChunkSize; i-- > 0;)
    {
        _free.push_back(base + i);
    }
}

void TweenEngine::PushLive(Entry e)
{
    if (_advancing)
    {
        _added.push_back(e);
        return;
    }
    // Entries of tweens killed since the last frame linger until a compaction; do one before the list would grow,
    // unless a kill or complete by id is walking the list by index right now.
    if (_live.size() == _live.capacity() && _depth == 0)
    {
        CompactLive();
    }
    _live.push_back(e);
}

void TweenEngine::CompactLive()
{
    _dropped = 0;
    size_t out = 0;
    for (const Entry& e : _live)
    {
        if (Find(e.slot, e.gen))
        {
            _live[out++] = e;
        }
    }
    _live.resize(out);
}

Tween TweenEngine::Make(uint8_t kind, TweenTarget target, float duration)
{
    if (_free.empty())
    {
        Grow();
    }
    const uint32_t slot = _free.back();
    _free.pop_back();
    Record& r = Rec(slot);
    const uint32_t gen = r.gen;
    // Every field back to its default; the functions were reset on release.
    r.state = State::Active;
    r.kind = static_cast<Kind>(kind);
    r.ease = Ease::OutQuad;
    r.loopType = LoopType::Restart;
    r.started = false;
    r.relative = false;
    r.ignoreTimeScale = false;
    r.completing = false;
    r.loops = 1;
    r.duration = duration > 0 ? duration : 0;
    r.invDuration = duration > 0 ? 1.0 / static_cast<double>(duration) : 0;
    r.UpdateEndTime();
    r.delayLeft = 0;
    r.held = _frameOpen;
    r.elapsed = 0;
    r.target = target;
    r.from = Vec4(0);
    r.to = Vec4(0);
    r.id = TweenId();
    r.amount = Vec3(0);
    r.param = 0;
    r.count = 1;
    r.fadeOut = false;
    r.seed = 0;
    r.shakeIndex = 0;
    ++_activeCount;
    PushLive({slot, gen});
    return Tween(this, slot, gen);
}

Tween TweenEngine::MakeTransform(uint8_t kind, Transform& t, const Vec4& to, float duration)
{
    Tween tw = Make(kind, TweenTarget(t.Object().Ref()), duration);
    Rec(tw._slot).to = to;
    return tw;
}

void TweenEngine::Drop(uint32_t slot)
{
    Record& r = Rec(slot);
    if (r.state != State::Active)
    {
        return;
    }
    r.state = State::Dead;
    --_activeCount;
    ++_dropped;
    if (_depth == 0)
    {
        Release(slot);
    }
    else
    {
        _doomed.push_back(slot);
    }
}

void TweenEngine::Release(uint32_t slot)
{
    Record& r = Rec(slot);
    r.get.Reset();
    r.set.Reset();
    r.setFloat.Reset();
    r.onComplete.Reset();
    r.state = State::Free;
    if (++r.gen == 0)
    {
        r.gen = 1;
    }
    _free.push_back(slot);
}

void TweenEngine::ReleaseDoomed()
{
    // Releasing destroys captured state, which is user code too: hold further releases until this batch is done.
    ++_depth;
    for (size_t i = 0; i < _doomed.size(); ++i)
    {
        Release(_doomed[i]);
    }
    _doomed.clear();
    --_depth;
}

// Engine: running

bool TweenEngine::Begin(Record& r, float& dt)
{
    // Passed by once even on a frozen frame: that frame spent no time it could have owed the tween.
    if (r.held)
    {
        r.held = false;
        return false;
    }
    // Time scale 0 freezes delays and zero-length tweens.
    if (!(dt > 0))
    {
        return false;
    }
    if (r.delayLeft > 0)
    {
        r.delayLeft -= dt;
        if (r.delayLeft > kTimeSlack)
        {
            return false;
        }
        // The rest of the frame past the delay counts toward the tween.
        dt = std::max(0.0f, -r.delayLeft);
        r.delayLeft = 0;
    }
    Start(r);
    return r.state == State::Active;
}

// Inline in the walk: everything but the first step and the last is this path.
[[gnu::always_inline]] inline void TweenEngine::Step(uint32_t slot, Record& r, float dt)
{
    if (!r.target.Alive())
    {
        Drop(slot);
        return;
    }
    if (!r.started)
    {
        if (!Begin(r, dt))
        {
            return;
        }
    }
    else if (!(dt > 0))
    {
        // Time scale 0 freezes running tweens.
        return;
    }
    r.elapsed += dt;
    if (r.elapsed >= r.endTime)
    {
        CompleteSlot(slot, true);
        return;
    }
    const double loopPos = r.elapsed * r.invDuration;
    const double loopIndex = std::floor(loopPos);
    float t = static_cast<float>(loopPos - loopIndex);
    if (r.loopType == LoopType::Yoyo && (static_cast<int64_t>(loopIndex) & 1))
    {
        t = 1.0f - t;
    }
    if (r.kind == Kind::Float)
    {
        // Value tweens are the bulk of a busy frame: skip the general writer.
        if (r.setFloat)
        {
            r.setFloat(Mix(r.from.x, r.to.x, Eased(r.ease, t)));
        }
        return;
    }
    Write(r, t);
}

bool TweenEngine::CompleteSlot(uint32_t slot, bool withCallback)
{
    Record& r = Rec(slot);
    // A setter that completes its own tween would otherwise recurse through the final write.
    if (r.state != State::Active || r.completing)
    {
        return false;
    }
    Guard guard(*this);
    if (!r.target.Alive())
    {
        Drop(slot);
        return false;
    }
    r.completing = true;
    if (!r.started)
    {
        Start(r);
    }
    if (r.state == State::Active)
    {
        Write(r, r.FinalFraction());
    }
    if (r.state != State::Active)
    {
        // Killed by its own getter or setter: dropped without its callback.
        return false;
    }
    // Dead before the callback runs, so a Kill or Complete of the same id from inside it finds nothing to repeat;
    // the callback itself runs from the stack, since the record may be reused as soon as the guard lets go.
    Callback fn = std::move(r.onComplete);
    Drop(slot);
    if (withCallback && fn)
    {
        fn();
    }
    return true;
}

void TweenEngine::Advance(float scaledDelta, float unscaledDelta)
{
    // A callback stepping the engine again would walk (and compact) a list it is being called from.
    if (_advancing || _depth > 0)
    {
        return;
    }
    _advancing = true;
    // Tweens made from here on wait in _added instead, which has the same effect.
    _frameOpen = false;
    {
        Guard guard(*this);
        // Tweens made during the walk wait in _added: they start next frame.
        const size_t n = _live.size();
        for (size_t i = 0; i < n; ++i)
        {
            const Entry e = _live[i];
            Record& r = Rec(e.slot);
            if (r.gen == e.gen && r.state == State::Active)
            {
                Step(e.slot, r, r.ignoreTimeScale ? unscaledDelta : scaledDelta);
            }
        }
        // Nothing to close up on a quiet frame; a pass over 10,000 entries is a tenth of the frame's cost.
        if (_dropped > 0)
        {
            CompactLive();
        }
        for (const Entry& e : _added)
        {
            if (Find(e.slot, e.gen))
            {
                _live.push_back(e);
            }
        }
        _added.clear();
        _advancing = false;
    }
}

// Engine: kill and complete

template <class Match> int TweenEngine::ForEachMatch(Match match, bool complete, bool withCallbacks)
{
    Guard guard(*this);
    int count = 0;
    // Only the tweens alive when the call began: callbacks may make new ones with the same id (a wait restarting
    // itself), and those must survive. Indices, not iterators: callbacks may grow the lists.
    const size_t liveCount = _live.size();
    const size_t addedCount = _added.size();
    for (size_t pass = 0; pass < 2; ++pass)
    {
        const size_t n = pass == 0 ? liveCount : addedCount;
        for (size_t i = 0; i < n; ++i)
        {
            const Entry e = pass == 0 ? _live[i] : _added[i];
            Record* r = Find(e.slot, e.gen);
            if (!r || !match(*r))
            {
                continue;
            }
            if (!complete)
            {
                Drop(e.slot);
                ++count;
            }
            else if (CompleteSlot(e.slot, withCallbacks))
            {
                ++count;
            }
        }
    }
    return count;
}

int TweenEngine::Kill(TweenId id, bool complete)
{
    if (id.IsNone())
    {
        return 0;
    }
    return ForEachMatch([&](const Record& r) { return r.id == id; }, complete, true);
}

int TweenEngine::KillTarget(TweenTarget target, bool complete)
{
    if (target.IsNull())
    {
        return 0;
    }
    return ForEachMatch([&](const Record& r) { return r.target == target; }, complete, true);
}

int TweenEngine::Complete(TweenId id, bool withCallbacks)
{
    if (id.IsNone())
    {
        return 0;
    }
    return ForEachMatch([&](const Record& r) { return r.id == id; }, true, withCallbacks);
}

int TweenEngine::CompleteTarget(TweenTarget target, bool withCallbacks)
{
    if (target.IsNull())
    {
        return 0;
    }
    return ForEachMatch([&](const Record& r) { return r.target == target; }, true, withCallbacks);
}

bool TweenEngine::IsTweening(TweenId id) const
{
    if (id.IsNone())
    {
        return false;
    }
    for (const auto* list : {&_live, &_added})
    {
        for (const Entry& e : *list)
        {
            const Record* r = Find(e.slot, e.gen);
            if (r && r->id == id)
            {
                return true;
            }
        }
    }
    return false;
}

int TweenEngine::ActiveCount() const { return _activeCount; }

void TweenEngine::Clear()
{
    {
        Guard guard(*this);
        for (uint32_t slot = 0; slot < _capacity; ++slot)
        {
            Drop(slot);
        }
    }
    if (_depth == 0 && !_advancing)
    {
        _live.clear();
        _added.clear();
        _dropped = 0;
    }
}

} // namespace platform
