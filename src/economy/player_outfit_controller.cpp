/*
 * Dresses the player's suit from the upgrade levels. LookAt turns a level into model, colour and
 * slot numbers, Dress applies them to one piece, and SetOutfit runs both for each piece after
 * settling the jetpack. Calling SetOutfit again with unchanged levels gives the same look, so it
 * can serve as the refresh after a purchase.
 */
#include "economy/player_outfit_controller.h"

#include "economy/dp_manager.h"
#include "platform/core/object.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"

#include <algorithm>
#include <fmt/format.h>

namespace game
{

namespace
{

/// Every renderer of `object` and below, inactive ones included.
void SwitchRenderers(platform::GameObject& object, bool on)
{
    for (const auto& c : object.Components())
    {
        if (auto* renderer = dynamic_cast<platform::MeshRenderer*>(c.get()))
        {
            renderer->SetEnabled(on);
        }
    }
    for (platform::GameObject* child : object.Children())
    {
        SwitchRenderers(*child, on);
    }
}

} // namespace

PlayerOutfitController::Look PlayerOutfitController::LookAt(int level, int slot, int lastSlot)
{
    // Without this a negative level would give a negative remainder, and with it a negative colour
    // index.
    const int l = std::max(level, 0);
    Look look;
    // Level 12 gives model 2 and colour 2; level 23 gives model 4, colour 3 and lastSlot.
    look.model = std::min(l / kModels, kModels - 1);
    look.colour = l % kColours;
    look.slot = look.model == kModels - 1 ? lastSlot : slot;
    return look;
}

void PlayerOutfitController::OnFirstFrame() { SetOutfit(); }

void PlayerOutfitController::SetOutfit()
{
    const DPManager* tuning = DPManager::Instance();
    _jetPackActive = tuning && tuning->JetpackActive();
    if (_jetPackActive)
    {
        if (platform::GameObject* tanks = _tanks.Get())
        {
            for (platform::GameObject* tank : tanks->Children())
            {
                // Renderers are switched off rather than objects because Dress activates a tank
                // again further down; with its renderers disabled it stays unseen.
                SwitchRenderers(*tank, false);
            }
        }
    }
    if (platform::GameObject* jetPack = _jetPack.Get())
    {
        jetPack->SetActive(_jetPackActive);
    }

    const int speed = tuning ? tuning->SpeedLevel() : 0;
    const int oxygen = tuning ? tuning->OxygenLevel() : 0;
    const int armor = tuning ? tuning->ArmorLevel() : 0;
    Dress(_boots, BootsAt(speed));
    Dress(_otherBoots, BootsAt(speed));
    Dress(_tanks, TankAt(oxygen));
    Dress(_helmets, HelmetAt(armor));
}

void PlayerOutfitController::Dress(const platform::ObjectRef& piece, const Look& look)
{
    platform::GameObject* models = piece.Get();
    if (!models)
    {
        return;
    }
    const std::vector<platform::GameObject*>& children = models->Children();
    for (platform::GameObject* model : children)
    {
        // Every model goes off first, so at most one is showing afterwards, whichever was worn
        // before.
        model->SetActive(false);
    }
    // A piece with too few models ends up with none shown.
    if (look.model >= static_cast<int>(children.size()))
    {
        return;
    }
    platform::GameObject& model = *children[static_cast<size_t>(look.model)];
    model.SetActive(true);
    platform::MeshRenderer* renderer = model.GetComponentInChildren<platform::MeshRenderer>(true);
    platform::Material* slot = renderer ? renderer->GetMaterial(look.slot) : nullptr;
    // A missing renderer, a missing slot or a short colour list leaves the model visible in the
    // material it had, and the trace names the model.
    if (!slot || look.colour >= static_cast<int>(_materials.size()))
    {
        GetWorld().GetTrace().Log(
            fmt::format("{}: no colour {} for material slot {}", model.Path(), look.colour, look.slot));
        return;
    }
    *slot = _materials[static_cast<size_t>(look.colour)];
}

} // namespace game
