#include "economy/collect_currency.h"

#include "framework/spawn.h"
#include "platform/core/locale.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/ui/graphics.h"

namespace game
{

void CollectCurrency::OnCreated()
{
    if (platform::Label* text = Object().GetComponentInChildren<platform::Label>(true))
    {
        _text = text->Self<platform::Label>();
        _textAlpha = text->Alpha();
    }
    if (platform::Image* image = Object().GetComponentInChildren<platform::Image>(true))
    {
        _image = image->Self<platform::Image>();
        _imageAlpha = image->Alpha();
    }
}

void CollectCurrency::SetIcon(platform::Sprite sprite, float amount)
{
    if (platform::Image* image = _image.Get())
    {
        image->SetSprite(sprite);
    }
    if (platform::Label* text = _text.Get())
    {
        text->SetText(platform::FormatGrouped(amount));
    }
}

void CollectCurrency::OnFirstFrame() { Start(); }

void CollectCurrency::OnEnabled()
{
    // A copy made afresh starts at its first frame; one the pool hands out again starts here, faded in again.
    if (!_started)
    {
        return;
    }
    if (platform::Label* text = _text.Get())
    {
        text->SetAlpha(_textAlpha);
    }
    if (platform::Image* image = _image.Get())
    {
        image->SetAlpha(_imageAlpha);
    }
    Start();
}

void CollectCurrency::Start()
{
    _started = true;
    const platform::Handle<CollectCurrency> self = Self<CollectCurrency>();
    GetWorld()
        .Tweens()
        .Delay(kDelay, platform::TweenTarget(Object().Ref()))
        .OnComplete(
            [self]
            {
                if (CollectCurrency* c = self.Get())
                {
                    c->Hop();
                }
            });
}

namespace
{

void FadeOut(platform::TweenEngine& tweens, platform::UiGraphic* g, float seconds)
{
    if (!g)
    {
        return;
    }
    const platform::Handle<platform::UiGraphic> h = g->Self<platform::UiGraphic>();
    tweens.Float(
        g->Alpha(), 0, seconds,
        [h](float a)
        {
            if (platform::UiGraphic* graphic = h.Get())
            {
                graphic->SetAlpha(a);
            }
        },
        platform::TweenTarget(h));
}

} // namespace

void CollectCurrency::Hop()
{
    platform::TweenEngine& tweens = GetWorld().Tweens();
    FadeOut(tweens, _image.Get(), kFade);
    FadeOut(tweens, _text.Get(), kFade);
    platform::Transform& t = Xform();
    const platform::ObjectRef me = Object().Ref();
    tweens.LocalJump(t, t.LocalPosition(), 1, 1, kFade)
        .OnComplete(
            [me]
            {
                if (platform::GameObject* o = me.Get())
                {
                    Despawn(*o);
                }
            });
}

} // namespace game
