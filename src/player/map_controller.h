#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/ui/sprites.h"

#include <vector>

namespace platform
{
class Slider;
class UiRect;
} // namespace platform

namespace game
{

class CaveController;

/// The map strip along the HUD's edge: a slider whose handle follows the player's z from where the player
/// started to the scene's end, and one icon per cave beside the strip at the cave's z, on the left for caves at
/// world x ≤ 0 and on the right for the others, showing the cave picture once the cave is discovered and a
/// question mark before.
class MapController : public platform::Component
{
public:
    /// Icons stand this far (the handle's units) to the side of the handle's anchor point.
    static constexpr float kIconSide = 15.0f;

    // Designer fields.
    /// The scene's end point; its z is the strip's far end.
    platform::ObjectRef _end;
    /// Parent of the icons: child i is cave i's icon.
    platform::Handle<platform::UiRect> _caves;
    platform::Sprite _caveSprite = platform::Sprite::Cave;
    platform::Sprite _questionMarkSprite = platform::Sprite::QuestionMark;

    /// Every cave's icon shows its cave's state (OnCaveDiscovered).
    void UpdateCave();
    /// The caves found on creation, in the order the world lists them.
    const std::vector<platform::Handle<CaveController>>& Caves() const { return _caveControllers; }
    /// The strip's slider, found among the strip's children.
    platform::Slider* StripSlider() const { return _slider.Get(); }

    /// Finds the slider.
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
    /// Builds the strip (with no player yet, at the first frame that has one).
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void Build();
    void PlaceIcon(size_t cave, const CaveController& controller);

    std::vector<platform::Handle<CaveController>> _caveControllers;
    platform::ObjectRef _player;
    platform::Handle<platform::Slider> _slider;
    bool _built = false;
};

} // namespace game
