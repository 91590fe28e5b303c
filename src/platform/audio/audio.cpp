/*
 * Plays synthesized clips through a fixed set of voices. AudioSource::Play finds the clip,
 * AudioSystem::Play gives the source a voice, and Mixer::Mix sums the voices into a block of
 * samples. OnLateFrame copies the sources' current fields to their voices and, with no device,
 * runs the mixer itself. A source holds a slot number and a generation, and the voice is its own
 * only while the generations match. A device's thread reads the same voices, which is why
 * AudioSystem takes an OutputLock around them.
 */
#include "platform/audio/audio.h"

#include "platform/audio/internal/history.h"
#include "platform/audio/internal/mixer.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/trace.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace platform
{

namespace
{
constexpr int kRecordingRate = 44100;
// Above 0, so that a voice keeps moving forward and a clip that does not loop reaches its end.
constexpr float kMinPitch = 0.05f;
constexpr float kMaxPitch = 8.0f;

float SourceGain(const AudioSource& s) { return std::clamp(s.volume, 0.0f, 1.0f); }
float SourcePitch(const AudioSource& s)
{
    // NaN falls to the minimum rather than stalling the voice forever.
    return std::isnan(s.pitch) ? kMinPitch : std::clamp(s.pitch, kMinPitch, kMaxPitch);
}
} // namespace

// Mixer

void Mixer::SetFormat(int sampleRate, int channels)
{
    // At least 1, because MixVoice divides by the rate.
    _sampleRate = std::max(1, sampleRate);
    _channels = std::max(1, channels);
}

// Fills frames * channels interleaved samples. The block is cleared first, so each voice can
// simply add to it.
void Mixer::Mix(float* out, int frames)
{
    const auto total = static_cast<size_t>(frames) * static_cast<size_t>(_channels);
    std::fill(out, out + total, 0.0f);
    for (Voice& v : _voices)
    {
        if (v.playing && v.clip && !v.clip->samples.empty())
        {
            MixVoice(v, out, frames);
        }
    }
    // Limited once, after the sum: 0.8 and 0.7 make 1.5 and are cut to 1, while 0.8 and -0.7 pass
    // as 0.1.
    for (size_t i = 0; i < total; ++i)
    {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

// Needs a clip with samples and a position below its length. Play starts at 0, and the end of each
// pass keeps the position in range for as long as the voice plays.
void Mixer::MixVoice(Voice& v, float* out, int frames) const
{
    const std::vector<float>& s = v.clip->samples;
    const double length = static_cast<double>(s.size());
    // Pitch is a resampling step: clip samples advanced per output frame.
    const double step = static_cast<double>(v.pitch) * v.clip->sampleRate / _sampleRate;
    const float gain = v.gain * _listener;
    double pos = v.position;
    for (int f = 0; f < frames; ++f)
    {
        // A position between two samples is blended: at 10.25, a is sample 10, b is sample 11, and
        // the result lies a quarter of the way from a to b.
        const auto i = static_cast<size_t>(pos);
        const float frac = static_cast<float>(pos - static_cast<double>(i));
        const float a = s[i];
        // Past the last sample a loop blends towards its first one, a single play towards silence.
        const float b = i + 1 < s.size() ? s[i + 1] : (v.loop ? s[0] : 0.0f);
        const float sample = (a + (b - a) * frac) * gain;
        float* frame = out + static_cast<size_t>(f) * static_cast<size_t>(_channels);
        for (int c = 0; c < _channels; ++c)
        {
            frame[c] += sample;
        }
        // At pitch 2, a 44100 Hz clip on a 48000 Hz output advances 1.8375 samples per frame.
        pos += step;
        if (pos >= length)
        {
            if (!v.loop)
            {
                v.playing = false;
                break;
            }
            // The remainder is kept so that the loop does not drift. fmod also covers a step
            // longer than the clip, which one subtraction would not.
            pos = std::fmod(pos, length);
        }
    }
    v.position = pos;
}

// Gives a free slot if there is one, otherwise the playing voice with the lowest startSerial. It
// changes nothing itself: the caller must raise the generation to cut off the former owner.
int Mixer::Claim()
{
    int oldest = 0;
    for (int i = 0; i < AudioSystem::kMaxVoices; ++i)
    {
        const Voice& v = _voices[static_cast<size_t>(i)];
        if (!v.playing)
        {
            return i;
        }
        if (v.startSerial < _voices[static_cast<size_t>(oldest)].startSerial)
        {
            oldest = i;
        }
    }
    return oldest;
}

// AudioSystem

std::unique_ptr<AudioSystem> AudioSystem::Create(World& world, bool tryDevice)
{
    auto system = std::make_unique<AudioSystem>(world);
    if (tryDevice)
    {
        std::string error;
        // A failure here is not fatal: _output stays null, which is what IsRecording tests.
        system->_output = OpenSdlAudioOutput(*system->_mixer, error);
        if (!system->_output)
        {
            world.GetTrace().Log(fmt::format("Audio: no output device ({}); sounds are recorded, not heard.", error));
        }
    }
    return system;
}

AudioSystem& AudioSystem::Of(World& world)
{
    if (AudioSystem* s = world.GetService<AudioSystem>())
    {
        return *s;
    }
    return world.AddService(Create(world, false));
}

AudioSystem::AudioSystem(World& world) : _world(world), _mixer(std::make_unique<Mixer>())
{
    _mixer->SetFormat(kRecordingRate, 1);
    // Warm-up sizes: the longest frame is clamped to maxDeltaTime, so the scratch block never has to grow.
    const float longest = std::max(world.Clock().maxDeltaTime, 0.1f);
    // A 0.1 s frame needs 4410 samples; the extra one leaves room for what OnLateFrame carries
    // over.
    _scratch.resize(static_cast<size_t>(std::ceil(longest * kRecordingRate)) + 1);
    _records.reserve(kRecordLimit);
}

AudioSystem::~AudioSystem()
{
    // The device thread reads voices and clips: stop it before either goes.
    _output.reset();
}

void AudioSystem::SetListenerVolume(float volume)
{
    // clamp would let NaN through, so it is turned into silence first.
    _listenerVolume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    OutputLock lock(_output.get());
    _mixer->SetListenerVolume(_listenerVolume);
}

const AudioClip* AudioSystem::Clip(std::string_view name)
{
    for (const auto& c : _clips)
    {
        if (c->name == name)
        {
            return c.get();
        }
    }
    auto clip = std::make_unique<AudioClip>();
    if (!SynthClip(name, *clip))
    {
        return nullptr;
    }
    clip->name = std::string(name);
    // Voices point at the AudioClip itself. Growing the list moves just the unique_ptrs, so those
    // pointers stay valid.
    _clips.push_back(std::move(clip));
    return _clips.back().get();
}

int AudioSystem::PlayingVoices() const
{
    OutputLock lock(_output.get());
    int n = 0;
    for (const Voice& v : _mixer->Voices())
    {
        n += v.playing ? 1 : 0;
    }
    return n;
}

void AudioSystem::Play(AudioSource& source, const AudioClip& clip)
{
    OutputLock lock(_output.get());
    auto& voices = _mixer->Voices();
    size_t index = 0;
    if (source._voice != 0 && voices[source._voice - 1].generation == source._voiceGeneration)
    {
        // The source still owns its voice: restarting it from the top is what "play again" means.
        index = source._voice - 1;
    }
    else
    {
        index = static_cast<size_t>(_mixer->Claim());
        // Makes the former owner's generation stale, so its Stop and IsPlaying can no longer reach
        // the sound that now uses this slot.
        ++voices[index].generation;
        // Stored plus one, so that 0 can mean no voice yet.
        source._voice = static_cast<uint32_t>(index + 1);
        source._voiceGeneration = voices[index].generation;
    }
    Voice& v = voices[index];
    v.clip = &clip;
    v.position = 0;
    v.gain = SourceGain(source);
    v.pitch = SourcePitch(source);
    v.loop = source.loop;
    v.playing = true;
    // A restart takes a new serial too, and so counts as the newest voice when Claim looks for the
    // oldest.
    v.startSerial = _mixer->NextSerial();
    v.source = source.Self<AudioSource>();
}

void AudioSystem::Stop(AudioSource& source)
{
    OutputLock lock(_output.get());
    auto& voices = _mixer->Voices();
    if (source._voice != 0 && voices[source._voice - 1].generation == source._voiceGeneration)
    {
        voices[source._voice - 1].playing = false;
    }
}

// The voice may have been taken over, which the generation shows, or have run to its end, which
// playing shows.
bool AudioSystem::IsPlaying(const AudioSource& source) const
{
    OutputLock lock(_output.get());
    const auto& voices = _mixer->Voices();
    return source._voice != 0 && voices[source._voice - 1].generation == source._voiceGeneration &&
           voices[source._voice - 1].playing;
}

// Records keep views of these strings. Each sits behind its own unique_ptr, so growing _names does
// not move it.
std::string_view AudioSystem::Intern(std::string_view name)
{
    for (const auto& n : _names)
    {
        if (*n == name)
        {
            return *n;
        }
    }
    _names.push_back(std::make_unique<std::string>(name));
    return *_names.back();
}

void AudioSystem::Note(SoundRecord::Op op, const AudioSource& source)
{
    // Muted is the player's "sound off": nothing is heard, so nothing is reported as heard either.
    if (_listenerVolume <= 0)
    {
        return;
    }
    const std::string_view name = source.label.empty() ? std::string_view(source.clip) : source.label;
    _world.GetTrace().Sound(op == SoundRecord::Op::Play ? "play" : "stop", name);
    if (IsRecording())
    {
        KeepRoom(_records, kRecordLimit);
        _records.push_back({op, Intern(name), _world.Clock().time});
    }
}

void AudioSystem::OnLateFrame(float)
{
    {
        OutputLock lock(_output.get());
        for (Voice& v : _mixer->Voices())
        {
            if (!v.playing)
            {
                continue;
            }
            const AudioSource* s = v.source.Get();
            // With its source gone, nothing could stop this voice any more, and a loop would sound
            // on.
            if (!s)
            {
                v.playing = false;
                continue;
            }
            v.gain = SourceGain(*s);
            v.pitch = SourcePitch(*s);
            v.loop = s->loop;
        }
    }
    if (!IsRecording())
    {
        return;
    }
    // Sound runs on real time, as a device would play it while the game is paused.
    _pendingFrames += static_cast<double>(_world.Clock().unscaledDeltaTime) * kRecordingRate;
    // Only whole samples are mixed. A frame of 1/144 s is worth 306.25 samples: 306 are mixed now
    // and 0.25 waits for the next frame.
    const auto frames = std::min(static_cast<size_t>(_pendingFrames), _scratch.size());
    _pendingFrames -= static_cast<double>(frames);
    // What did not fit the scratch block is dropped down to one sample, so a long frame is not
    // made up for later.
    _pendingFrames = std::min(_pendingFrames, 1.0);
    _lastPeak = 0;
    if (frames == 0)
    {
        return;
    }
    _mixer->Mix(_scratch.data(), static_cast<int>(frames));
    for (size_t i = 0; i < frames; ++i)
    {
        _lastPeak = std::max(_lastPeak, std::abs(_scratch[i]));
    }
}

// AudioSource

AudioSource::AudioSource(const AudioSource& other)
    : Component(other), clip(other.clip), volume(other.volume), pitch(other.pitch), loop(other.loop), label(other.label)
{
}

void AudioSource::Play()
{
    // A source off the active hierarchy would play with nothing able to stop it when its object comes back.
    if (!IsActiveAndEnabled())
    {
        return;
    }
    AudioSystem& system = AudioSystem::Of(GetWorld());
    const AudioClip* c = system.Clip(clip);
    if (!c)
    {
        GetWorld().GetTrace().Log(fmt::format("AudioSource on '{}': no clip named '{}'.", Object().Name(), clip));
        return;
    }
    system.Play(*this, *c);
    system.Note(SoundRecord::Op::Play, *this);
}

void AudioSource::Stop()
{
    AudioSystem& system = AudioSystem::Of(GetWorld());
    system.Stop(*this);
    system.Note(SoundRecord::Op::Stop, *this);
}

bool AudioSource::IsPlaying() const
{
    // Looks for the service without adding one, unlike Play and Stop: where there is none, nothing
    // can be playing.
    const AudioSystem* system = GetWorld().GetService<AudioSystem>();
    return system && system->IsPlaying(*this);
}

void AudioSource::OnDisabled()
{
    // Silenced with its object; not a game "stop", so nothing is recorded.
    if (AudioSystem* system = GetWorld().GetService<AudioSystem>())
    {
        system->Stop(*this);
    }
}

void RegisterAudioComponents()
{
    // The registry is given names as strings, so renaming a member does not change its registered
    // name.
    Registry::Instance()
        .Register<AudioSource>("AudioSource")
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("label", &AudioSource::label)
        .Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop);
}

} // namespace platform
