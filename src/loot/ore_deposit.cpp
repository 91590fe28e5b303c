#include "loot/ore_deposit.h"

#include "economy/dp_manager.h"
#include "framework/audio_manager.h"
#include "framework/event_manager.h"
#include "framework/save_keys.h"
#include "loot/ore.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"
#include "platform/ui/graphics.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace game
{

namespace
{

constexpr std::array<OreTypeValues, kOreTypeCount> kOreTable{{
    {3, 5, 1},
    {15, 10, 5},
    {30, 15, 10},
}};

constexpr float kPunch = 0.2f;
constexpr float kPunchSeconds = 0.1f;
constexpr float kBurstSwell = 1.2f;
constexpr float kBurstStepSeconds = 0.1f;

bool LaserUnlocked()
{
    const DPManager* dp = DPManager::Instance();
    return dp && dp->LaserActive();
}

} // namespace

const OreTypeValues& ValuesOf(OreType type)
{
    const auto i = static_cast<size_t>(type);
    return i < kOreTable.size() ? kOreTable[i] : kOreTable[0];
}

void OreDeposit::SetOreType(OreType type)
{
    const auto index = static_cast<int>(type);
    _oreType = index >= 0 && index < kOreTypeCount ? type : OreType::Ore1;
    if (platform::GameObject* models = _oreParent.Get())
    {
        for (int i = 0; i < models->Xform().ChildCount(); ++i)
        {
            models->Xform().Child(i).Object().SetActive(false);
        }
        if (static_cast<int>(_oreType) < models->Xform().ChildCount())
        {
            models->Xform().Child(static_cast<int>(_oreType)).Object().SetActive(true);
        }
    }
    const OreTypeValues& v = ValuesOf(_oreType);
    _oreMaxHealth = v.maxHealth;
    _oreCount = v.pieces;
}

void OreDeposit::SetOreCurrentHealth(float value)
{
    _oreCurrentHealth = value;
    const float fraction = _oreMaxHealth > 0 ? std::clamp(value / _oreMaxHealth, 0.0f, 1.0f) : 0.0f;
    if (platform::Image* fill = _healthBar.Get())
    {
        fill->SetFillAmount(fraction);
    }
    // The crystals wear down as they are mined, so a deposit shows how much is left without its bar.
    if (platform::GameObject* models = _oreParent.Get())
    {
        models->Xform().SetLocalScale(platform::Vec3(kSpentModelScale + (1 - kSpentModelScale) * fraction));
    }
}

bool OreDeposit::Depleted() const
{
    const platform::CapsuleCollider* c = _collider.Get();
    return _depleted || (c && !c->Enabled());
}

void OreDeposit::OnCreated()
{
    if (platform::CapsuleCollider* c = Object().GetComponent<platform::CapsuleCollider>())
    {
        _collider = c->Self<platform::CapsuleCollider>();
    }
    SetOreType(_oreType);
    SetOreCurrentHealth(_oreMaxHealth);
    _oreToDrop = _oreCount > 0 ? _oreMaxHealth / static_cast<float>(_oreCount) : _oreMaxHealth;
    _nextOreDropHealth = _oreMaxHealth - _oreToDrop;
}

void OreDeposit::OnFirstFrame()
{
    HideHealthBar();
    HideLaserRequire();
}

void OreDeposit::Hit(float damage)
{
    if (Depleted() || std::isnan(damage))
    {
        return;
    }
    SetOreCurrentHealth(std::clamp(_oreCurrentHealth - damage, 0.0f, _oreMaxHealth));
    ShowHealthBarTemporarily();
    CheckOreToDrop();
    if (_oreCurrentHealth <= 0)
    {
        HandleOreDepletion();
        if (AudioManager* audio = AudioManager::Instance())
        {
            audio->Stop("Laser");
        }
    }
}

void OreDeposit::CheckOreToDrop()
{
    if (_oreCurrentHealth > _nextOreDropHealth)
    {
        return;
    }
    while (_oreCount > 0)
    {
        DropOre();
        --_oreCount;
        _nextOreDropHealth = std::clamp(_nextOreDropHealth - _oreToDrop, 0.0f, _oreMaxHealth);
        if (_oreCurrentHealth > _nextOreDropHealth)
        {
            break;
        }
    }
}

void OreDeposit::DropOre()
{
    // Once the burst runs, completing it would cut its shrink and the destruction after it.
    if (!_bursting)
    {
        GetWorld().Tweens().CompleteTarget(platform::TweenTarget(Object().Ref()), false);
    }
    AnimateOreInteraction();
    const platform::GameObject* tpl = _oreTemplate.Get();
    if (!tpl)
    {
        return;
    }
    platform::GameObject& piece = GetWorld().Instantiate(*tpl);
    piece.Xform().SetPositionAndRotation(Xform().Position(), platform::Quat(1, 0, 0, 0));
    if (Ore* ore = piece.GetComponent<Ore>())
    {
        ore->SetOreType(_oreType);
    }
}

void OreDeposit::AnimateOreInteraction()
{
    if (_oreCurrentHealth <= 0)
    {
        PlayDepletionAnimationAndDestroy();
        return;
    }
    GetWorld().Tweens().PunchScale(Xform(), platform::Vec3(kPunch), kPunchSeconds, 1, 0);
}

void OreDeposit::HandleOreDepletion()
{
    _depleted = true;
    if (platform::CapsuleCollider* c = _collider.Get())
    {
        c->SetEnabled(false);
    }
    if (platform::GameObject* wall = _oreWall.Get())
    {
        wall->SetActive(false);
    }
    EventManager::OnOreDepositDepleted.Raise();
    PlayDepletionAnimationAndDestroy();
}

void OreDeposit::PlayDepletionAnimationAndDestroy()
{
    // Every piece dropped at zero health asks for the burst, and so does the depletion: one is enough.
    if (_bursting)
    {
        return;
    }
    _bursting = true;
    const platform::ObjectRef self = Object().Ref();
    platform::TweenEngine& tweens = GetWorld().Tweens();
    tweens.Scale(Xform(), Xform().LocalScale() * kBurstSwell, kBurstStepSeconds)
        .OnComplete(
            [self]
            {
                platform::GameObject* o = self.Get();
                if (!o)
                {
                    return;
                }
                o->GetWorld()
                    .Tweens()
                    .Scale(o->Xform(), 0.0f, kBurstStepSeconds)
                    .OnComplete(
                        [self]
                        {
                            if (platform::GameObject* gone = self.Get())
                            {
                                gone->GetWorld().Destroy(*gone);
                            }
                        });
            });
}

platform::GameObject* OreDeposit::BarFrame() const
{
    const platform::Image* fill = _healthBar.Get();
    return fill ? fill->Object().Parent() : nullptr;
}

void OreDeposit::SetRadius(float radius)
{
    if (platform::CapsuleCollider* c = _collider.Get())
    {
        c->radius = radius;
    }
}

void OreDeposit::ShowHealthBar()
{
    if (_healthBarActive)
    {
        return;
    }
    SetRadius(kMinedRadius);
    _healthBarActive = true;
    if (platform::GameObject* frame = BarFrame())
    {
        GetWorld().Tweens().Scale(frame->Xform(), 1.0f, kBarScaleSeconds).SetEase(platform::Ease::OutBack);
    }
}

void OreDeposit::HideHealthBar()
{
    if (!_healthBarActive)
    {
        return;
    }
    _healthBarActive = false;
    SetRadius(kRestingRadius);
    if (platform::GameObject* frame = BarFrame())
    {
        GetWorld().Tweens().Scale(frame->Xform(), 0.0f, kBarScaleSeconds).SetEase(platform::Ease::InBack);
    }
}

void OreDeposit::ShowHealthBarTemporarily()
{
    if (platform::GameObject* frame = BarFrame())
    {
        frame->SetActive(true);
    }
    CancelInvoke(kHideHealthBar);
    const platform::Handle<OreDeposit> self = Self<OreDeposit>();
    Invoke(kHideHealthBar, kBarStay,
           [self]
           {
               if (OreDeposit* d = self.Get())
               {
                   d->HideHealthBar();
               }
           });
}

void OreDeposit::Selected()
{
    ShowHealthBar();
    const platform::Handle<OreDeposit> self = Self<OreDeposit>();
    Invoke(kHideHealthBar, kBarStay,
           [self]
           {
               if (OreDeposit* d = self.Get())
               {
                   d->HideHealthBar();
               }
           });
}

void OreDeposit::Deselected()
{
    HideHealthBar();
    CancelInvoke(kHideHealthBar);
}

void OreDeposit::ShowLaserRequire()
{
    if (_laserRequiredActive)
    {
        return;
    }
    _laserRequiredActive = true;
    if (platform::GameObject* notice = _laserRequired.Get())
    {
        platform::TweenEngine& tweens = GetWorld().Tweens();
        tweens.CompleteTarget(platform::TweenTarget(notice->Ref()));
        tweens.Scale(notice->Xform(), 1.0f, kNoticeScaleSeconds).SetEase(platform::Ease::OutBack);
    }
}

void OreDeposit::HideLaserRequire()
{
    if (!_laserRequiredActive)
    {
        return;
    }
    _laserRequiredActive = false;
    if (platform::GameObject* notice = _laserRequired.Get())
    {
        platform::TweenEngine& tweens = GetWorld().Tweens();
        tweens.CompleteTarget(platform::TweenTarget(notice->Ref()));
        tweens.Scale(notice->Xform(), 0.0f, kNoticeScaleSeconds).SetEase(platform::Ease::InBack);
    }
}

void OrePlayerCollider::OnCreated()
{
    if (OreDeposit* d = Object().GetComponentInParent<OreDeposit>())
    {
        _oreDeposit = d->Self<OreDeposit>();
    }
}

void OrePlayerCollider::OnTriggerEntered(platform::Collider& /*other*/)
{
    if (LaserUnlocked())
    {
        return;
    }
    platform::KeyValueStore& store = GetWorld().Store();
    if (store.GetInt(keys::FirstOreInteract, 0) == 0)
    {
        store.SetInt(keys::FirstOreInteract, 1);
    }
    if (OreDeposit* d = _oreDeposit.Get())
    {
        d->ShowLaserRequire();
    }
}

void OrePlayerCollider::OnTriggerLeft(platform::Collider& /*other*/)
{
    if (LaserUnlocked())
    {
        return;
    }
    if (OreDeposit* d = _oreDeposit.Get())
    {
        d->HideLaserRequire();
    }
}

} // namespace game
