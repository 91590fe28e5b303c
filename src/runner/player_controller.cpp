/*
 * Drives the runner by writing its rigid body's velocity each frame, and turns trigger contacts
 * into changes of that motion or of the game's progress. Conveyor contacts leave a state and a
 * factor behind, and obstacle contacts a lowered speed and a flag; Move reads them on the next
 * frames. Shooting runs on its own accumulator beside the movement. Reaching the end freezes the
 * body, stores the new count and asks the game manager for the win after a delay.
 */
#include "runner/player_controller.h"

#include "economy/currency_manager.h"
#include "economy/player_stat_manager.h"
#include "framework/cheat_manager.h"
#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "framework/object_pool.h"
#include "framework/particle_manager.h"
#include "framework/save_keys.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/world.h"
#include "platform/physics/colliders.h"
#include "runner/interactable.h"
#include "runner/obstacles.h"
#include "runner/platforms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game
{

namespace
{

// Limits an easing share to [0, 1], so a long frame lands on the target instead of overshooting
// it.
float Unit(float t) { return std::clamp(t, 0.0f, 1.0f); }

// Without a manager the game counts as not in play, so the runner neither moves nor shoots.
bool InPlay()
{
    const EX_GameManager* manager = EX_GameManager::Instance();
    return manager && manager->state == STATE::Play;
}

} // namespace

// The strip's factor strengthens both effects, so it divides the slowdown and multiplies the
// boost. With a factor of 2, a slow of 0.7 becomes 0.35 and a boost of 1.5 becomes 3.
float PlayerController::ForwardFactor(PlatformStates state, float slow, float boost, float platformFactor)
{
    switch (state)
    {
    case PlatformStates::backward:
        return slow / platformFactor;
    case PlatformStates::forward:
        return boost * platformFactor;
    default:
        return 1;
    }
}

float PlayerController::SidewaysPush(PlatformStates state, float rlSpeed, float platformFactor)
{
    switch (state)
    {
    case PlatformStates::left:
        return -rlSpeed * platformFactor;
    case PlatformStates::right:
        return rlSpeed * platformFactor;
    default:
        return 0;
    }
}

void PlayerController::OnEnabled()
{
    if (_firstEnableDone)
    {
        return;
    }
    _firstEnableDone = true;
    // Move works on these copies, so a stumble can lower currentSpeed while runSpeed stays as the
    // value to recover to.
    currentSpeedSideways = runSpeedSideways;
    currentSpeed = runSpeed;
    if (platform::RigidBody* body = Object().GetComponent<platform::RigidBody>())
    {
        playerRb = body->Self<platform::RigidBody>();
    }
}

void PlayerController::OnFrame()
{
    platform::World& world = GetWorld();
    const float dt = world.Clock().deltaTime;
    if (InPlay())
    {
        if (canMove)
        {
            Move(dt);
        }
        if (canShoot)
        {
            Shoot(dt);
        }
    }
    if (world.GetInput().KeyPressed(platform::Key::S))
    {
        if (platform::RigidBody* body = playerRb.Get())
        {
            body->isKinematic = !body->isKinematic;
        }
    }
    platform::Transform& t = Xform();
    const platform::Vec3 p = t.Position();
    // Runs in every game state and after Move. Only the position is corrected, the velocity is
    // left alone. clampValue must not be negative, since std::clamp needs its lower bound no
    // higher than its upper one.
    const float x = std::clamp(p.x, -clampValue, clampValue);
    if (x != p.x)
    {
        t.SetPosition(platform::Vec3(x, p.y, p.z));
    }
}

float PlayerController::SpeedMultiplier()
{
    // Only a test panel the scene holds counts: one made from nothing could come up frozen. Looked for once.
    if (!_cheatsLooked)
    {
        _cheatsLooked = true;
        if (const CheatManager* cheats = GetWorld().FindObjectOfType<CheatManager>())
        {
            _cheats = cheats->Self<CheatManager>();
        }
    }
    // The flag is read on each call, so switching speed mode acts from the next Move.
    const CheatManager* cheats = _cheats.Get();
    return cheats && cheats->speedMode ? 2.0f : 1.0f;
}

// Sets the velocity in two steps: the touch state decides the steering input, then either the
// recovery or the conveyor branch eases x towards its target and sets z. The vertical velocity is
// passed through, so gravity and falls stay with the physics.
void PlayerController::Move(float dt)
{
    platform::RigidBody* body = playerRb.Get();
    if (!body)
    {
        return;
    }
    const platform::Input& input = GetWorld().GetInput();
    if (input.TouchCount() > 0)
    {
        const platform::Vec2 moved = input.PointerDelta();
        delta = platform::Vec3(moved.x, moved.y, 0) * currentSpeedSideways;
    }
    else
    {
        delta = platform::Vec3(0);
        // With no touch the sideways velocity drops to 0 at once instead of easing out. This must
        // come before v is read below, which is the starting point of the easing.
        body->velocity = platform::Vec3(0, body->velocity.y, currentSpeed);
    }

    const platform::Vec3 v = body->velocity;
    const float m = SpeedMultiplier();
    // While recovering, conveyors have no effect on the speed in either direction.
    if (ObstacleHit)
    {
        // Closes a share of the remaining gap: from 3.2 towards 8 with dt 0.02 the share is 0.1,
        // giving 3.68. Such easing would only creep up on runSpeed, so the check below ends it
        // above 7.2.
        currentSpeed += (runSpeed - currentSpeed) * Unit(kRecoverRate * dt);
        if (currentSpeed > kRecovered * runSpeed)
        {
            currentSpeed = runSpeed;
            ObstacleHit = false;
        }
        body->velocity = platform::Vec3(v.x + (delta.x - v.x) * Unit(kSteerRate * dt), v.y, currentSpeed * m);
        return;
    }
    const float f = ForwardFactor(platformState, slowFactor, boostFactor, currentPlatformFactor);
    const float s = SidewaysPush(platformState, RLPlatformSpeed, currentPlatformFactor);
    // The steering input meets currentSpeedSideways a second time here: the designers tuned the drag with it so.
    const float targetX = s + delta.x * currentSpeedSideways;
    // With dt 0.02 the sideways velocity covers 0.28 of the way to its target per frame. The speed
    // multiplier affects only the forward part.
    body->velocity = platform::Vec3(v.x + (targetX - v.x) * Unit(kSteerRate * dt), v.y, f * currentSpeed * m);
}

// Adds dt times the fire rate and fires once the sum reaches 1; at rate 2 that is a shot about
// every half second. The test comes before the adding, so a full timer fires on the next call, and
// the reset to 0 drops any excess. One call fires at most one bullet.
void PlayerController::Shoot(float dt)
{
    if (shootTimer >= 1)
    {
        shootTimer = 0;
        // The timer is already reset here, so without a muzzle or pool the shot is skipped, not
        // saved up.
        const platform::GameObject* muzzle = BulletSpawnPos.Get();
        ObjectPool* pool = ObjectPool::Instance();
        if (muzzle && pool)
        {
            pool->GetPooledObject(BulletTemplate, muzzle->Xform().Position(), platform::Quat(1, 0, 0, 0), nullptr,
                                  platform::Vec3(0));
        }
    }
    const PlayerStatManager* stats = PlayerStatManager::Instance();
    const float rate = stats ? stats->BulletRate() : 1.0f;
    // A rate that is not a number would stop the gun for good; a negative one can never reach a shot anyway.
    if (std::isfinite(rate) && rate > 0)
    {
        shootTimer += dt * rate;
    }
}

// The interaction and the tag checks are independent, so one object can take part in both. Only an
// Obstacles component also makes the runner stumble; other interactables leave the speed to their
// own Interact.
void PlayerController::OnTriggerEntered(platform::Collider& other)
{
    platform::GameObject& o = other.Object();
    if (IInteractable* thing = o.GetComponent<IInteractable>())
    {
        thing->Interact();
        if (o.GetComponent<Obstacles>())
        {
            Stumble();
        }
    }
    if (o.CompareTag("End"))
    {
        ReachEnd(other);
    }
    else if (o.CompareTag("FinMoney"))
    {
        CollectMoney(other);
    }
}

void PlayerController::Stumble()
{
    // Accepts factors from 0 up to but not including 1. Written as negated comparisons so that a
    // value that is not a number is refused too.
    if (!(obstacleSlowFactor < 1) || !(obstacleSlowFactor >= 0))
    {
        return;
    }
    // The minimum keeps a new hit during recovery from raising a speed that is already lower.
    currentSpeed = std::min(currentSpeed, runSpeed * obstacleSlowFactor);
    ObstacleHit = true;
}

void PlayerController::ReachEnd(platform::Collider& end)
{
    // Switched off first, so that the end is counted and the win scheduled once for this trigger.
    end.SetEnabled(false);
    if (platform::RigidBody* body = playerRb.Get())
    {
        body->isKinematic = true;
    }
    platform::KeyValueStore& store = GetWorld().Store();
    // The counter only ever grows from 1; anything below is not a count the game wrote.
    const int finished = std::max(1, store.GetInt(keys::EndCounter, 1));
    // The count is stored before the delay, not with the win. A missing key reads as 1, so the
    // first finish stores 2; at the largest int it stays put, since adding 1 would overflow.
    store.SetInt(keys::EndCounter, finished == std::numeric_limits<int>::max() ? finished : finished + 1);
    TimedWait(kEndWinDelay,
              []
              {
                  if (EX_GameManager* manager = EX_GameManager::Instance())
                  {
                      manager->Win();
                  }
              });
}

void PlayerController::CollectMoney(platform::Collider& money)
{
    platform::GameObject& block = money.Object();
    // Still resting on its wall: the wall has not been shot down yet.
    if (block.Parent())
    {
        return;
    }
    // Off before paying, so the block cannot pay twice.
    money.SetEnabled(false);
    if (EX_CurrencyManager* ledger = EX_CurrencyManager::Instance())
    {
        ledger->EarnInGameMoney(kFinMoney);
    }
    if (ParticleManager* particles = ParticleManager::Instance())
    {
        const platform::Vec3 p = block.Xform().Position();
        particles->InsParticle(particles->FinMoneyCollectParticle, platform::Vec3(p.x, 0.75f, p.z + 1),
                               ParticleManager::kEffectTime);
    }
    block.SetActive(false);
}

// Checking on every stay, not just on entry, lets a strip take hold again when leaving a
// neighbouring one has reset the state to none. The comparison skips the write while the state
// already matches the strip's type.
void PlayerController::OnTriggerStayed(platform::Collider& other)
{
    platform::GameObject& o = other.Object();
    if (!o.CompareTag("Platform"))
    {
        return;
    }
    Platforms* strip = o.GetComponent<Platforms>();
    if (strip && static_cast<int>(platformState) != static_cast<int>(strip->PlatformType) + 1)
    {
        strip->PlayerInteract(*this);
    }
}

void PlayerController::OnTriggerLeft(platform::Collider& other)
{
    if (other.Object().CompareTag("Platform"))
    {
        currentPlatformFactor = 1;
        platformState = PlatformStates::none;
    }
}

} // namespace game
