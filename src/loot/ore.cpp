#include "loot/ore.h"

#include "economy/currency_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/spawn.h"
#include "loot/ore_deposit.h"
#include "platform/core/object.h"
#include "platform/core/random.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"

#include <cmath>
#include <numbers>

namespace game
{

void Ore::SetOreType(OreType type)
{
    const auto index = static_cast<int>(type);
    _oreType = index >= 0 && index < kOreTypeCount ? type : OreType::Ore1;
    _value = ValuesOf(_oreType).gemsPerPiece;
    platform::GameObject* models = _oreParent.Get();
    if (!models)
    {
        return;
    }
    for (int i = 0; i < models->Xform().ChildCount(); ++i)
    {
        models->Xform().Child(i).Object().SetActive(i == static_cast<int>(_oreType));
    }
    platform::Random& random = GetWorld().GetRandom();
    const platform::Vec3 degrees(static_cast<float>(random.RangeInclusive(0, 359)),
                                 static_cast<float>(random.RangeInclusive(0, 359)),
                                 static_cast<float>(random.RangeInclusive(0, 359)));
    models->Xform().SetLocalEulerAngles(degrees);
}

void Ore::OnCreated() { _scale = Xform().LocalScale(); }

void Ore::OnFirstFrame() { Hop(); }

void Ore::OnEnabled()
{
    // The pool puts a re-used piece in place before it switches it on; a new one waits for its first frame.
    if (_hopped)
    {
        Hop();
    }
}

void Ore::Hop()
{
    _hopped = true;
    Xform().SetLocalScale(_scale);
    // A random point of the unit circle, uniform in angle.
    const float angle = GetWorld().GetRandom().Range(0, 2 * std::numbers::pi_v<float>);
    const platform::Vec2 d(std::cos(angle), std::sin(angle));
    const platform::Vec3 p = Xform().Position();
    const platform::Vec3 end(p.x + kHopDistance * d.x, p.y, p.z + kHopDistance * d.y);
    const platform::Handle<Ore> self = Self<Ore>();
    GetWorld()
        .Tweens()
        .Jump(Xform(), end, kHopPower, 1, kHopSeconds)
        .SetEase(platform::Ease::OutQuad)
        .OnComplete(
            [self]
            {
                if (Ore* ore = self.Get())
                {
                    ore->StartWait(kWaitSeconds,
                                   [self]
                                   {
                                       if (Ore* o = self.Get())
                                       {
                                           o->FlyToPlayer();
                                       }
                                   });
                }
            });
}

void Ore::FlyToPlayer()
{
    const EX_GameManager* manager = EX_GameManager::Instance();
    platform::GameObject* player = manager ? manager->player.Get() : nullptr;
    if (!player)
    {
        // Nobody to fly to: the gems are credited where the piece lies.
        Arrive();
        return;
    }
    // Riding under the player for the last stretch, the piece reaches it even while it runs.
    Object().SetParent(player, true);
    const platform::Handle<Ore> self = Self<Ore>();
    GetWorld()
        .Tweens()
        .LocalMove(Xform(), platform::Vec3(0, 1, 0), kFlySeconds)
        .OnComplete(
            [self]
            {
                if (Ore* ore = self.Get())
                {
                    ore->Arrive();
                }
            });
}

void Ore::Arrive()
{
    if (EX_CurrencyManager* ledger = EX_CurrencyManager::Instance())
    {
        ledger->EarnGem(_value);
    }
    const platform::ObjectRef self = Object().Ref();
    GetWorld()
        .Tweens()
        .Scale(Xform(), 0.0f, kShrinkSeconds)
        .OnComplete(
            [self]
            {
                if (platform::GameObject* o = self.Get())
                {
                    // Back to the scene's pool when it pools pieces: mining and chests drop them by the dozen.
                    Despawn(*o);
                }
            });
}

} // namespace game
