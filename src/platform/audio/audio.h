#pragma once

#include "platform/core/component.h"
#include "platform/core/world.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{

class AudioSystem;

/// Mono samples in -1..1 at `sampleRate` Hz. Immutable once in the catalogue; the audio system owns it.
struct AudioClip
{
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;

    /// Length in seconds at pitch 1.
    float Duration() const { return static_cast<float>(samples.size()) / static_cast<float>(sampleRate); }
};

/// Synthesizes the built-in clip `name` into `out` (deterministic: the same samples every time). False, `out`
/// untouched, for a name the catalogue does not know. The game has no sound files: every clip comes from here.
bool SynthClip(std::string_view name, AudioClip& out);
/// Every name SynthClip knows, in catalogue order.
std::span<const std::string_view> SynthClipNames();

/// A sound source on an object: plays one clip of the catalogue at its volume and pitch, once or looping. The
/// fields may change while it plays; the audio system applies them at the end of the frame.
class AudioSource : public Component
{
public:
    /// Name of the clip in the synthesized catalogue (see SynthClipNames).
    std::string clip;
    /// 0..1, multiplied by the listener volume.
    float volume = 1;
    /// Playback speed and so frequency; 2 is an octave up. Kept within 0.05..8.
    float pitch = 1;
    bool loop = false;
    /// The name plays and stops are recorded and traced under; the clip's name when empty.
    std::string label;

    AudioSource() = default;
    /// Copies the designer fields; the copy plays nothing.
    AudioSource(const AudioSource& other);

    /// Starts the clip from its beginning; a source already playing restarts. An unknown clip logs and does
    /// nothing. Plays (silently) at listener volume 0 too. Main thread only.
    void Play();
    /// Stops playback; does nothing when not playing (the call is still recorded).
    void Stop();
    /// True from Play until the clip ends (never for a loop) or Stop.
    bool IsPlaying() const;

    void OnDisabled() override;

private:
    friend class AudioSystem;
    uint32_t _voice = 0;
    uint32_t _voiceGeneration = 0;
};

/// What the recording backend noted: every Play and Stop of a source, with its label and the game time.
struct SoundRecord
{
    enum class Op
    {
        Play,
        Stop
    } op = Op::Play;
    /// The source's label; points into storage the audio system keeps for its whole life.
    std::string_view name;
    double time = 0;
};

class Mixer;
class AudioOutput;

/// The audio service: a catalogue of synthesized clips, a fixed set of voices mixed into the device, and the
/// listener volume. With a device (SDL audio opened) it mixes on SDL's audio thread; without one it records
/// every play and stop and mixes each frame's share into a scratch buffer so that tests can hear the levels.
class AudioSystem final : public Service
{
public:
    /// Voices mixed at once; a Play with every voice busy takes over the one playing longest.
    static constexpr int kMaxVoices = 48;

    /// Opens SDL's default audio device when `tryDevice`; on failure (or when not asked) the recording backend.
    static std::unique_ptr<AudioSystem> Create(World& world, bool tryDevice);
    /// The world's audio service, adding a recording one when it has none. Main thread only.
    static AudioSystem& Of(World& world);

    explicit AudioSystem(World& world);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// True when this system records instead of driving a device.
    bool IsRecording() const { return _output == nullptr; }

    /// 0..1, the overall volume (the game's sound setting). At 0 sources still play, silently, and their plays and
    /// stops are neither traced nor recorded.
    void SetListenerVolume(float volume);
    float ListenerVolume() const { return _listenerVolume; }

    /// The catalogue clip `name`, synthesized on first use and kept for the system's life; null when unknown.
    const AudioClip* Clip(std::string_view name);

    /// Notes the recording backend keeps: the latest ones, so that long play does not grow without end (the trace
    /// has every play and stop).
    static constexpr size_t kRecordLimit = 1024;
    /// The recording backend's latest notes, oldest first: at most kRecordLimit (always empty with a device).
    const std::vector<SoundRecord>& Records() const { return _records; }
    /// Forgets every note.
    void ClearRecords() { _records.clear(); }
    /// Recording backend: the largest absolute sample of the block mixed at the end of the last frame.
    float LastPeak() const { return _lastPeak; }
    /// Voices currently playing.
    int PlayingVoices() const;

    /// Applies source fields to their voices; the recording backend mixes the frame's real time.
    void OnLateFrame(float dt) override;

private:
    friend class AudioSource;
    void Play(AudioSource& source, const AudioClip& clip);
    void Stop(AudioSource& source);
    bool IsPlaying(const AudioSource& source) const;
    void Note(SoundRecord::Op op, const AudioSource& source);
    std::string_view Intern(std::string_view name);

    World& _world;
    float _listenerVolume = 1;
    std::vector<std::unique_ptr<AudioClip>> _clips;
    std::unique_ptr<Mixer> _mixer;
    std::unique_ptr<AudioOutput> _output;
    std::vector<SoundRecord> _records;
    std::vector<std::unique_ptr<std::string>> _names;
    std::vector<float> _scratch;
    double _pendingFrames = 0;
    float _lastPeak = 0;
};

/// Registers AudioSource with the component registry.
void RegisterAudioComponents();

} // namespace platform
