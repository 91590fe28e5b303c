#pragma once

// The audio system's inner parts: the voice mixer shared by both backends and the device seam. Only the audio
// sources include this; the game goes through audio.h.

#include "platform/audio/audio.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace platform
{

/// One playing (or idle) voice. Read by the mixing thread; written by the game thread only under the output lock.
struct Voice
{
    const AudioClip* clip = nullptr;
    double position = 0;
    float gain = 1;
    float pitch = 1;
    bool loop = false;
    bool playing = false;
    /// Bumped each time the voice is handed to a source, so an old source's claim on it lapses.
    uint32_t generation = 0;
    /// When it was started, to choose which voice to take over when all are busy.
    uint64_t startSerial = 0;
    /// Game-thread only: the source that owns the voice.
    Handle<AudioSource> source;
};

/// Sums voices into interleaved float frames. Not thread-safe by itself: callers hold the output's lock.
class Mixer
{
public:
    /// Output format; set before the first Mix.
    void SetFormat(int sampleRate, int channels);
    int SampleRate() const { return _sampleRate; }
    int Channels() const { return _channels; }

    /// Overwrites `frames` frames of `out` with the sum of the playing voices, clamped to -1..1.
    void Mix(float* out, int frames);
    void SetListenerVolume(float volume) { _listener = volume; }

    std::array<Voice, AudioSystem::kMaxVoices>& Voices() { return _voices; }
    const std::array<Voice, AudioSystem::kMaxVoices>& Voices() const { return _voices; }
    /// A voice for a new sound: an idle one, else the one playing longest. Returns its index.
    int Claim();
    uint64_t NextSerial() { return ++_serial; }

private:
    void MixVoice(Voice& v, float* out, int frames) const;

    std::array<Voice, AudioSystem::kMaxVoices> _voices{};
    int _sampleRate = 44100;
    int _channels = 2;
    float _listener = 1;
    uint64_t _serial = 0;
};

/// The device the mixer plays into. Lock/Unlock guard the mixer against the device's thread.
class AudioOutput
{
public:
    virtual ~AudioOutput() = default;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
};

/// Opens SDL's default output, sets the mixer's format to what the device gave and starts it pulling from the
/// mixer. Null, with `error` set, when SDL audio cannot start or no device opens.
std::unique_ptr<AudioOutput> OpenSdlAudioOutput(Mixer& mixer, std::string& error);

/// Holds an output's lock for a scope; a null output (the recording backend) needs none.
class OutputLock
{
public:
    explicit OutputLock(AudioOutput* output) : _output(output)
    {
        if (_output)
        {
            _output->Lock();
        }
    }
    ~OutputLock()
    {
        if (_output)
        {
            _output->Unlock();
        }
    }
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;

private:
    AudioOutput* _output;
};

} // namespace platform
