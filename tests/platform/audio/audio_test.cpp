/*
 * Checks sound playback from three sides: sources played in a stepped world, the synthesized
 * clips, and the mixer on its own. In the fixture's tests, Play and Stop act on an AudioSource,
 * stepping the world moves its voice along, and the results are read from IsPlaying, the peak of
 * the last mix and the list of notes. Those notes exist only while the system is recording, which
 * is how the fixture creates it. The last test opens a real SDL device instead, where a separate
 * thread consumes the sound and no world steps are needed.
 */
#include "platform/audio/audio.h"
#include "platform/audio/internal/mixer.h"
#include "platform/core/trace.h"
#include "support/world_fixture.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;

namespace
{

class AudioTest : public WorldFixture
{
protected:
    // The base fixture is built first, so its world is ready to take the service. Passing false
    // leaves playback to advance with the world's steps and has plays and stops noted; the device
    // test passes true.
    AudioTest() : audio(world.AddService(AudioSystem::Create(world, false))) {}

    AudioSource& Source(std::string clip, bool loop = false, std::string label = {})
    {
        AudioSource& s = MakeObject("Speaker").AddComponent<AudioSource>();
        s.clip = std::move(clip);
        s.loop = loop;
        s.label = std::move(label);
        return s;
    }

    AudioSystem& audio;
};

TEST_F(AudioTest, PlayingAgainRestartsFromTheStart)
{
    // "shot" lasts 0.14 s: replayed at 0.1 s it must still sound at 0.2 s, and end by 0.3 s.
    AudioSource& s = Source("shot", false, "Fire");
    s.Play();
    StepSeconds(0.1f);
    ASSERT_TRUE(s.IsPlaying());
    s.Play();
    StepSeconds(0.1f);
    EXPECT_TRUE(s.IsPlaying());
    StepSeconds(0.1f);
    EXPECT_FALSE(s.IsPlaying());

    // Two plays and nothing else: a clip that runs out by itself leaves no Stop note.
    ASSERT_EQ(audio.Records().size(), 2u);
    EXPECT_EQ(audio.Records()[0].name, "Fire");
    EXPECT_EQ(audio.Records()[1].op, SoundRecord::Op::Play);
    EXPECT_NEAR(audio.Records()[1].time, 0.1, 1e-3);
    // One voice only: a restart does not leave the first playback running beside it.
    EXPECT_EQ(audio.PlayingVoices(), 0);
}

TEST_F(AudioTest, TheRecorderKeepsABoundedHistoryOfTheLatestNotes)
{
    // Tap-heavy play: far more plays than the history holds, one every frame.
    AudioSource& fire = Source("shot", false, "Fire");
    AudioSource& hit = Source("shot", false, "Hit");
    // Taken before the first play, so any later growth of the storage shows up in the comparison.
    const size_t capacity = audio.Records().capacity();
    const int plays = static_cast<int>(AudioSystem::kRecordLimit) * 5 + 7;
    for (int i = 0; i < plays; ++i)
    {
        (i % 2 == 0 ? fire : hit).Play();
        StepFrames(1);
    }
    const auto& records = audio.Records();
    ASSERT_LE(records.size(), AudioSystem::kRecordLimit);
    // Asking for only half the limit allows old notes to be dropped in batches instead of one by
    // one.
    EXPECT_GE(records.size(), AudioSystem::kRecordLimit / 2) << "the recent past is still there to inspect";
    EXPECT_EQ(records.capacity(), capacity) << "the history grew";
    EXPECT_EQ(records.back().name, (plays - 1) % 2 == 0 ? "Fire" : "Hit") << "the latest play is the last note";
    // Play number i happens after i frames, so the last one falls at (plays - 1) frames. The
    // tolerance is shorter than a frame and would expose a note that is one play out.
    EXPECT_NEAR(records.back().time, (plays - 1) * kFrame, 1e-2);
    for (size_t i = 1; i < records.size(); ++i)
    {
        ASSERT_GT(records[i].time, records[i - 1].time) << "oldest first, none repeated";
    }
}

TEST_F(AudioTest, ListenerVolumeZeroStillPlaysSoRaisingItIsHeardAtOnce)
{
    AudioSource& ambience = Source("ambience_calm", true, "Ambient");
    audio.SetListenerVolume(0);
    ambience.Play();
    StepSeconds(1.0f);
    EXPECT_TRUE(ambience.IsPlaying());
    EXPECT_EQ(audio.LastPeak(), 0.0f);
    // Sound off means nothing is reported as heard.
    EXPECT_TRUE(audio.Records().empty());

    // Play is not called again: the voice kept running while muted, so one frame at full volume is
    // enough to hear it.
    audio.SetListenerVolume(1);
    StepFrames(1);
    EXPECT_GT(audio.LastPeak(), 0.01f);
}

TEST_F(AudioTest, ClipsEndByLengthAndPitchButLoopsRunUntilStopped)
{
    struct Case
    {
        const char* why;
        float pitch;
        bool loop;
        float after;
        bool playing;
    };
    // The time a clip sounds is its length divided by pitch: 0.14 / 2 = 0.07 s and 0.14 / 0.5 =
    // 0.28 s. The checked times lie on either side of those ends.
    const Case cases[] = {
        {"0.14 s clip is still sounding at 0.1 s", 1, false, 0.1f, true},
        {"and over by 0.2 s", 1, false, 0.2f, false},
        {"at pitch 2 it lasts 0.07 s", 2, false, 0.1f, false},
        {"at pitch 0.5 it lasts 0.28 s", 0.5f, false, 0.25f, true},
        {"a loop never ends by itself", 1, true, 2.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        AudioSource& s = Source("shot", c.loop);
        s.pitch = c.pitch;
        s.Play();
        StepSeconds(c.after);
        EXPECT_EQ(s.IsPlaying(), c.playing);
        // Removes this case's source, and with it the endless loop of the last row, before another
        // case begins.
        world.Destroy(s.Object());
        StepFrames(1);
    }
}

TEST_F(AudioTest, StopIsRecordedButDeactivationSilencesQuietly)
{
    AudioSource& laser = Source("beam", true, "Laser");
    laser.Play();
    StepFrames(2);
    laser.Stop();
    EXPECT_FALSE(laser.IsPlaying());
    laser.Play();
    laser.Object().SetActive(false);
    EXPECT_FALSE(laser.IsPlaying());

    // The notes are Play, Stop, Play. Deactivating the object ended the second playback without
    // adding a fourth.
    ASSERT_EQ(audio.Records().size(), 3u);
    EXPECT_EQ(audio.Records()[1].op, SoundRecord::Op::Stop);
    EXPECT_EQ(audio.Records()[1].name, "Laser");
    EXPECT_EQ(audio.Records()[2].op, SoundRecord::Op::Play);

    // An inactive source cannot start: nothing would stop it when its object came back.
    laser.Play();
    EXPECT_FALSE(laser.IsPlaying());
    EXPECT_EQ(audio.Records().size(), 3u);
}

TEST_F(AudioTest, UnknownClipPlaysNothingAndSaysSo)
{
    world.GetTrace().SetQuiet(true);
    world.GetTrace().SetCapture(true);
    AudioSource& s = Source("no-such-clip");
    s.Play();
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_TRUE(audio.Records().empty());
    // Must hold before the first entry is read; it also shows that one failed Play gives one
    // message, not several.
    ASSERT_EQ(world.GetTrace().CapturedLog().size(), 1u);
    EXPECT_NE(world.GetTrace().CapturedLog()[0].find("no-such-clip"), std::string::npos);
}

TEST_F(AudioTest, AllVoicesBusyTakesOverTheOldestAndOutputStaysInRange)
{
    std::vector<AudioSource*> sources;
    // One source more than there are voices. They loop, so none frees its voice by ending, and the
    // last Play can only sound by taking the voice of the first.
    for (int i = 0; i < AudioSystem::kMaxVoices + 1; ++i)
    {
        sources.push_back(&Source("ambience_action", true));
        sources.back()->Play();
    }
    StepFrames(1);
    EXPECT_FALSE(sources.front()->IsPlaying());
    EXPECT_TRUE(sources[1]->IsPlaying());
    EXPECT_TRUE(sources.back()->IsPlaying());
    EXPECT_EQ(audio.PlayingVoices(), AudioSystem::kMaxVoices);
    // 48 loud voices summed would far exceed full scale; the mixer clamps.
    EXPECT_LE(audio.LastPeak(), 1.0f);
    // The lower bound shows that clamping leaves a loud signal and does not simply silence the
    // overload.
    EXPECT_GT(audio.LastPeak(), 0.5f);
}

TEST_F(AudioTest, VolumeChangedWhilePlayingAppliesAtTheEndOfTheFrame)
{
    AudioSource& s = Source("ambience_calm", true);
    s.Play();
    StepFrames(3);
    const float loud = audio.LastPeak();
    // Only the field changes, with no call to the audio system, so the new volume has to be picked
    // up while the world steps.
    s.volume = 0.25f;
    StepFrames(3);
    // A quarter of the volume should give roughly a quarter of the peak. Half is the limit because
    // the two peaks come from different stretches of the clip.
    EXPECT_LT(audio.LastPeak(), loud * 0.5f);
    EXPECT_GT(audio.LastPeak(), 0.0f);
}

TEST(AudioClips, EveryCatalogueClipIsAudibleWithinFullScaleAndTheSameEachTime)
{
    ASSERT_GE(SynthClipNames().size(), 7u);
    for (std::string_view name : SynthClipNames())
    {
        SCOPED_TRACE(std::string(name));
        AudioClip a, b;
        ASSERT_TRUE(SynthClip(name, a));
        ASSERT_TRUE(SynthClip(name, b));
        ASSERT_FALSE(a.samples.empty());
        // Compared sample for sample, so a clip with any randomness in it must draw the same
        // values each time it is made.
        EXPECT_EQ(a.samples, b.samples);
        float peak = 0;
        for (float v : a.samples)
        {
            peak = std::max(peak, std::abs(v));
        }
        EXPECT_GT(peak, 0.05f);
        EXPECT_LE(peak, 1.0f);
    }
    AudioClip none;
    EXPECT_FALSE(SynthClip("nothing", none));
}

TEST(AudioClips, LoopsJoinWithoutAClick)
{
    for (const char* name : {"beam", "ambience_action", "ambience_calm"})
    {
        SCOPED_TRACE(name);
        AudioClip c;
        ASSERT_TRUE(SynthClip(name, c));
        // The jump across the seam is no bigger than the ordinary sample-to-sample steps of the clip.
        float largestStep = 0;
        for (size_t i = 1; i < c.samples.size(); ++i)
        {
            largestStep = std::max(largestStep, std::abs(c.samples[i] - c.samples[i - 1]));
        }
        // A loop goes from the last sample straight back to the first, so that pair is held to the
        // same limit as neighbours inside the clip.
        EXPECT_LE(std::abs(c.samples.front() - c.samples.back()), largestStep + 1e-4f);
    }
}

TEST(AudioMixer, ResamplesByPitchAndClampsTheSum)
{
    AudioClip ramp;
    ramp.sampleRate = 100;
    ramp.samples = {0.0f, 0.5f, 1.0f, 0.5f};
    Mixer m;
    // The output rate equals the clip's own 100 samples a second, so pitch alone decides how far
    // the voice moves per output sample.
    m.SetFormat(100, 1);
    Voice& v = m.Voices()[0];
    v.clip = &ramp;
    v.pitch = 0.5f;
    v.playing = true;
    float out[8] = {};
    // At pitch 0.5 the voice reads positions 0, 0.5, 1 and so on up to 3.5. Position 2.5 lies
    // between 1.0 and 0.5 and gives 0.75; position 3.5 lies between the last sample and silence
    // and gives 0.25. The next position would be 4, the end of the clip, so the voice has stopped.
    m.Mix(out, 8);
    // Half speed reads between samples: linear interpolation, then silence after the end.
    const float expected[8] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_NEAR(out[i], expected[i], 1e-5f) << i;
    }
    EXPECT_FALSE(v.playing);

    Voice& w = m.Voices()[1];
    // v refers to the first voice inside the mixer, so this resets that voice in place, clearing
    // the position left over from the first mix.
    v = Voice{};
    v.clip = w.clip = &ramp;
    v.playing = w.playing = true;
    v.pitch = w.pitch = 1;
    // Both voices start on the sample of value 1.0, so their sum of 2 has to be clamped to 1.
    v.position = w.position = 2;
    m.Mix(out, 1);
    EXPECT_EQ(out[0], 1.0f);
}

TEST(AudioDevice, DummyDriverOpensAndPullsFromTheMixer)
{
    // Headless machines use SDL's dummy driver: it opens, and its thread consumes audio without playing it.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    World world;
    AudioSystem& audio = world.AddService(AudioSystem::Create(world, true));
    // A system that was asked for a device but is recording did not get one, so there is no device
    // thread to test.
    if (audio.IsRecording())
    {
        GTEST_SKIP() << "SDL audio did not open with the driver set in this environment";
    }
    AudioSource& s = world.CreateObject("Speaker").AddComponent<AudioSource>();
    s.clip = "click";
    s.Play();
    EXPECT_TRUE(audio.Records().empty());
    // The device's thread ends the 35 ms clip on its own; the game thread only watches.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (s.IsPlaying() && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(s.IsPlaying());
}

} // namespace
