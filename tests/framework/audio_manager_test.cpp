/*
 * Covers the manager that plays sounds by name: lookup, restart, muting, survival across scene
 * loads and the shipped sound list. Each sound record is given an audio source on the manager's
 * object when the manager comes up, and Play and Stop act on that source. Results are read from
 * the sources themselves, from the audio system's play and stop records, or from its output peak.
 * Time has to be stepped for clips to advance and for destroyed objects to go.
 */
#include "framework/audio_manager.h"
#include "framework/effects_register.h"
#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "support/world_fixture.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;
using game::AudioManager;
using game::Sound;

namespace
{

/// Scenes built by code, so a test can load one after another.
class Scenes final : public SceneSource
{
public:
    std::vector<std::function<void(World&)>> builders;
    // An index outside the list throws from at() instead of reading past the end.
    bool Build(World& w, int index) override
    {
        builders.at(static_cast<size_t>(index))(w);
        return true;
    }
    int Count() const override { return static_cast<int>(builders.size()); }
};

// Fills in the name, clip and loop flag and leaves the volume and pitch at their defaults.
Sound Record(std::string name, std::string clip, bool loop = false)
{
    Sound s;
    s.name = std::move(name);
    s.clip = std::move(clip);
    s.loop = loop;
    return s;
}

class AudioManagerTest : public WorldFixture
{
protected:
    AudioManagerTest() : audio(world.AddService(AudioSystem::Create(world, false))) {}

    // The object is inactive while the manager is added, because a component added to an active
    // object is enabled at once and would come up with an empty sound list. Switching the object
    // on afterwards starts the manager with its sounds in place.
    AudioManager& Place(const char* objectName, std::vector<Sound> sounds)
    {
        GameObject& o = world.CreateObject(objectName);
        o.SetActive(false);
        AudioManager& m = o.AddComponent<AudioManager>();
        m.sounds = std::move(sounds);
        o.SetActive(true);
        return m;
    }
    // Turns the audio system's records into "play X" and "stop X" strings in the order they were
    // made, so a test can compare the whole history at once.
    std::vector<std::string> Plays() const
    {
        std::vector<std::string> out;
        for (const SoundRecord& r : audio.Records())
        {
            out.push_back((r.op == SoundRecord::Op::Play ? "play " : "stop ") + std::string(r.name));
        }
        return out;
    }

    AudioSystem& audio;
};

TEST_F(AudioManagerTest, FirstRecordOfANameIsTheOnlyOnePlayedOrStopped)
{
    // Both records loop, so neither source can run out by itself and a stopped source means that
    // Stop was called on it.
    AudioManager& m = Place("Audio", {Record("Fire", "shot", true), Record("Fire", "hit", true)});
    AudioSource* first = m.sounds[0].source.Get();
    AudioSource* second = m.sounds[1].source.Get();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(&first->Object(), &m.Object());

    m.Play("Fire");
    StepFrames(1);
    EXPECT_TRUE(first->IsPlaying());
    EXPECT_FALSE(second->IsPlaying());
    // The second source is started by hand, since Play never reaches it; that it still sounds
    // after Stop shows that Stop uses the same first match.
    second->Play();
    m.Stop("Fire");
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_TRUE(second->IsPlaying());
}

TEST_F(AudioManagerTest, UnknownNamesDoNothingAndReplayRestarts)
{
    AudioManager& m = Place("Audio", {Record("BulletHit", "hit")});
    // Differs from the record's name in the case of one letter, which is enough for the lookup to
    // miss.
    m.Play("Bullethit");
    m.Stop("Nothing");
    EXPECT_TRUE(audio.Records().empty());

    // "hit" lasts 0.12 s: a replay at 0.1 s keeps it sounding past its first end.
    m.Play("BulletHit");
    StepSeconds(0.1f);
    m.Play("BulletHit");
    // Now 0.15 s after the first start, past the clip's 0.12 s, but 0.05 s into the replay. Had
    // the second Play been ignored, the source would be silent here.
    StepSeconds(0.05f);
    EXPECT_TRUE(m.sounds[0].source->IsPlaying());
    EXPECT_EQ(Plays(), (std::vector<std::string>{"play BulletHit", "play BulletHit"}));
}

TEST_F(AudioManagerTest, MutedListenerKeepsTheAmbienceRunningSoUnmutingIsHeardAtOnce)
{
    AudioManager& m = Place("Audio", {Record("Ambient", "ambience_calm", true)});
    // The volume goes to zero before Play, so the loop starts and runs for two seconds unheard.
    audio.SetListenerVolume(0);
    m.Play("Ambient");
    StepSeconds(2.0f);
    EXPECT_EQ(audio.LastPeak(), 0.0f);
    audio.SetListenerVolume(1);
    // A single frame is enough to hear it, because the source kept running while muted and does
    // not have to be started again.
    StepFrames(1);
    EXPECT_GT(audio.LastPeak(), 0.01f);
    // Started while the sound was off, it was never reported as heard.
    EXPECT_TRUE(Plays().empty());
}

TEST_F(AudioManagerTest, FirstManagerSurvivesLoadsAndLaterOnesDestroyThemselves)
{
    Scenes scenes;
    world.SetSceneSource(&scenes);
    scenes.builders = {
        [this](World&) { Place("Audio A", {Record("Ambient", "ambience_calm", true)}); },
        [this](World&) { Place("Audio B", {Record("Ambient", "beam", true)}); },
    };
    ASSERT_TRUE(world.LoadSceneNow(0));
    AudioManager* a = AudioManager::Instance();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Object().Name(), "Audio A");
    EXPECT_TRUE(a->Object().Persistent());
    a->Play("Ambient");

    // Builds "Audio B" while the first manager is still the instance. The frame after the load
    // lets the newcomer's destruction take effect before it is looked up.
    ASSERT_TRUE(world.LoadSceneNow(1));
    StepFrames(1);
    EXPECT_EQ(AudioManager::Instance(), a);
    EXPECT_EQ(world.Find("Audio B"), nullptr);
    // The ambience started in the first scene plays on through the load.
    EXPECT_TRUE(a->sounds[0].source->IsPlaying());

    // The instance pointer must be cleared along with its manager, or later callers would reach a
    // destroyed object.
    world.Destroy(a->Object());
    StepFrames(1);
    EXPECT_EQ(AudioManager::Instance(), nullptr);
}

TEST(AudioCatalogue, TheShippedManagerCarriesTheGameNamesOverKnownClips)
{
    // The component types must be registered before scene text can create them from a template.
    game::RegisterPoolAndEffectComponents();
    World world;
    world.AddService(AudioSystem::Create(world, false));
    SceneFiles files(GAME_ASSETS_DIR);
    ASSERT_TRUE(files.BuildText(world, R"({"objects": [{"template": "AudioManager"}]})", "audio.json"))
        << (files.Errors().empty() ? "" : files.Errors()[0]);
    AudioManager* m = AudioManager::Instance();
    ASSERT_NE(m, nullptr);

    std::vector<std::string> names;
    const auto known = SynthClipNames();
    for (const Sound& s : m->sounds)
    {
        names.push_back(s.name);
        EXPECT_NE(std::find(known.begin(), known.end(), s.clip), known.end()) << s.name << ": " << s.clip;
        ASSERT_NE(s.source.Get(), nullptr);
    }
    for (const char* required : {"Fire", "BulletHit", "Laser", "AmbientAction", "Ambient"})
    {
        // Exactly one, because the first record of a name is the one played and a duplicate would
        // never be heard.
        EXPECT_EQ(std::count(names.begin(), names.end(), required), 1) << required;
    }
    // The beam and both ambiences run until stopped; shots and hits are one-offs. What plays is the source, so it
    // must carry the record's settings.
    for (const Sound& s : m->sounds)
    {
        const bool shouldLoop = s.name == "Laser" || s.name == "AmbientAction" || s.name == "Ambient";
        const AudioSource* source = s.source.Get();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->loop, shouldLoop) << s.name;
        EXPECT_EQ(source->clip, s.clip) << s.name;
        EXPECT_FLOAT_EQ(source->volume, s.volume) << s.name;
        EXPECT_FLOAT_EQ(source->pitch, s.pitch) << s.name;
    }
}

} // namespace
