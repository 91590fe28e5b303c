/*
 * Turns haptic calls into short lists of timed motor segments and steps through them once per
 * frame. PlayPreset and PlayConstant refill _pattern and call Start, which begins the first
 * segment. OnLateFrame then counts _left down and advances _step until it passes the last segment,
 * the state IsPlaying tests for. This timing runs with or without a device; without one, Note also
 * keeps a record of the call.
 */
#include "platform/audio/haptics.h"

#include "platform/audio/internal/history.h"
#include "platform/core/trace.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace platform
{

namespace
{
// NaN passes through std::clamp unchanged because its comparisons fail, so it is turned into 0
// first.
float Unit(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
} // namespace

std::string_view HapticPresetName(HapticPreset preset)
{
    switch (preset)
    {
    case HapticPreset::Selection:
        return "selection";
    case HapticPreset::Success:
        return "success";
    case HapticPreset::Failure:
        return "failure";
    case HapticPreset::MediumImpact:
        return "medium_impact";
    }
    return "selection";
}

std::unique_ptr<Haptics> Haptics::Create(World& world, bool tryDevice)
{
    auto haptics = std::make_unique<Haptics>(world);
    if (tryDevice)
    {
        std::string error;
        haptics->_device = OpenSdlHapticDevice(error);
        if (!haptics->_device)
        {
            world.GetTrace().Log(fmt::format("Haptics: no rumble device ({}); haptic calls are recorded.", error));
        }
    }
    return haptics;
}

Haptics& Haptics::Of(World& world)
{
    if (Haptics* h = world.GetService<Haptics>())
    {
        return *h;
    }
    // Passing false means that a lookup never opens hardware; a rumble device comes from Create
    // with tryDevice, or from SetDevice.
    return world.AddService(Create(world, false));
}

Haptics::Haptics(World& world) : _world(world)
{
    // Patterns are at most a handful of segments: reserving once keeps playing them allocation-free.
    _pattern.reserve(8);
    _records.reserve(kRecordLimit);
}

Haptics::~Haptics()
{
    if (_device && IsPlaying())
    {
        _device->Halt();
    }
}

// A running pattern keeps its place, so the new device is first driven at the next segment or the
// closing halt.
void Haptics::SetDevice(std::unique_ptr<HapticDevice> device) { _device = std::move(device); }

void Haptics::PlayPreset(HapticPreset preset)
{
    if (!_enabled)
    {
        return;
    }
    _world.GetTrace().HapticPreset(HapticPresetName(preset));
    Note({HapticRecord::Kind::Preset, preset, 0, 0, 0, 0});
    // Motor strengths (low, high) and lengths chosen to feel like the phone presets: a tick, a rising double,
    // a triple knock, a single firm bump.
    _pattern.clear();
    switch (preset)
    {
    case HapticPreset::Selection:
        _pattern.push_back({0.0f, 0.35f, 0.02f});
        break;
    case HapticPreset::Success:
        _pattern.push_back({0.2f, 0.5f, 0.06f});
        // A segment with both strengths at zero is a pause: the motors halt while its time still
        // counts down.
        _pattern.push_back({0, 0, 0.08f});
        _pattern.push_back({0.4f, 0.9f, 0.08f});
        break;
    case HapticPreset::Failure:
        _pattern.push_back({0.5f, 0.6f, 0.08f});
        _pattern.push_back({0, 0, 0.06f});
        _pattern.push_back({0.5f, 0.6f, 0.08f});
        _pattern.push_back({0, 0, 0.06f});
        _pattern.push_back({0.8f, 0.8f, 0.12f});
        break;
    case HapticPreset::MediumImpact:
        _pattern.push_back({0.6f, 0.5f, 0.05f});
        break;
    }
    Start();
}

void Haptics::PlayConstant(float amplitude, float frequency, float duration)
{
    if (!_enabled)
    {
        return;
    }
    _world.GetTrace().HapticPulse(amplitude, frequency, duration);
    // The arguments are noted as given, before clamping: an amplitude of 1.5 is recorded as 1.5
    // but plays as 1.
    Note({HapticRecord::Kind::Pulse, HapticPreset::Selection, amplitude, frequency, duration, 0});
    // Sharpness shares the strength between the deep motor and the fine one.
    const float a = Unit(amplitude);
    const float f = Unit(frequency);
    const float d = std::isnan(duration) ? 0.0f : std::clamp(duration, 0.0f, 10.0f);
    _pattern.clear();
    if (d > 0)
    {
        // Amplitude 0.8 with frequency 0.25 gives 0.6 to the low motor and 0.2 to the high one.
        _pattern.push_back({a * (1 - f), a * f, d});
    }
    Start();
}

void Haptics::Stop()
{
    if (!_enabled)
    {
        return;
    }
    Note({HapticRecord::Kind::Stop, HapticPreset::Selection, 0, 0, 0, 0});
    // Must be read before the pattern is cleared, since IsPlaying compares _step with the
    // pattern's size.
    const bool was = IsPlaying();
    _pattern.clear();
    _step = 0;
    if (_device && was)
    {
        _device->Halt();
    }
}

void Haptics::SetEnabled(bool enabled)
{
    // Ends the pattern here without calling Stop, so switching off leaves no Stop record.
    if (!enabled && IsPlaying())
    {
        _pattern.clear();
        _step = 0;
        if (_device)
        {
            _device->Halt();
        }
    }
    _enabled = enabled;
}

void Haptics::Note(HapticRecord record)
{
    if (IsRecording())
    {
        record.time = _world.Clock().time;
        // Room is made before the push: at 256 notes the oldest 128 go, so the reserved capacity
        // is not exceeded.
        KeepRoom(_records, kRecordLimit);
        _records.push_back(record);
    }
}

void Haptics::Start()
{
    _step = 0;
    if (_pattern.empty())
    {
        // A zero-length pulse arrives here with an empty pattern. OnLateFrame ignores empty
        // patterns, so the motors of the replaced one must be halted now.
        if (_device)
        {
            _device->Halt();
        }
        return;
    }
    _left = 0;
    StartSegment();
}

void Haptics::StartSegment()
{
    const Segment& s = _pattern[_step];
    // Added, not assigned, so that a late frame's overshoot shortens the next segment: 0.04 s too
    // late leaves 0.04 s of a 0.08 s pause.
    _left += s.seconds;
    if (!_device)
    {
        return;
    }
    if (s.low <= 0 && s.high <= 0)
    {
        _device->Halt();
    }
    else
    {
        _device->Rumble(s.low, s.high, s.seconds);
    }
}

void Haptics::OnLateFrame(float)
{
    if (!IsPlaying())
    {
        return;
    }
    _left -= _world.Clock().unscaledDeltaTime;
    // One long frame may cross several segments. With Success (0.06, 0.08, 0.08), a first step of
    // 0.15 s takes _left to -0.09, then -0.01, then 0.07 in the third segment.
    while (_left <= 0 && IsPlaying())
    {
        if (++_step < _pattern.size())
        {
            StartSegment();
        }
        else if (_device)
        {
            _device->Halt();
        }
    }
}

} // namespace platform
