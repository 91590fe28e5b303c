/*
 * Answers the trigger contacts of the movement controller. On entry the tag of the touched object
 * picks the kind of zone, FindZone climbs from that object to the component that handles it, and
 * the matching call is made. The rover and the chest also start a delivery towards the object that
 * carries the component. On leaving, only the indicator zone reacts. A tagged object with no
 * matching component up its parents does nothing.
 */
#include "economy/currency_deliveries.h"
#include "economy/currency_manager.h"
#include "framework/flow_seams.h"
#include "platform/core/object.h"
#include "platform/physics/colliders.h"
#include "player/player_joystick_controller.h"
#include "player/world_seams.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game
{

namespace
{

/// The zone component I on `zone` or up its parents, with the object that carries it.
template <class I> I* FindZone(platform::GameObject& zone, platform::GameObject*& holder)
{
    // Starts at the zone itself, so the nearest carrier wins when several parents have the
    // component.
    for (platform::GameObject* o = &zone; o; o = o->Parent())
    {
        if (I* found = o->GetComponent<I>())
        {
            holder = o;
            return found;
        }
    }
    // Callers may use the holder only after a non-null result.
    holder = nullptr;
    return nullptr;
}

template <class I> I* FindZone(platform::GameObject& zone)
{
    platform::GameObject* holder = nullptr;
    return FindZone<I>(zone, holder);
}

} // namespace

// Examples: 2.5 gives 2, 3.5 gives 4, and -2.5 has a lower neighbour of -3, which is odd, so it
// gives -2.
int PlayerJoystickController::RoundKeys(float keys)
{
    // Halves go to the even neighbour whatever the floating-point rounding mode is.
    const double lower = std::floor(static_cast<double>(keys));
    const double fraction = static_cast<double>(keys) - lower;
    double rounded = lower;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0))
    {
        rounded = lower + 1.0;
    }
    // A balance beyond what the chest's counter holds is counted as its largest value rather than wrapped.
    rounded = std::clamp(rounded, static_cast<double>(std::numeric_limits<int>::min()),
                         static_cast<double>(std::numeric_limits<int>::max()));
    // NaN passes through the comparisons and the clamp unchanged, and converting it to int would
    // be undefined, so it counts as no keys. Infinity has already been clamped to the largest int.
    return std::isnan(rounded) ? 0 : static_cast<int>(rounded);
}

void PlayerJoystickController::OnTriggerEntered(platform::Collider& other)
{
    // The tag is read from the collider's own object and not from its parents, though the
    // component may sit higher up.
    platform::GameObject& zone = other.Object();
    if (zone.CompareTag("IndicatorTrigger"))
    {
        if (ICaveZone* cave = FindZone<ICaveZone>(zone))
        {
            cave->ShowIndicator();
        }
    }
    else if (zone.CompareTag("ExploreTrigger"))
    {
        if (ICaveZone* cave = FindZone<ICaveZone>(zone))
        {
            cave->SetIsDiscovered(true);
        }
    }
    else if (zone.CompareTag("CaveEnter"))
    {
        if (ICaveZone* cave = FindZone<ICaveZone>(zone))
        {
            cave->CaveEnter();
        }
    }
    else if (zone.CompareTag("Rover"))
    {
        platform::GameObject* holder = nullptr;
        if (IRoverZone* rover = FindZone<IRoverZone>(zone, holder))
        {
            rover->Refuel();
            if (ICurrencyDeliveries* ledger = FindInWorld<ICurrencyDeliveries>())
            {
                // The target is the object carrying the rover component, which may be a parent of
                // the trigger that was touched.
                ledger->ConvertFuelToCar(holder->Xform());
            }
        }
    }
    else if (zone.CompareTag("BossEnter"))
    {
        if (IBossAreaZone* boss = FindZone<IBossAreaZone>(zone))
        {
            boss->TriggerBossEnter();
        }
    }
    else if (zone.CompareTag("BossEnterSecond"))
    {
        if (IBossAreaZone* boss = FindZone<IBossAreaZone>(zone))
        {
            boss->secondTrigger();
        }
    }
    else if (zone.CompareTag("ChainChestTrigger"))
    {
        platform::GameObject* holder = nullptr;
        if (IChainChestZone* chest = FindZone<IChainChestZone>(zone, holder))
        {
            const EX_CurrencyManager* ledger = EX_CurrencyManager::Instance();
            // The chest gets the rounded balance before the delivery is started, so the count
            // can't be affected by what the delivery does. Without a currency manager it is told
            // 0.
            chest->IncreaseKey(RoundKeys(ledger ? ledger->Key() : 0.0f));
            if (ICurrencyDeliveries* deliveries = FindInWorld<ICurrencyDeliveries>())
            {
                deliveries->ConvertKeyToChest(holder->Xform());
            }
        }
    }
}

void PlayerJoystickController::OnTriggerLeft(platform::Collider& other)
{
    platform::GameObject& zone = other.Object();
    // The other zones' entry calls are not undone here when the character walks out.
    if (zone.CompareTag("IndicatorTrigger"))
    {
        if (ICaveZone* cave = FindZone<ICaveZone>(zone))
        {
            cave->HideIndicator();
        }
    }
}

} // namespace game
