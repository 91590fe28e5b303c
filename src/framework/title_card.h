#pragma once

#include "platform/core/component.h"

namespace game
{

/// The boot scene's title card: it survives the load of the stored scene, which the loader opens at once, stays up
/// over that scene's first moments, then fades out and removes itself. It never catches the pointer.
class TitleCard : public platform::Component
{
public:
    // Designer fields.
    /// Seconds the card stays whole after the boot scene opened.
    float holdSeconds = 0.8f;
    /// Seconds of its fade.
    float fadeSeconds = 0.7f;

    /// Survives scene loads and lets every graphic below it through to the pointer.
    void OnCreated() override;
    /// Starts the hold and the fade.
    void OnFirstFrame() override;
};

} // namespace game
