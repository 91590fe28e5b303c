#pragma once

#include "platform/audio/audio.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

#include <string>
#include <string_view>
#include <vector>

namespace game
{

/// One named sound of the game's catalogue, set in the scene.
struct Sound
{
    using SceneStruct = void;

    /// The name the game plays it by ("Fire", "BulletHit", "Laser", "AmbientAction", "Ambient").
    std::string name;
    /// The synthesized clip it plays (see platform::SynthClipNames).
    std::string clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    /// Made by the manager when it is created; not set in the scene.
    platform::Handle<platform::AudioSource> source;
};

/// Plays and stops the game's sounds by name. The first manager becomes `Instance` and survives scene loads; a
/// later one destroys its own object. Each sound gets its own source on the manager's object, so a sound played
/// again restarts while different sounds overlap. The overall volume is the listener's (the sound setting).
class AudioManager : public platform::Component
{
public:
    std::vector<Sound> sounds;

    /// The manager in charge, or null before the first one is created.
    static AudioManager* Instance() { return _instance.Get(); }

    /// Starts, from its beginning, the first sound named `name`; an unknown name does nothing.
    void Play(const std::string& name);
    /// Stops the first sound named `name`; an unknown name does nothing.
    void Stop(const std::string& name);

    /// Becomes Instance and gives every sound its source, or destroys its object when a manager is in charge.
    void OnCreated() override;
    /// Once the manager in charge is gone, Instance reads null until another is created.
    void OnDestroyed() override;

private:
    Sound* Find(std::string_view name);

    // A handle, not a pointer: once the manager's object is freed (or its world ends) it reads as null by itself.
    static inline platform::Handle<AudioManager> _instance;
};

} // namespace game
