#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/sprites.h"

namespace platform
{
class Image;
class Label;
} // namespace platform

namespace game
{

/// The floating amount raised above the player by each earn: an icon and a whole number that hop, fade and
/// remove themselves.
class CollectCurrency : public platform::Component
{
public:
    static constexpr float kDelay = 0.1f;
    static constexpr float kFade = 0.5f;

    /// The first label and the first image among the element's children, found on creation, and their alphas.
    void OnCreated() override;
    /// After 0.1 s: fades both to alpha 0 and hops once back onto its own place over 0.5 s, then goes.
    void OnFirstFrame() override;
    /// The same for one the object pool hands out again, its alphas back as they were made.
    void OnEnabled() override;

    /// Shows `sprite` and `amount` as a whole number with group separators ("N0").
    void SetIcon(platform::Sprite sprite, float amount);

private:
    void Hop();
    void Start();

    platform::Handle<platform::Label> _text;
    platform::Handle<platform::Image> _image;
    float _textAlpha = 1;
    float _imageAlpha = 1;
    bool _started = false;
};

} // namespace game
