/*
 * Computes the sound clips from formulas. SynthClip checks the name against kNames, lets Make fill
 * a local clip and moves it to the caller. Make picks the branch for the name, where a Synth sizes
 * the sample buffer and tones and noise are written into it, layer over layer. A new clip needs
 * both an entry in kNames and a branch in Make under the same name.
 */
#include "platform/audio/audio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>
#include <vector>

namespace platform
{

namespace
{

constexpr int kRate = 44100;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

/// Builds one clip sample by sample; every generator is a function of time (and a seeded noise stream), so a
/// clip is the same on every machine and every run.
class Synth
{
public:
    // The buffer is cleared because the generators add to it; one second makes 44100 samples. A
    // seed used for noise must not be 0, since xorshift never leaves 0.
    Synth(AudioClip& clip, float seconds, uint32_t seed) : _clip(clip), _seed(seed)
    {
        _clip.sampleRate = kRate;
        _clip.samples.assign(static_cast<size_t>(seconds * kRate), 0.0f);
    }

    size_t Count() const { return _clip.samples.size(); }
    // Computed from the index, not summed, so rounding errors do not pile up over a long clip.
    static float Time(size_t i) { return static_cast<float>(i) / kRate; }
    float& At(size_t i) { return _clip.samples[i]; }

    /// White noise in -1..1 (xorshift32).
    float Noise()
    {
        _seed ^= _seed << 13;
        _seed ^= _seed >> 17;
        _seed ^= _seed << 5;
        // Dividing by 2^31 and taking off 1 maps the 32-bit state to -1..1; a state of 2^31 gives
        // 0.
        return static_cast<float>(_seed) / 2147483648.0f - 1.0f;
    }

    /// Adds a tone whose frequency follows `freq(t)`, shaped by `wave(phase)` and `env(t)`.
    template <class F, class W, class E> void Tone(float from, float to, F freq, W wave, E env, float amp)
    {
        const auto a = static_cast<size_t>(from * kRate);
        // A tone may be asked to run past the clip; it is cut at the last sample.
        const auto b = std::min(Count(), static_cast<size_t>(to * kRate));
        float phase = 0;
        for (size_t i = a; i < b; ++i)
        {
            // Counted from the start of the tone, so its sweep and envelope begin at 0 wherever it
            // sits in the clip.
            const float t = Time(i - a);
            At(i) += wave(phase) * env(t) * amp;
            // The phase is summed step by step. Taking freq(t) * t instead would apply each new
            // frequency to the time already gone and distort a sweep.
            phase += kTwoPi * freq(t) / kRate;
            // One subtraction is enough for frequencies below the sample rate. Saw depends on the
            // phase staying within one turn.
            if (phase > kTwoPi)
            {
                phase -= kTwoPi;
            }
        }
    }

    /// Adds low-passed noise (cut-off as a 0..1 smoothing factor) under an envelope.
    template <class E> void NoiseBurst(float smoothing, E env, float amp)
    {
        float y = 0;
        for (size_t i = 0; i < Count(); ++i)
        {
            // y moves part of the way towards each new noise value: 0.9 follows it closely and
            // stays bright, 0.08 lags behind and leaves a rumble.
            y += smoothing * (Noise() - y);
            At(i) += y * env(Time(i)) * amp;
        }
    }

    /// Adds low-passed noise that loops without a seam: the tail is cross-faded into the head.
    void LoopingNoise(float smoothing, float amp)
    {
        const size_t n = Count();
        // A quarter of the clip, but at most a quarter of a second: 11025 samples for a clip of 4
        // s.
        const size_t fade = std::min<size_t>(n / 4, kRate / 4);
        std::vector<float> raw(n + fade);
        float y = 0;
        for (float& r : raw)
        {
            y += smoothing * (Noise() - y);
            r = y;
        }
        for (size_t i = 0; i < n; ++i)
        {
            float v = raw[i];
            if (i < fade)
            {
                // At i = 0 the weight is 0 and the value is raw[n], the sample that follows raw[n
                // - 1], so going from the end to the start is an ordinary step of the noise. The
                // head then takes over until i reaches fade.
                const float w = static_cast<float>(i) / static_cast<float>(fade);
                v = raw[i] * w + raw[n + i] * (1 - w);
            }
            At(i) += v * amp;
        }
    }

private:
    AudioClip& _clip;
    uint32_t _seed;
};

float Sine(float p) { return std::sin(p); }
// A rounded square: brighter than a sine without the harsh edges.
float Soft(float p) { return std::tanh(3.0f * std::sin(p)); }
// Rises from -1 to 1 as the phase goes from 0 to 2 pi, and is right only within that range.
float Saw(float p) { return p / std::numbers::pi_v<float> - 1.0f; }
auto Decay(float rate)
{
    // Full level at t = 0, with no attack. The rate is captured by value because the lambda
    // outlives this call.
    return [rate](float t) { return std::exp(-t * rate); };
}
auto Constant(float f)
{
    return [f](float) { return f; };
}
// Attack of 4 ms keeps the start click-free.
auto Pluck(float rate)
{
    return [rate](float t) { return std::min(1.0f, t / 0.004f) * std::exp(-t * rate); };
}

void Arpeggio(Synth& s, std::initializer_list<float> notes, float each, float amp)
{
    float at = 0;
    for (float f : notes)
    {
        // A note lasts 1.8 times the spacing, so it rings on under the next. Four notes 0.1 s
        // apart start the last at 0.3 s and end it at 0.48 s.
        s.Tone(at, at + each * 1.8f, Constant(f), Soft, Pluck(9.0f), amp);
        at += each;
    }
}

// Loops use frequencies with a whole number of cycles in the loop's length, so the seam is inaudible.
void Make(std::string_view name, AudioClip& c)
{
    if (name == "shot")
    {
        Synth s(c, 0.14f, 11);
        // The pitch drops from 1580 Hz towards 180 Hz.
        s.Tone(
            0, 0.14f, [](float t) { return 180 + 1400 * std::exp(-t * 30); }, Soft, Pluck(28), 0.35f);
        s.NoiseBurst(0.6f, Decay(60), 0.4f);
    }
    else if (name == "hit")
    {
        Synth s(c, 0.12f, 23);
        s.Tone(
            0, 0.12f, [](float t) { return 60 + 160 * std::exp(-t * 40); }, Sine, Pluck(30), 0.6f);
        s.NoiseBurst(0.9f, Decay(200), 0.35f);
    }
    else if (name == "beam")
    {
        Synth s(c, 1.0f, 31);
        for (size_t i = 0; i < s.Count(); ++i)
        {
            const float t = Synth::Time(i);
            const float tremolo = 0.75f + 0.25f * std::sin(kTwoPi * 8 * t);
            // Each fmod term is a saw taken straight from the time. Over this 1 s clip 110, 220
            // and 880 Hz, and the 8 Hz tremolo, all complete whole cycles.
            const float v = std::fmod(110 * t, 1.0f) * 2 - 1 + 0.5f * (std::fmod(220 * t, 1.0f) * 2 - 1) +
                            0.3f * std::sin(kTwoPi * 880 * t);
            s.At(i) = 0.2f * tremolo * v;
        }
    }
    else if (name == "ambience_action")
    {
        Synth s(c, 4.0f, 47);
        for (size_t i = 0; i < s.Count(); ++i)
        {
            const float t = Synth::Time(i);
            const float pulse = 0.6f + 0.4f * std::pow(std::sin(std::numbers::pi_v<float> * 2 * t), 2.0f);
            // In 4 s, 55 Hz makes 220 cycles and 82.5 Hz makes 330. The sample is assigned, not
            // added to, so the noise has to come after this loop.
            s.At(i) = 0.18f * pulse * (std::sin(kTwoPi * 55 * t) + 0.6f * Soft(kTwoPi * 82.5f * t));
        }
        s.LoopingNoise(0.02f, 0.5f);
    }
    else if (name == "ambience_calm")
    {
        Synth s(c, 4.0f, 53);
        for (size_t i = 0; i < s.Count(); ++i)
        {
            const float t = Synth::Time(i);
            // 0.25 Hz is exactly one swell over the 4 s clip.
            const float swell = 0.7f + 0.3f * std::sin(kTwoPi * 0.25f * t);
            const float pad =
                std::sin(kTwoPi * 220 * t) + 0.7f * std::sin(kTwoPi * 277.5f * t) + 0.5f * std::sin(kTwoPi * 330 * t);
            s.At(i) = 0.08f * swell * pad;
        }
        s.LoopingNoise(0.01f, 0.25f);
    }
    else if (name == "click")
    {
        Synth s(c, 0.035f, 61);
        s.Tone(0, 0.035f, Constant(1800), Sine, Pluck(150), 0.4f);
    }
    else if (name == "pickup")
    {
        Synth s(c, 0.16f, 67);
        // Climbs one octave, from 700 to 1400 Hz, in 0.16 s.
        s.Tone(
            0, 0.16f, [](float t) { return 700 + 4375 * t; }, Soft, Pluck(14), 0.3f);
    }
    else if (name == "coin")
    {
        Synth s(c, 0.3f, 71);
        s.Tone(0, 0.08f, Constant(988), Soft, Pluck(6), 0.25f);
        // Begins where the first tone is cut off, with an attack of its own.
        s.Tone(0.08f, 0.3f, Constant(1319), Soft, Pluck(12), 0.25f);
    }
    else if (name == "upgrade")
    {
        Synth s(c, 0.6f, 73);
        Arpeggio(s, {523.25f, 659.25f, 783.99f, 1046.5f}, 0.1f, 0.22f);
    }
    else if (name == "win")
    {
        Synth s(c, 0.9f, 79);
        Arpeggio(s, {523.25f, 659.25f, 783.99f, 1046.5f, 1318.5f}, 0.12f, 0.22f);
    }
    else if (name == "lose")
    {
        Synth s(c, 0.9f, 83);
        Arpeggio(s, {392.0f, 349.23f, 311.13f, 261.63f}, 0.16f, 0.25f);
    }
    else if (name == "deny")
    {
        Synth s(c, 0.2f, 89);
        s.Tone(0, 0.2f, Constant(150), Soft, Pluck(12), 0.3f);
    }
    else if (name == "hurt")
    {
        Synth s(c, 0.22f, 97);
        // Falls from 400 to 158 Hz by the end of the clip.
        s.Tone(
            0, 0.22f, [](float t) { return 400 - 1100 * t; }, Saw, Pluck(10), 0.3f);
    }
    else if (name == "explosion")
    {
        Synth s(c, 0.7f, 101);
        s.NoiseBurst(0.08f, Pluck(6), 1.2f);
        s.Tone(
            0, 0.7f, [](float t) { return 40 + 60 * std::exp(-t * 8); }, Sine, Pluck(7), 0.5f);
    }
}

// A name listed here without a branch in Make would be accepted and yield a clip with no samples.
constexpr std::array<std::string_view, 14> kNames = {"shot",  "hit",    "beam", "ambience_action", "ambience_calm",
                                                     "click", "pickup", "coin", "upgrade",         "win",
                                                     "lose",  "deny",   "hurt", "explosion"};

} // namespace

// The span views static storage, so it stays valid for the whole run.
std::span<const std::string_view> SynthClipNames() { return kNames; }

bool SynthClip(std::string_view name, AudioClip& out)
{
    // Tested before any work, because Make does nothing for a name it does not know and has no way
    // to say so.
    if (std::find(kNames.begin(), kNames.end(), name) == kNames.end())
    {
        return false;
    }
    AudioClip clip;
    Make(name, clip);
    clip.name = std::string(name);
    out = std::move(clip);
    return true;
}

} // namespace platform
