#pragma once

#include "platform/core/world.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace platform
{

/// The preset patterns of the haptic library.
enum class HapticPreset
{
    Selection,
    Success,
    Failure,
    MediumImpact
};

/// The name a preset has in the trace: "selection", "success", "failure", "medium_impact".
std::string_view HapticPresetName(HapticPreset preset);

/// What the recording backend noted: one entry per call made while haptics were enabled.
struct HapticRecord
{
    enum class Kind
    {
        Preset,
        Pulse,
        Stop
    } kind = Kind::Preset;
    HapticPreset preset = HapticPreset::Selection;
    float amplitude = 0;
    float frequency = 0;
    float duration = 0;
    /// Game time of the call.
    double time = 0;
};

/// The device a pattern plays on: rumble motors driven by strength (0..1) for a time.
class HapticDevice
{
public:
    virtual ~HapticDevice() = default;
    /// Runs the low- and high-frequency motors at these strengths (0..1) for `seconds`, replacing what runs.
    virtual void Rumble(float low, float high, float seconds) = 0;
    virtual void Halt() = 0;
};

/// Haptic feedback: presets and constant pulses, a stop, and a global switch. Every call made while enabled is
/// traced; nothing is played, traced or recorded while disabled. With a rumble device (SDL game controller rumble
/// or an SDL haptic device) it drives that; without one it records the calls for tests to inspect.
class Haptics final : public Service
{
public:
    /// Opens the first SDL device that can rumble when `tryDevice`; on failure (or when not asked) records.
    static std::unique_ptr<Haptics> Create(World& world, bool tryDevice);
    /// The world's haptics service, adding a recording one when it has none. Main thread only.
    static Haptics& Of(World& world);
    /// Plays on `device` from now on (null: record instead). Tests hand in a fake device.
    void SetDevice(std::unique_ptr<HapticDevice> device);

    explicit Haptics(World& world);
    ~Haptics() override;
    Haptics(const Haptics&) = delete;
    Haptics& operator=(const Haptics&) = delete;

    /// Plays a preset pattern, replacing whatever plays.
    void PlayPreset(HapticPreset preset);
    /// Plays a constant pulse: `amplitude` 0..1, `frequency` 0..1 (sharpness: 0 a deep rumble, 1 a crisp buzz),
    /// `duration` in seconds. Replaces whatever plays.
    void PlayConstant(float amplitude, float frequency, float duration);
    /// Stops what plays.
    void Stop();
    /// The global switch. Switching off also stops what plays.
    void SetEnabled(bool enabled);
    bool Enabled() const { return _enabled; }

    /// True while a pattern is still running (real time).
    bool IsPlaying() const { return _step < _pattern.size(); }
    /// True when calls are recorded instead of played on a device.
    bool IsRecording() const { return _device == nullptr; }
    /// Notes the recording backend keeps: the latest ones, so that play without a rumble device does not grow
    /// without end (the trace has every call).
    static constexpr size_t kRecordLimit = 256;
    /// The recording backend's latest notes, oldest first: at most kRecordLimit (always empty with a device).
    const std::vector<HapticRecord>& Records() const { return _records; }
    /// Forgets every note.
    void ClearRecords() { _records.clear(); }

    /// Moves patterns along on real time, so that a paused game still finishes its buzz.
    void OnLateFrame(float dt) override;

private:
    struct Segment
    {
        float low;
        float high;
        float seconds;
    };
    void Start();
    void StartSegment();
    void Note(HapticRecord record);

    World& _world;
    std::unique_ptr<HapticDevice> _device;
    bool _enabled = true;
    std::vector<Segment> _pattern;
    size_t _step = 0;
    float _left = 0;
    std::vector<HapticRecord> _records;
};

/// Opens the first joystick with rumble, else the first SDL haptic device with rumble; null when there is none.
std::unique_ptr<HapticDevice> OpenSdlHapticDevice(std::string& error);

} // namespace platform
