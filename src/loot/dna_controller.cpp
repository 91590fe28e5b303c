/*
 * Carries a screen token through pulse, rise and flight, ending in one DNA credited to the
 * currency ledger. The move flag gates the rise: the pulse's end sets it, and starting the flight
 * clears it. If the token's rectangle or the icon is missing, the flight becomes a plain wait with
 * the same credit at the end.
 */
#include "loot/dna_controller.h"

#include "economy/currency_manager.h"
#include "framework/chance.h"
#include "platform/core/object.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"

namespace game
{

void DnaController::OnCreated()
{
    if (auto* rect = Object().GetComponent<platform::UiRect>())
    {
        _rectTransform = rect->Self<platform::UiRect>();
    }
    FindIcon();
}

void DnaController::FindIcon()
{
    const EX_CurrencyManager* ledger = EX_CurrencyManager::Instance();
    const platform::Image* icon = ledger ? ledger->DnaIcon.Get() : nullptr;
    if (auto* rect = icon ? icon->Object().GetComponent<platform::UiRect>() : nullptr)
    {
        _dnaIconRect = rect->Self<platform::UiRect>();
    }
}

void DnaController::OnFirstFrame()
{
    if (_dnaIconRect.IsNull())
    {
        // The ledger may come later in the scene than the token.
        FindIcon();
    }
    platform::GameObject* background = _background.Get();
    if (!background)
    {
        _move = true;
        return;
    }
    const platform::Handle<DnaController> self = Self<DnaController>();
    GetWorld()
        .Tweens()
        .Scale(background->Xform(), background->Xform().LocalScale() * 2.0f, kPulseSeconds)
        .SetLoops(2, platform::LoopType::Yoyo)
        .OnComplete(
            [self]
            {
                if (DnaController* d = self.Get())
                {
                    d->_move = true;
                }
            });
}

void DnaController::OnFrame()
{
    if (!_move)
    {
        return;
    }
    platform::UiRect* rect = _rectTransform.Get();
    const platform::UiRect* icon = _dnaIconRect.Get();
    if (!rect || !icon)
    {
        // Nowhere to go: the token still brings its DNA.
        GoToDna();
        return;
    }
    const float perUnit = rect->PixelsPerUnit();
    platform::Vec2 at = rect->ScreenPosition();
    // At 2 pixels per unit and a 0.02 s frame this adds 2000 * 2 * 0.02 = 80 pixels; scaling by
    // perUnit keeps the speed the same in canvas units at any resolution.
    at.y += kRiseSpeed * perUnit * GetWorld().Clock().deltaTime;
    rect->SetScreenPosition(at);
    if (at.y >= icon->ScreenPosition().y + kRiseAbove * perUnit)
    {
        GoToDna();
    }
}

void DnaController::GoToDna()
{
    // Cleared first so that OnFrame neither moves the token during the flight nor calls this
    // again, which would credit twice.
    _move = false;
    platform::UiRect* rect = _rectTransform.Get();
    const platform::UiRect* icon = _dnaIconRect.Get();
    const platform::ObjectRef me = Object().Ref();
    // Captures only the object's reference and finds the ledger on arrival; with no ledger then,
    // nothing is credited but the token still goes.
    auto credit = [me]
    {
        if (EX_CurrencyManager* ledger = EX_CurrencyManager::Instance())
        {
            ledger->EarnDna(1);
        }
        if (platform::GameObject* o = me.Get())
        {
            o->GetWorld().Destroy(*o);
        }
    };
    const float delay = RandomRange(0, kMaxDelay);
    platform::TweenEngine& tweens = GetWorld().Tweens();
    if (!rect || !icon)
    {
        tweens.Delay(delay + kFlySeconds, platform::TweenTarget(me)).OnComplete(credit);
        return;
    }
    const platform::Handle<platform::UiRect> h = rect->Self<platform::UiRect>();
    // Both ends are fixed here, so an icon that moves later is not followed. InBack takes f below
    // 0 at first, drawing the token back away from the icon before it shoots in.
    const platform::Vec2 from = rect->ScreenPosition();
    const platform::Vec2 to = icon->ScreenPosition();
    tweens
        .Float(
            0, 1, kFlySeconds,
            [h, from, to](float f)
            {
                if (platform::UiRect* r = h.Get())
                {
                    r->SetScreenPosition(from + (to - from) * f);
                }
            },
            platform::TweenTarget(h))
        .SetEase(platform::Ease::InBack)
        .SetDelay(delay)
        .OnComplete(credit);
}

} // namespace game
