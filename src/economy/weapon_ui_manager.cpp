#include "economy/weapon_ui_manager.h"

#include "economy/gun_button.h"
#include "economy/weapon_manager.h"
#include "framework/save_keys.h"
#include "platform/core/store.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"

namespace game
{

void WeaponUIManager::OnFirstFrame()
{
    platform::GameObject* card = _gunButton.Get();
    platform::GameObject* panel = _panel.Get();
    WeaponManager* manager = WeaponManager::Instance();
    _cards.clear();
    if (card && panel && manager)
    {
        const platform::UiRect* templateRect = card->GetComponent<platform::UiRect>();
        int i = 0;
        for (struct WeaponSO* w : manager->weaponSOList())
        {
            platform::GameObject& copy = GetWorld().Instantiate(*card, panel);
            copy.SetActive(true);
            if (platform::UiRect* rect = copy.GetComponent<platform::UiRect>(); rect && templateRect)
            {
                rect->SetAnchoredPosition(templateRect->AnchoredPosition() + cardSpacing * static_cast<float>(i));
            }
            if (GunButton* button = copy.GetComponent<GunButton>())
            {
                button->SetWeaponSO(w);
                _cards.push_back(button->Self<GunButton>());
            }
            ++i;
        }
    }
    if (panel)
    {
        platform::Transform& t = panel->Xform();
        platform::Vec3 p = t.LocalPosition();
        p.y = -1000;
        t.SetLocalPosition(p);
    }
    if (!_cards.empty())
    {
        const int stored = GetWorld().Store().GetInt(keys::SelectedWeapon, 0);
        // A stray stored index selects the first card, whose weapon is always owned.
        const bool inRange = stored >= 0 && stored < static_cast<int>(_cards.size());
        if (GunButton* selected = _cards[inRange ? static_cast<size_t>(stored) : 0].Get())
        {
            selected->SelectWeapon();
        }
    }
    Object().SetActive(false);
}

} // namespace game
