#include "framework/backdrop.h"
#include "framework/ex_game_manager.h"
#include "framework/flow_seams.h"
#include "platform/core/object.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"

namespace game
{

namespace
{
constexpr float kShopTweenSeconds = 0.5f;
constexpr float kBackdropAlpha = 0.7f;
} // namespace

void EX_GameManager::OpenSuitShop()
{
    if (platform::GameObject* panel = suitShop.Get())
    {
        OpenShop(*panel);
    }
}

void EX_GameManager::OpenGunShop()
{
    if (platform::GameObject* panel = gunShop.Get())
    {
        OpenShop(*panel);
    }
}

void EX_GameManager::CloseSuitShop()
{
    if (platform::GameObject* panel = suitShop.Get())
    {
        CloseShop(*panel);
    }
}

void EX_GameManager::CloseGunShop()
{
    if (platform::GameObject* panel = gunShop.Get())
    {
        CloseShop(*panel);
    }
}

void EX_GameManager::OpenShop(platform::GameObject& panel)
{
    if (_closingShop && _closingPanel == panel.Ref())
    {
        // An open wins over this panel's close still in flight (a tab tapped back within its half second): the
        // close's end would otherwise hide the panel just opened. Its latch goes with it.
        GetWorld().Tweens().KillTarget(platform::TweenTarget(panel.Ref()));
        _closingShop = false;
        _closingPanel = {};
    }
    panel.SetActive(true);
    if (IIncrementalButtons* upgrades = FindInWorld<IIncrementalButtons>())
    {
        upgrades->SetIncrementalButtons();
    }
    const platform::ObjectRef ref = panel.Ref();
    GetWorld()
        .Tweens()
        .Scale(panel.Xform(), 1, kShopTweenSeconds)
        .SetEase(platform::Ease::OutBack)
        .OnComplete(
            [ref]
            {
                if (platform::GameObject* p = ref.Get())
                {
                    FadeBackdrop(*p, kBackdropAlpha, kShopTweenSeconds, platform::Ease::OutBack);
                }
            });
}

void EX_GameManager::CloseShop(platform::GameObject& panel)
{
    // One latch for both shops: a close button pressed again, or the other shop's, waits for this close to end.
    if (_closingShop)
    {
        return;
    }
    _closingShop = true;
    _closingPanel = panel.Ref();
    FadeBackdrop(panel, 0, kShopTweenSeconds);
    const platform::ObjectRef ref = panel.Ref();
    const platform::Handle<EX_GameManager> self = Self<EX_GameManager>();
    GetWorld()
        .Tweens()
        .Scale(panel.Xform(), 0, kShopTweenSeconds)
        .SetEase(platform::Ease::InBack)
        .OnComplete(
            [ref, self]
            {
                if (platform::GameObject* p = ref.Get())
                {
                    p->SetActive(false);
                }
                if (EX_GameManager* gm = self.Get())
                {
                    gm->_closingShop = false;
                    gm->_closingPanel = {};
                }
            });
}

} // namespace game
