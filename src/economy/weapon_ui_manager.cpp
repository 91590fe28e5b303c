/*
 * On the first frame, copies the card template once per weapon of the manager's list, hands each
 * copy its weapon, and keeps the copies' buttons in order, so that the stored index can pick one
 * to select. The steps depend on that order: selection needs the cards, and hiding comes last.
 * Without template, panel or manager no card is built, yet the shop is still hidden.
 */
#include "economy/weapon_ui_manager.h"

#include "economy/gun_button.h"
#include "economy/weapon_manager.h"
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
                // With the default spacing of (0, -300), the third card (i = 2) stands 600 below
                // the template.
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
    if (!_cards.empty() && manager)
    {
        // Card i shows weapon i; a stray stored selection marks the first card, whose weapon is always owned.
        const int index = manager->SelectedIndex();
        // With three cards, index 2 picks card 2, while -1 or 7 picks card 0.
        const size_t pick = index > 0 && static_cast<size_t>(index) < _cards.size() ? static_cast<size_t>(index) : 0;
        if (GunButton* selected = _cards[pick].Get())
        {
            selected->SelectWeapon();
        }
    }
    Object().SetActive(false);
}

} // namespace game
