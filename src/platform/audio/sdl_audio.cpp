#include "platform/audio/internal/mixer.h"

#include <SDL2/SDL.h>
#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace platform
{

namespace
{

class SdlAudioOutput final : public AudioOutput
{
public:
    explicit SdlAudioOutput(SDL_AudioDeviceID device) : _device(device) {}
    ~SdlAudioOutput() override
    {
        SDL_CloseAudioDevice(_device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    void Lock() override { SDL_LockAudioDevice(_device); }
    void Unlock() override { SDL_UnlockAudioDevice(_device); }

private:
    SDL_AudioDeviceID _device;
};

// Runs on SDL's audio thread with the device lock held, so the game thread never sees a half-mixed voice.
void SDLCALL Pull(void* user, Uint8* stream, int bytes)
{
    auto* mixer = static_cast<Mixer*>(user);
    const int frames = bytes / static_cast<int>(sizeof(float) * static_cast<size_t>(mixer->Channels()));
    mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

// ALSA's library prints its own complaints straight to stderr, eight lines on a machine with no sound card, before
// SDL gives up and says why in one. While SDL looks for a device ALSA's complaints are dropped: SDL's error says
// what went wrong, and the caller reports that.
class QuietAlsa
{
public:
#if defined(__linux__)
    QuietAlsa()
    {
        // The library SDL itself loads, if this machine has it; without it there is nothing to quieten.
        _library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
        if (_library)
        {
            _setHandler = reinterpret_cast<SetHandler>(dlsym(_library, "snd_lib_error_set_handler"));
        }
        if (_setHandler)
        {
            _setHandler(&Drop);
        }
    }
    ~QuietAlsa()
    {
        if (_setHandler)
        {
            // Null puts ALSA's own handler back: a device that fails later is heard of.
            _setHandler(nullptr);
        }
        if (_library)
        {
            dlclose(_library);
        }
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    static void Drop(const char*, int, const char*, int, const char*, ...) {}

    void* _library = nullptr;
    SetHandler _setHandler = nullptr;
#endif
};

} // namespace

std::unique_ptr<AudioOutput> OpenSdlAudioOutput(Mixer& mixer, std::string& error)
{
    [[maybe_unused]] const QuietAlsa quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = &Pull;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // The format stays float (SDL converts if the device wants another); rate and channel count follow the device.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
        nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device == 0)
    {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The callback is paused until now, so setting the format needs no lock.
    mixer.SetFormat(have.freq, have.channels);
    SDL_PauseAudioDevice(device, 0);
    return std::make_unique<SdlAudioOutput>(device);
}

} // namespace platform
