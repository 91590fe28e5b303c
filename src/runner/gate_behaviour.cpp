/*
 * Runs a gate from its first enable until it sinks. OnEnabled sets it up as locked or open; while
 * it is locked, hits wear the lock down through SetLockedGateValue, which calls Unlock at 0 and so
 * turns it into an open gate. From then on hits change the number through SetGateValue, which also
 * redraws it. Interact hands the number to PlayerStatManager and closes the whole row.
 * isLockedGate decides which of these paths a hit, a touch or a redraw takes, so it has to change
 * before anything is redrawn.
 */
#include "runner/gate_behaviour.h"

#include "economy/dp_manager.h"
#include "economy/player_stat_manager.h"
#include "platform/core/object.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"
#include "platform/ui/graphics.h"
#include "runner/obstacle_movement.h"
#include "runner/runner_stats.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace game
{

namespace
{

void SetActive(const platform::ObjectRef& ref, bool active)
{
    if (platform::GameObject* o = ref.Get())
    {
        o->SetActive(active);
    }
}

// White for a positive step; for zero or below, green and blue both drop to the constant, which
// leaves red.
platform::Color LimitTint(float limit)
{
    const float g = limit > 0 ? 1.0f : GateBehaviour::kNegativeLimitGreen;
    return platform::Color(1, g, g, 1);
}

} // namespace

std::string_view GateBehaviour::StatID() const
{
    switch (_gateType)
    {
    case GateTypes::Damage:
        return "Damage";
    case GateTypes::Range:
        return "Range";
    default:
        return "FireRate";
    }
}

std::string_view GateBehaviour::Title() const
{
    switch (_gateType)
    {
    case GateTypes::Damage:
        return "DAMAGE";
    case GateTypes::Range:
        return "RANGE";
    default:
        return "FIRE RATE";
    }
}

// Only the text is cut, the stored number keeps its fraction: 2.7 shows as "2" and -0.4 as "0",
// while a limited gate shows 2.5 in full.
std::string GateBehaviour::ValueText(float v, bool limited)
{
    if (limited)
    {
        // Adding 0 turns a negative zero into 0, which has no sign to show.
        return fmt::format("{}", v + 0.0f);
    }
    return fmt::format("{:.0f}", static_cast<double>(std::trunc(v)) + 0.0);
}

std::string GateBehaviour::LimitLabel(float limit)
{
    return limit > 0 ? fmt::format("+{}", limit) : fmt::format("{}", limit + 0.0f);
}

void GateBehaviour::SetBodyMaterial(const platform::ObjectRef& body, const platform::Material& material)
{
    platform::GameObject* o = body.Get();
    if (platform::MeshRenderer* r = o ? o->GetComponent<platform::MeshRenderer>() : nullptr)
    {
        r->SetMaterial(0, material);
    }
}

void GateBehaviour::RefreshLook()
{
    platform::Label* limitText = LimitText.Get();
    if (isLockedGate)
    {
        SetBodyMaterial(GateObject, LockedGateMaterial);
        if (isLimitedGate)
        {
            SetBodyMaterial(LimitedObject, LockedLimitedGateMaterial);
            if (limitText)
            {
                limitText->SetColor(LimitTint(LimitValue));
            }
        }
        // A locked gate stops here, so the colours for the number's sign wait until Unlock redraws
        // the gate.
        return;
    }
    const size_t sign = static_cast<size_t>(SignIndex(_gateValue));
    if (sign < GateMaterials.size())
    {
        SetBodyMaterial(GateObject, GateMaterials[sign]);
    }
    if (isLimitedGate)
    {
        if (sign < LimitedMaterials.size())
        {
            SetBodyMaterial(LimitedObject, LimitedMaterials[sign]);
        }
        if (limitText)
        {
            limitText->SetColor(LimitTint(LimitValue));
        }
    }
    if (platform::Image* bg = GateBG.Get(); bg && sign < GateColors.size())
    {
        bg->SetColor(GateColors[sign]);
    }
}

void GateBehaviour::SetGateValue(float v)
{
    if (platform::Label* text = GateValueText.Get())
    {
        text->SetText(ValueText(v, isLimitedGate));
    }
    _gateValue = v;
    RefreshLook();
}

// The bar shows the share that is left: 40 of 50 fills 0.8. The maximum must be set and above 0
// before this is called, which is why OnEnabled unlocks a zero lock directly.
void GateBehaviour::SetLockedGateValue(float v)
{
    _lockedGateValue = v;
    if (platform::Image* bar = LockedGateSlider.Get())
    {
        bar->SetFillAmount(v / _lockedGateMaxValue);
    }
    if (v == 0)
    {
        Unlock();
    }
}

void GateBehaviour::SetTitle()
{
    if (platform::Label* title = GateTitleText.Get())
    {
        title->SetText(std::string(Title()));
    }
}

void GateBehaviour::ShowLimit()
{
    if (!isLimitedGate)
    {
        return;
    }
    SetActive(LimitHolder, true);
    if (platform::Label* limit = LimitText.Get())
    {
        limit->Object().SetActive(true);
        limit->SetText(LimitLabel(LimitValue));
        limit->SetColor(LimitTint(LimitValue));
    }
    if (platform::Label* value = GateValueText.Get())
    {
        value->SetMaxSize(kLimitedValueMaxSize);
    }
}

// Runs once, because the scaled lock overwrites its own input: 20 with a multiplier of 1.5 becomes
// 30, and a second pass would make it 45.
void GateBehaviour::OnEnabled()
{
    if (_firstEnableDone)
    {
        return;
    }
    _firstEnableDone = true;
    SetActive(GateHolder, false);
    SetActive(Gate, true);
    if (isLockedGate)
    {
        // A multiplier that is not a number, or a lock past the ceiling, would keep the gate shut for good: the
        // lock is kept to what bullets can wear down.
        const float lock = std::clamp(_lockedGateValue * runner_stats::LockedGateMultiplier(), 0.0f, kLockCeiling);
        _lockedGateMaxValue = lock;
        if (lock == 0)
        {
            Unlock();
        }
        else
        {
            SetLockedGateValue(lock);
            RefreshLook();
            SetActive(LockedGateCanvas, true);
            SetActive(GateCanvas, false);
        }
    }
    else
    {
        SetGateValue(_gateValue);
        SetActive(GateCanvas, true);
        SetActive(LockedGateCanvas, false);
        ShowLimit();
    }
    SetTitle();
}

void GateBehaviour::Unlock()
{
    // Cleared first, since SetGateValue redraws the gate and would otherwise still pick the locked
    // materials.
    isLockedGate = false;
    SetGateValue(_gateValue);
    SetActive(LockedGateCanvas, false);
    SetActive(GateCanvas, true);
    SetTitle();
    ShowLimit();
}

void GateBehaviour::Interact()
{
    if (!isLockedGate)
    {
        if (PlayerStatManager* stats = PlayerStatManager::Instance())
        {
            stats->SetGateValue(std::string(StatID()), _gateValue);
        }
    }
    CloseGate();
    // By handle: a neighbour may have been destroyed since the row was laid out.
    for (const platform::Handle<GateBehaviour>& n : NeighbourGates)
    {
        // Neighbours are closed rather than interacted with, so only the gate that was run through
        // pays out; the list may include this gate itself.
        if (GateBehaviour* gate = n.Get(); gate && gate != this)
        {
            gate->CloseGate();
        }
    }
}

void GateBehaviour::CloseGate()
{
    _closed = true;
    GetWorld().Tweens().MoveY(Xform(), kClosedHeight, kCloseTime);
    // The collider goes off at once, while the sinking still takes kCloseTime, so a gate on its
    // way down cannot be run through.
    if (platform::Collider* c = Object().GetComponent<platform::Collider>())
    {
        c->SetEnabled(false);
    }
}

void GateBehaviour::Hit()
{
    if (ObstacleMovement* move = Object().GetComponent<ObstacleMovement>(); move && move->hasHitMovement)
    {
        move->Hit();
    }
    // A bullet works on the lock or on the number, not both: lock 2 less damage 5 ends at 0 and
    // the surplus is lost. On an open gate at 3, damage 2.5 gives 5.5, but a limited gate with
    // step -1 goes to 2 whatever the damage.
    const float d = runner_stats::BulletDamage();
    if (isLockedGate)
    {
        SetLockedGateValue(std::clamp(_lockedGateValue - d, 0.0f, kLockCeiling));
    }
    else if (isLimitedGate)
    {
        SetGateValue(_gateValue + LimitValue);
    }
    else
    {
        SetGateValue(_gateValue + d);
    }
    platform::TweenEngine& tweens = GetWorld().Tweens();
    platform::Transform& t = Xform();
    // The previous punch is finished before the scale is read. Otherwise rapid hits would take a
    // half-punched scale as their base and the gate would keep growing; this way 1 goes to 1.075
    // and back to 1.
    tweens.CompleteTarget(Object().Ref());
    tweens.Scale(t, t.LocalScale() + platform::Vec3(kPunch), kPunchTime).SetLoops(2, platform::LoopType::Yoyo);
}

void GateBehaviour::Hit(float /*damage*/) {}

} // namespace game
