/*
 * Finds the first SDL device that can rumble and wraps it as a HapticDevice, trying joysticks
 * before haptic devices. The returned object owns both the open handle and one reference to the
 * SDL subsystems, and its destructor releases them. When the search finds nothing, the opener
 * drops that reference itself.
 */
#include "platform/audio/haptics.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>

namespace platform
{

namespace
{

// SDL counts references per subsystem, so each successful init with this mask needs one quit with
// the same mask.
constexpr Uint32 kSubsystems = SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC;

// Converts 0.02 s to 20 ms. Negative times become 0, and so does NaN, because std::max returns its
// first argument when the comparison fails.
Uint32 Millis(float seconds) { return static_cast<Uint32>(std::lround(std::max(0.0f, seconds) * 1000.0f)); }

// Maps 0..1 onto the full 16-bit range, so 0.5 becomes 32768. Clamping first keeps the cast from
// wrapping.
Uint16 Strength(float v) { return static_cast<Uint16>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f)); }

/// Game controllers: two motors, driven directly.
class JoystickRumble final : public HapticDevice
{
public:
    explicit JoystickRumble(SDL_Joystick* joystick) : _joystick(joystick) {}
    ~JoystickRumble() override
    {
        // The handle is closed while its subsystem is still up, hence before the quit.
        SDL_JoystickClose(_joystick);
        SDL_QuitSubSystem(kSubsystems);
    }
    JoystickRumble(const JoystickRumble&) = delete;
    JoystickRumble& operator=(const JoystickRumble&) = delete;

    void Rumble(float low, float high, float seconds) override
    {
        SDL_JoystickRumble(_joystick, Strength(low), Strength(high), Millis(seconds));
    }
    void Halt() override { SDL_JoystickRumble(_joystick, 0, 0, 0); }

private:
    SDL_Joystick* _joystick;
};

/// Phones and other haptic devices: one strength, so the stronger motor's share stands for both.
class DeviceRumble final : public HapticDevice
{
public:
    explicit DeviceRumble(SDL_Haptic* haptic) : _haptic(haptic) {}
    ~DeviceRumble() override
    {
        SDL_HapticClose(_haptic);
        SDL_QuitSubSystem(kSubsystems);
    }
    DeviceRumble(const DeviceRumble&) = delete;
    DeviceRumble& operator=(const DeviceRumble&) = delete;

    void Rumble(float low, float high, float seconds) override
    {
        SDL_HapticRumblePlay(_haptic, std::clamp(std::max(low, high), 0.0f, 1.0f), Millis(seconds));
    }
    void Halt() override { SDL_HapticRumbleStop(_haptic); }

private:
    SDL_Haptic* _haptic;
};

} // namespace

std::unique_ptr<HapticDevice> OpenSdlHapticDevice(std::string& error)
{
    if (SDL_InitSubSystem(kSubsystems) != 0)
    {
        error = SDL_GetError();
        return nullptr;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
    {
        if (SDL_Joystick* j = SDL_JoystickOpen(i))
        {
            if (SDL_JoystickHasRumble(j))
            {
                // The handle and the subsystem reference now belong to the returned object, so
                // neither is released here.
                return std::make_unique<JoystickRumble>(j);
            }
            SDL_JoystickClose(j);
        }
    }
    for (int i = 0; i < SDL_NumHaptics(); ++i)
    {
        if (SDL_Haptic* h = SDL_HapticOpen(i))
        {
            // SDL needs a successful rumble init before SDL_HapticRumblePlay can be used, so a
            // device that fails it is closed and passed over.
            if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
            {
                return std::make_unique<DeviceRumble>(h);
            }
            SDL_HapticClose(h);
        }
    }
    SDL_QuitSubSystem(kSubsystems);
    error = "no device that can rumble";
    return nullptr;
}

} // namespace platform
