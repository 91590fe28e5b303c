#pragma once

namespace game
{

/// What upgrades ask of the player's suit: rebuild its look from the stored levels. The suit component of the
/// player implements it; while a scene's player has none, a refresh does nothing.
class ISuitOutfit
{
public:
    virtual ~ISuitOutfit() = default;
    /// Rebuilds the boots, tank, helmet and jetpack from the stored levels and flags; main thread only.
    virtual void SetOutfit() = 0;
};

/// Calls SetOutfit on the suit found on the game manager's player or below it (inactive parts included).
void RefreshPlayerSuit();

} // namespace game
