#pragma once

#include "economy/suit_outfit.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/mesh_renderer.h"

#include <vector>

namespace game
{

/// The player's suit: boots, oxygen tank and helmet change colour with every upgrade level and model every five
/// levels (speed, oxygen and armour), and the jetpack replaces the tank once it has been won.
class PlayerOutfitController : public platform::Component, public ISuitOutfit
{
public:
    /// Models per piece; from level 20 on the fifth stays and only the colour cycles.
    static constexpr int kModels = 5;
    /// Colours cycled through, one per level.
    static constexpr int kColours = 5;

    // Designer fields.
    /// The colour of a level whose remainder by 5 is i is entry i; at least five.
    std::vector<platform::Material> _materials;
    /// Each of the three holds five child models, index 0 to 4.
    platform::ObjectRef _boots;
    platform::ObjectRef _tanks;
    platform::ObjectRef _helmets;
    /// The second leg's boots: five models that follow `_boots` (this character's legs move apart).
    platform::ObjectRef _otherBoots;
    /// The jetpack model.
    platform::ObjectRef _jetPack;
    /// Whether the jetpack is worn; set by SetOutfit.
    bool _jetPackActive = false;

    /// Which model a piece shows at a level, and which material slot of it takes which colour.
    struct Look
    {
        int model = 0;
        int colour = 0;
        int slot = 0;
    };
    /// The look of a piece at `level`: model min(level / 5, 4), colour level mod 5, in `slot`, or in `lastSlot` on
    /// the fifth model. A level below 0 (never stored by the game) dresses as level 0.
    static Look LookAt(int level, int slot, int lastSlot);
    /// Boots by the speed level: slot 1, slot 0 on the fifth model.
    static Look BootsAt(int speedLevel) { return LookAt(speedLevel, 1, 0); }
    /// Tank by the oxygen level: slot 1, slot 2 on the fifth model.
    static Look TankAt(int oxygenLevel) { return LookAt(oxygenLevel, 1, 2); }
    /// Helmet by the armour level: slot 0, slot 1 on the fifth model.
    static Look HelmetAt(int armorLevel) { return LookAt(armorLevel, 0, 1); }

    /// Dresses the suit from the stored levels.
    void OnFirstFrame() override;
    /// Wears the jetpack exactly when "JetPackActive" is 1 (hiding the tank for good in this scene), then shows
    /// the boots, tank and helmet of the stored speed, oxygen and armour levels in their colours.
    void SetOutfit() override;

private:
    void Dress(const platform::ObjectRef& piece, const Look& look);
};

} // namespace game
