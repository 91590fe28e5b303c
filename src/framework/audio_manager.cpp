/*
 * Gives each listed sound an audio source on the manager's own object, then starts and stops those
 * sources by name. The settings are copied once, in OnCreated, so a later change to a Sound does
 * not reach its source. A missing name or source makes Play and Stop do nothing.
 */
#include "framework/audio_manager.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace game
{

void AudioManager::OnCreated()
{
    // A manager that is already being destroyed does not count, so its replacement can take over.
    if (AudioManager* current = _instance.Get(); current && current != this && !current->IsDestroying())
    {
        GetWorld().Destroy(Object());
        return;
    }
    _instance = Self<AudioManager>();
    GetWorld().MarkPersistent(Object());
    for (Sound& s : sounds)
    {
        auto& source = Object().AddComponent<platform::AudioSource>();
        source.clip = s.clip;
        source.volume = s.volume;
        source.pitch = s.pitch;
        source.loop = s.loop;
        source.label = s.name;
        s.source = source.Self<platform::AudioSource>();
    }
}

void AudioManager::OnDestroyed()
{
    // A duplicate destroys itself too, and must not clear the handle of the manager in charge.
    if (_instance.Get() == this)
    {
        _instance = {};
    }
}

Sound* AudioManager::Find(std::string_view name)
{
    for (Sound& s : sounds)
    {
        if (s.name == name)
        {
            return &s;
        }
    }
    return nullptr;
}

void AudioManager::Play(const std::string& name)
{
    if (Sound* s = Find(name))
    {
        if (platform::AudioSource* source = s->source.Get())
        {
            source->Play();
        }
    }
}

void AudioManager::Stop(const std::string& name)
{
    if (Sound* s = Find(name))
    {
        if (platform::AudioSource* source = s->source.Get())
        {
            source->Stop();
        }
    }
}

} // namespace game
