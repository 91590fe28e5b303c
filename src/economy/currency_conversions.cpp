// The ledger's conversions at stations: DNA and gems into money, fuel into the rover, keys into chests, with the
// objects that fly between the player and the station while the balances count.

#include "economy/currency_manager.h"
#include "economy/player_stat_manager.h"
#include "framework/chance.h"
#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "framework/spawn.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/world.h"
#include "platform/physics/collision_world.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"

#include <algorithm>
#include <cmath>

namespace game
{

namespace
{

constexpr float kMinJump = 0.5f;
constexpr float kMaxJump = 2;
constexpr int kBurstCount = 20;
constexpr int kMaxBurstItems = 10;
constexpr float kBurstHeight = 0.5f;
constexpr float kBurstPower = 2;
constexpr float kMaxBurstDelay = 0.5f;
constexpr float kGemRate = 3;

platform::GameObject* ThePlayer()
{
    EX_GameManager* gm = EX_GameManager::Instance();
    return gm ? gm->player.Get() : nullptr;
}

/// How many items fly for a balance: a fractional one rounds up, a negative or NaN one flies none.
int ItemCount(float balance, int most)
{
    if (!(balance > 0))
    {
        return 0;
    }
    return static_cast<int>(std::ceil(std::min(balance, static_cast<float>(most))));
}

/// A random child of `o` to land on, or `o` itself when it has none (a station set up without slots).
platform::GameObject& RandomSlot(platform::GameObject& o)
{
    const auto& slots = o.Children();
    if (slots.empty())
    {
        return o;
    }
    return *slots[static_cast<size_t>(RandomInt(0, static_cast<int>(slots.size()) - 1))];
}

/// Where money lands on the player: the slots under its child 4, or the player itself.
platform::GameObject& MoneySlots(platform::GameObject& player)
{
    const auto& children = player.Children();
    const auto i = static_cast<size_t>(EX_CurrencyManager::kMoneySlotsChild);
    return i < children.size() ? *children[i] : player;
}

void DespawnRef(platform::ObjectRef ref)
{
    if (platform::GameObject* o = ref.Get())
    {
        Despawn(*o);
    }
}

} // namespace

void EX_CurrencyManager::ConvertDnaToMoney(platform::Transform& station)
{
    const PlayerStatManager* stats = PlayerStatManager::Instance();
    EX_GameManager* gm = EX_GameManager::Instance();
    Convert(Currency::Dna, stats ? stats->Income() : 0.0f, station, gm ? gm->dnaTemplate3d : platform::ObjectRef{});
}

void EX_CurrencyManager::ConvertGemToMoney(platform::Transform& station)
{
    const PlayerStatManager* stats = PlayerStatManager::Instance();
    EX_GameManager* gm = EX_GameManager::Instance();
    Convert(Currency::Gem, kGemRate * (stats ? stats->Income() : 0.0f), station,
            gm ? gm->gemTemplate : platform::ObjectRef{});
}

void EX_CurrencyManager::Convert(Currency source, float rate, platform::Transform& station, platform::ObjectRef tpl)
{
    const float amount = Balance(source);
    // A rate broken by stored data (not a number, or below zero) would take the DNA for nothing or take money
    // away: the DNA stays until the rate is sound again.
    if (_converting || amount <= 0 || !(rate >= 0) || !std::isfinite(rate))
    {
        return;
    }
    SpawnDnaToMoney3D(station, tpl, amount);
    _converting = true;
    _conversion = Conversion{};
    _conversion.source = source;
    _conversion.amount = amount;
    _conversion.gain = SaturateAmount(amount * rate);
    _conversion.startMoney = Money();
    _conversion.writtenSource = amount;
    _conversion.writtenMoney = _conversion.startMoney;
    const platform::Handle<EX_CurrencyManager> self = Self<EX_CurrencyManager>();
    // One count drives both balances: they move in step, so at every step the DNA gone and the money come agree.
    GetWorld()
        .Tweens()
        .Float(
            0, 1, kConvertSeconds,
            [self](float f)
            {
                if (EX_CurrencyManager* ledger = self.Get())
                {
                    ledger->ConversionStep(f);
                }
            },
            platform::TweenTarget(self))
        .OnComplete(
            [self]
            {
                if (EX_CurrencyManager* ledger = self.Get())
                {
                    ledger->ConversionStep(1);
                    ledger->_converting = false;
                }
            });
}

void EX_CurrencyManager::ConversionStep(float f)
{
    Conversion& c = _conversion;
    // Whatever was written by others since the last step stays on top of the count.
    c.extraSource += Balance(c.source) - c.writtenSource;
    c.extraMoney += Money() - c.writtenMoney;
    // Both balances in one commit: a crash mid-count never leaves DNA gone without its money, or the reverse.
    platform::StoreTransaction step(Store());
    SetBalance(c.source, c.amount * (1 - f) + c.extraSource);
    SetMoney(c.startMoney + c.gain * f + c.extraMoney);
    c.writtenSource = Balance(c.source);
    c.writtenMoney = Money();
}

void EX_CurrencyManager::ConvertFuelToCar(platform::Transform& station)
{
    EX_GameManager* gm = EX_GameManager::Instance();
    Deliver(Currency::Fuel, station, gm ? gm->fuelCarTemplate : platform::ObjectRef{});
}

void EX_CurrencyManager::ConvertKeyToChest(platform::Transform& station)
{
    EX_GameManager* gm = EX_GameManager::Instance();
    Deliver(Currency::Key, station, gm ? gm->keyTemplate : platform::ObjectRef{});
}

void EX_CurrencyManager::Deliver(Currency source, platform::Transform& station, platform::ObjectRef tpl)
{
    const float balance = Balance(source);
    if (_converting || balance <= 0)
    {
        return;
    }
    SpawnFuel(station, tpl, balance);
    // One unit per contact, however many fly.
    SetBalance(source, balance - 1);
}

void EX_CurrencyManager::FlyItemTo(platform::GameObject& item, platform::Transform& target, bool toSlot, float height)
{
    platform::GameObject& landing = toSlot ? RandomSlot(target.Object()) : target.Object();
    item.SetParent(&landing, true);
    const platform::ObjectRef ref = item.Ref();
    GetWorld()
        .Tweens()
        .LocalJump(item.Xform(), platform::Vec3(0), height, 1, kItemJumpSeconds)
        .OnComplete([ref] { DespawnRef(ref); });
}

void EX_CurrencyManager::SpawnDnaToMoney3D(platform::Transform& station, platform::ObjectRef tpl, float count)
{
    platform::GameObject* player = ThePlayer();
    if (!player)
    {
        return;
    }
    const int n = ItemCount(count, kMaxConvertItems);
    const platform::Handle<EX_CurrencyManager> self = Self<EX_CurrencyManager>();
    const platform::ObjectRef stationRef = station.Object().Ref();
    const platform::ObjectRef playerRef = player->Ref();
    for (int k = 0; k < n; ++k)
    {
        platform::GameObject* item = SpawnLocal(tpl.Get(), *player, kItemStart);
        const platform::ObjectRef itemRef = item ? item->Ref() : platform::ObjectRef{};
        TimedWait(
            static_cast<float>(k) * kItemStagger,
            [self, stationRef, playerRef, itemRef]
            {
                EX_CurrencyManager* ledger = self.Get();
                platform::GameObject* at = stationRef.Get();
                platform::GameObject* who = playerRef.Get();
                if (!ledger || !at || !who)
                {
                    DespawnRef(itemRef);
                    return;
                }
                EX_GameManager* gm = EX_GameManager::Instance();
                platform::GameObject* money =
                    Spawn(gm ? gm->moneyTemplate3d.Get() : nullptr, at->Xform().Position(), platform::Quat(1, 0, 0, 0));
                if (money)
                {
                    money->SetParent(&RandomSlot(MoneySlots(*who)), true);
                    const platform::ObjectRef moneyRef = money->Ref();
                    ledger->GetWorld()
                        .Tweens()
                        .LocalJump(money->Xform(), platform::Vec3(0), RandomRange(kMinJump, kMaxJump), 1,
                                   kItemJumpSeconds)
                        .OnComplete(
                            [self, moneyRef]
                            {
                                DespawnRef(moneyRef);
                                EX_CurrencyManager* l = self.Get();
                                if (platform::Image* icon = l ? l->MoneyIcon.Get() : nullptr)
                                {
                                    l->PunchIcon(*icon);
                                }
                            });
                }
                if (platform::GameObject* flying = itemRef.Get())
                {
                    const auto z = static_cast<float>(RandomInt(0, 359));
                    ledger->GetWorld().Tweens().LocalRotate(flying->Xform(), platform::Vec3(0, 0, z), kItemJumpSeconds);
                    ledger->FlyItemTo(*flying, at->Xform(), true, RandomRange(kMinJump, kMaxJump));
                }
            });
    }
}

void EX_CurrencyManager::SpawnFuel(platform::Transform& rover, platform::ObjectRef tpl, float value)
{
    platform::GameObject* player = ThePlayer();
    if (!player)
    {
        return;
    }
    const int n = ItemCount(value, kMaxDeliveryItems);
    const platform::Handle<EX_CurrencyManager> self = Self<EX_CurrencyManager>();
    const platform::ObjectRef roverRef = rover.Object().Ref();
    for (int k = 0; k < n; ++k)
    {
        platform::GameObject* item = SpawnLocal(tpl.Get(), *player, kItemStart);
        if (!item)
        {
            continue;
        }
        const platform::ObjectRef itemRef = item->Ref();
        TimedWait(static_cast<float>(k) * kItemStagger,
                  [self, roverRef, itemRef]
                  {
                      EX_CurrencyManager* ledger = self.Get();
                      platform::GameObject* at = roverRef.Get();
                      platform::GameObject* flying = itemRef.Get();
                      if (!ledger || !at || !flying)
                      {
                          DespawnRef(itemRef);
                          return;
                      }
                      ledger->FlyItemTo(*flying, at->Xform(), false, 1);
                  });
    }
}

void EX_CurrencyManager::SpawnGemToMoney(platform::Transform& station)
{
    platform::GameObject* player = ThePlayer();
    EX_GameManager* gm = EX_GameManager::Instance();
    if (!player || !gm)
    {
        return;
    }
    SpawnFuel(station, gm->gemTemplate, std::min(Gem(), static_cast<float>(kMaxBurstItems)));
    const platform::Handle<EX_CurrencyManager> self = Self<EX_CurrencyManager>();
    const platform::ObjectRef playerRef = player->Ref();
    const platform::Vec3 from = station.Position();
    for (int i = 0; i < kBurstCount; ++i)
    {
        platform::GameObject* money = Spawn(gm->moneyTemplate3d.Get(), from, platform::Quat(1, 0, 0, 0));
        if (!money)
        {
            return;
        }
        platform::Vec3 to = GetRandomPos3D(from);
        to.y = kBurstHeight;
        const platform::ObjectRef moneyRef = money->Ref();
        GetWorld()
            .Tweens()
            .Jump(money->Xform(), to, kBurstPower, 1, kItemJumpSeconds)
            .OnComplete(
                [self, playerRef, moneyRef]
                {
                    platform::GameObject* m = moneyRef.Get();
                    platform::GameObject* who = playerRef.Get();
                    EX_CurrencyManager* ledger = self.Get();
                    if (!m || !who || !ledger)
                    {
                        DespawnRef(moneyRef);
                        return;
                    }
                    m->SetParent(who, true);
                    ledger->GetWorld()
                        .Tweens()
                        .LocalJump(m->Xform(), kItemStart, 1, 1, kItemJumpSeconds)
                        .OnComplete(
                            [self, moneyRef]
                            {
                                DespawnRef(moneyRef);
                                EX_CurrencyManager* l = self.Get();
                                if (platform::Image* icon = l ? l->MoneyIcon.Get() : nullptr)
                                {
                                    l->PunchIcon(*icon);
                                }
                            });
                });
    }
}

void EX_CurrencyManager::SpawnDnaToMoney(platform::Transform& station)
{
    platform::GameObject* player = ThePlayer();
    EX_GameManager* gm = EX_GameManager::Instance();
    if (!player || !gm)
    {
        return;
    }
    SpawnFuel(station, gm->dnaTemplate, std::min(Dna(), static_cast<float>(kMaxBurstItems)));
    platform::GameObject* canvas = gm->canvas.Get();
    const platform::Camera* camera = platform::Camera::Main();
    if (!canvas || !camera)
    {
        return;
    }
    const platform::Vec3 projected = camera->WorldToScreen(player->Xform().Position());
    const platform::Vec3 center(projected.x, projected.y, 0);
    const platform::Handle<EX_CurrencyManager> self = Self<EX_CurrencyManager>();
    platform::TweenEngine& tweens = GetWorld().Tweens();
    for (int i = 0; i < kBurstCount; ++i)
    {
        platform::GameObject* money =
            Spawn(gm->moneyTemplate.Get(), platform::Vec3(0), platform::Quat(1, 0, 0, 0), canvas);
        platform::UiRect* rect = money ? money->GetComponent<platform::UiRect>() : nullptr;
        if (!rect)
        {
            if (money)
            {
                Despawn(*money);
            }
            continue;
        }
        rect->SetScreenPosition(platform::Vec2(center));
        const platform::Vec2 burst(GetRandomPositionInCircle(center));
        const platform::Handle<platform::UiRect> h = rect->Self<platform::UiRect>();
        const platform::Vec2 start(center);
        tweens
            .Float(
                0, 1, kItemJumpSeconds,
                [h, start, burst](float f)
                {
                    if (platform::UiRect* r = h.Get())
                    {
                        r->SetScreenPosition(start + (burst - start) * f);
                    }
                },
                platform::TweenTarget(h))
            .SetEase(platform::Ease::OutBack)
            .OnComplete(
                [self, h, burst]
                {
                    EX_CurrencyManager* ledger = self.Get();
                    const platform::Image* icon = ledger ? ledger->MoneyIcon.Get() : nullptr;
                    const platform::UiRect* iconRect = icon ? icon->Object().GetComponent<platform::UiRect>() : nullptr;
                    if (!iconRect || !h.Get())
                    {
                        if (platform::UiRect* r = h.Get())
                        {
                            Despawn(r->Object());
                        }
                        return;
                    }
                    const platform::Vec2 to = iconRect->ScreenPosition();
                    ledger->GetWorld()
                        .Tweens()
                        .Float(
                            0, 1, kItemJumpSeconds,
                            [h, burst, to](float f)
                            {
                                if (platform::UiRect* r = h.Get())
                                {
                                    r->SetScreenPosition(burst + (to - burst) * f);
                                }
                            },
                            platform::TweenTarget(h))
                        .SetDelay(RandomRange(0, kMaxBurstDelay))
                        .OnComplete(
                            [self, h]
                            {
                                if (platform::UiRect* r = h.Get())
                                {
                                    Despawn(r->Object());
                                }
                                EX_CurrencyManager* l = self.Get();
                                if (platform::Image* moneyIcon = l ? l->MoneyIcon.Get() : nullptr)
                                {
                                    l->PunchIcon(*moneyIcon);
                                }
                            });
                });
    }
}

platform::Vec3 EX_CurrencyManager::GetRandomPos3D(const platform::Vec3& center)
{
    const platform::Vec2 p = RandomInsideUnitCircle();
    const float len = glm::length(p);
    const platform::Vec2 d = len > 0.00001f ? p / len : platform::Vec2(0);
    return center + platform::Vec3(1.5f * d.x, 0, 1.5f * d.y);
}

platform::Vec3 EX_CurrencyManager::GetRandomPositionInCircle(const platform::Vec3& center)
{
    platform::CollisionWorld& physics = platform::CollisionWorld::Of(GetWorld());
    for (;;)
    {
        const float angle = glm::radians(RandomRange(0, 360));
        const float distance = RandomRange(0, _radius);
        const platform::Vec3 candidate(center.x + distance * std::cos(angle), center.y + distance * std::sin(angle), 0);
        if (!physics.CheckSphere(candidate, 0.1f, platform::kAllLayers))
        {
            return candidate;
        }
        // The search widens the more it misses, so it always ends.
        checkCounter += 1;
        if (checkCounter % 100 == 0)
        {
            _radius += 0.2f;
        }
    }
}

} // namespace game
