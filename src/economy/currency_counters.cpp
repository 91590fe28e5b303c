#include "economy/collect_currency.h"
#include "economy/currency_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "framework/spawn.h"
#include "platform/core/world.h"
#include "platform/ui/graphics.h"

#include <fmt/format.h>

namespace game
{

namespace
{

constexpr float kAway = 100;
constexpr float kSlide = 0.25f;
constexpr float kCloseSlide = 0.2f;
constexpr float kPunchScale = 1.5f;
constexpr float kPunchTime = 0.1f;

/// The counter's close timer is named after its icon, so each counter has its own.
platform::TweenId CloseId(const platform::Image& icon)
{
    char buffer[40];
    const auto end = fmt::format_to_n(buffer, sizeof buffer, "close{}", icon.Self().Key());
    return platform::TweenId(std::string_view(buffer, end.size));
}

platform::TweenTarget TargetOf(const platform::GameObject& o) { return platform::TweenTarget(o.Ref()); }

} // namespace

void EX_CurrencyManager::SlidePanel(platform::Image* icon, float x, float seconds, platform::Ease ease)
{
    platform::GameObject* panel = icon ? icon->Object().Parent() : nullptr;
    if (panel)
    {
        GetWorld().Tweens().LocalMoveX(panel->Xform(), x, seconds).SetEase(ease);
    }
}

void EX_CurrencyManager::ShowCurrency()
{
    for (Currency c : {Currency::Money, Currency::Dna, Currency::Gem, Currency::Fuel, Currency::Key})
    {
        SlidePanel(IconOf(c), 0, kSlide, platform::Ease::InBack);
    }
}

void EX_CurrencyManager::CloseCurrency()
{
    SlidePanel(IconOf(Currency::Money), kAway, kSlide, platform::Ease::InBack);
    for (Currency c : {Currency::Dna, Currency::Gem, Currency::Fuel, Currency::Key})
    {
        SlidePanel(IconOf(c), -kAway, kSlide, platform::Ease::InBack);
    }
}

void EX_CurrencyManager::CloseCurrency(platform::Transform& text)
{
    platform::GameObject* panel = text.Object().Parent();
    if (!panel)
    {
        return;
    }
    platform::TweenEngine& tweens = GetWorld().Tweens();
    tweens.CompleteTarget(TargetOf(*panel));
    const platform::ObjectRef holder = panel->Parent() ? panel->Parent()->Ref() : platform::ObjectRef();
    tweens.LocalMoveX(panel->Xform(), kAway, kCloseSlide)
        .OnComplete(
            [holder]
            {
                if (platform::GameObject* h = holder.Get())
                {
                    h->SetActive(false);
                }
            });
}

void EX_CurrencyManager::OpenCurrency(platform::Transform& /*text*/) {}

void EX_CurrencyManager::PunchIcon(platform::Image& icon)
{
    platform::TweenEngine& tweens = GetWorld().Tweens();
    platform::Transform& t = icon.Xform();
    tweens.CompleteTarget(TargetOf(icon.Object()));
    tweens.Scale(t, t.LocalScale() * kPunchScale, kPunchTime).SetLoops(2, platform::LoopType::Yoyo);
}

void EX_CurrencyManager::AnimIcon(platform::Image& icon, float value)
{
    EX_GameManager* gm = EX_GameManager::Instance();
    platform::GameObject* player = gm ? gm->player.Get() : nullptr;
    platform::GameObject* floating = collectoCurrency.Get();
    if (player && floating)
    {
        // Pooled when the scene pools it: a hard creature's DNA comes in by the hundred.
        platform::GameObject* copy = SpawnLocal(floating, *player, floating->Xform().LocalPosition());
        if (CollectCurrency* amount = copy ? copy->GetComponent<CollectCurrency>() : nullptr)
        {
            amount->SetIcon(icon.sprite, value);
        }
    }

    if (!IsInGame)
    {
        PunchIcon(icon);
        return;
    }
    platform::GameObject* panel = icon.Object().Parent();
    if (!panel)
    {
        PunchIcon(icon);
        return;
    }
    platform::TweenEngine& tweens = GetWorld().Tweens();
    // A close slide still running finishes first (and switches the holder off), then the counter comes back.
    tweens.CompleteTarget(TargetOf(*panel));
    const platform::TweenId closeId = CloseId(icon);
    tweens.Kill(closeId);
    if (platform::GameObject* holder = panel->Parent())
    {
        holder->SetActive(true);
    }
    const platform::Handle<EX_CurrencyManager> self = Self<EX_CurrencyManager>();
    const platform::Handle<platform::Image> iconRef = icon.Self<platform::Image>();
    tweens.LocalMoveX(panel->Xform(), 0, kCounterOpen)
        .OnComplete(
            [self, iconRef, closeId]
            {
                EX_CurrencyManager* ledger = self.Get();
                platform::Image* i = iconRef.Get();
                if (!ledger || !i)
                {
                    return;
                }
                TimedWait(
                    kCounterStay,
                    [self, iconRef]
                    {
                        EX_CurrencyManager* l = self.Get();
                        platform::Image* ic = iconRef.Get();
                        if (l && ic)
                        {
                            l->CloseCurrency(ic->Xform());
                        }
                    },
                    closeId);
                ledger->PunchIcon(*i);
            });
}

} // namespace game
