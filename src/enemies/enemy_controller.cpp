/*
 * Runs a creature's behaviour frame by frame, from idling and patrolling to fleeing, chasing,
 * attacking and escaping underground. While the creature is awake and active, OnFrame first lets
 * CheckForPlayer change _enemyState, then runs the step of the resulting state. The steps share
 * _targetPosition: patrol and chase approach it, while flight moves away from it.
 * SetRandomTargetPosition reads the state to choose that point, so the state has to be set before
 * it is called. Movement follows the current facing, which TurnToward bends toward the wanted
 * heading, so paths curve.
 */
#include "enemies/enemy_controller.h"

#include "enemies/enemy_animator.h"
#include "enemies/heading_search.h"
#include "framework/chance.h"
#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collision_world.h"
#include "platform/ui/graphics.h"

#include <algorithm>
#include <cmath>

namespace game
{

namespace
{

// Lengths up to this count as zero, which keeps divisions by a vanishing length from producing
// huge or undefined directions.
constexpr float kTiny = 0.00001f;

/// `v` divided by its length, or zero when that length is at most 0.00001.
platform::Vec3 Normalised(const platform::Vec3& v)
{
    const float len = glm::length(v);
    return len > kTiny ? v / len : platform::Vec3(0);
}

// Every creature senses the player once a frame; one result list serves them all (the game runs on one thread).
std::vector<platform::Collider*>& SenseScratch()
{
    // Built once, on the first call. Callers share the same vector, so its contents hold only
    // until the next creature senses.
    static std::vector<platform::Collider*> scratch = []
    {
        std::vector<platform::Collider*> v;
        v.reserve(16);
        return v;
    }();
    return scratch;
}

} // namespace

// Null when there is no game manager or its player handle no longer resolves, so callers test the
// result before using it.
platform::GameObject* EnemyController::Player() const
{
    EX_GameManager* gm = EX_GameManager::Instance();
    return gm ? gm->player.Get() : nullptr;
}

void EnemyController::OnCreated()
{
    if (auto* cc = Object().GetComponent<platform::CharacterController>())
    {
        _characterController = cc->Self<platform::CharacterController>();
    }
    if (auto* a = Object().GetComponent<EnemyAnimator>())
    {
        _enemyAnimator = a->Self<EnemyAnimator>();
    }
    _playerMask = platform::Layers::Mask({"Player"});
    SetEnemyType(_enemyType);
    SetEnemyHardness(_enemyHardness);
    // Comes after the two setters because it measures the model held in _currentEnemy.
    CollectRenderers();
}

void EnemyController::CollectRenderers()
{
    // Room for every flash and fade of this model, so that a hit never allocates.
    _renderers.clear();
    if (platform::GameObject* model = _currentEnemy.Get())
    {
        model->GetComponentsInChildren(_renderers);
    }
    size_t materials = 0;
    for (const platform::MeshRenderer* r : _renderers)
    {
        materials += r->materials.size();
    }
    _saved.reserve(materials);
    _renderers.reserve(_renderers.size() + 4);
}

void EnemyController::OnEnabled()
{
    EventManager::OnOxygenEmpty.Subscribe(this, &EnemyController::Freeze);
    EventManager::OnPlayerDead.Subscribe(this, &EnemyController::Freeze);
}

void EnemyController::OnDisabled()
{
    EventManager::OnOxygenEmpty.Unsubscribe(this, &EnemyController::Freeze);
    EventManager::OnPlayerDead.Unsubscribe(this, &EnemyController::Freeze);
}

// A dead creature is left out because Die and DieEscape have already disabled it.
void EnemyController::Freeze()
{
    if (_enemyState != game::EnemyState::Dead)
    {
        SetEnabled(false);
    }
}

void EnemyController::OnFirstFrame()
{
    SetEnemyState(game::EnemyState::Idle);
    _currentHealth = _maxHealth;
    if (platform::Image* fill = _healthBar.Get())
    {
        fill->SetFillAmount(1);
    }
    // Health falls in equal steps, one pickup each. With 100 health and 4 DNA the step is 25 and
    // the first threshold 75; a hit down to 40 passes 75 and 50, so CheckDnaToDrop drops two and
    // waits at 25. With a count of 0 the float division gives infinity, the threshold becomes
    // minus infinity, and nothing drops.
    _dnaToDrop = _maxHealth / static_cast<float>(_dnaCount);
    _nextDnaDropHealth = _maxHealth - _dnaToDrop;
    Xform().SetEulerAngles(platform::Vec3(0, static_cast<float>(RandomInt(0, 359)), 0));
    // Has an effect because _healthBarActive starts out true; it also hides the danger icon.
    HideHealthBar();
}

void EnemyController::OnFrame()
{
    platform::GameObject* player = Player();
    if (!player)
    {
        return;
    }
    const platform::Vec3 here = Xform().Position();
    // Leaves before Sleep, which could switch the frozen animator back on, and before the
    // ground-height write at the end, which would pull against the jump underground.
    if (_enemyState == game::EnemyState::Escaped)
    {
        return;
    }
    // Returning here also holds the idle, patrol, run, escape and attack timers, so they resume
    // where they stopped. At exactly 40 units the creature is still awake.
    if (glm::distance(player->Xform().Position(), here) > kSleepDistance)
    {
        Sleep(true);
        return;
    }
    Sleep(false);
    const float dt = GetWorld().Clock().deltaTime;
    // Counts in the other awake states too, so a creature that has not struck for _attackRate
    // seconds can attack on its first frame in range.
    _attackTimer += dt;
    if (_enemyState == game::EnemyState::Dead)
    {
        return;
    }
    // Runs before the switch so that a creature noticing the player acts on its new state in the
    // same frame.
    CheckForPlayer();

    switch (_enemyState)
    {
    case game::EnemyState::Idle:
        _idleTimer += dt;
        if (_idleTimer >= _idleTimeTreshold)
        {
            _idleTimer = 0;
            // Patrol can also end by arrival, with time left on this timer; clearing it here gives
            // the next patrol its full span.
            _patrolTimer = 0;
            // A creature that cannot walk stays idle for good, apart from reacting to the player.
            if (_canWalk)
            {
                SetEnemyState(game::EnemyState::Patrol);
                SetRandomTargetPosition();
            }
        }
        break;
    case game::EnemyState::Patrol:
        _patrolTimer += dt;
        if (_patrolTimer >= _patrolTimeTreshold)
        {
            _patrolTimer = 0;
            SetEnemyState(game::EnemyState::Idle);
        }
        MoveDestination();
        break;
    case game::EnemyState::Run:
        if (_canEscape)
        {
            _escapeTimer += dt;
            if (_escapeTimer >= _escapeTime)
            {
                Escape();
            }
        }
        // Still runs once in the frame in which Escape sets Escaped. The _canEscape return inside
        // it keeps Patrol from replacing that state.
        RunAwayFromPlayer();
        break;
    case game::EnemyState::Chase:
        DangerStep();
        ChasePlayer();
        break;
    case game::EnemyState::InRange:
    {
        DangerStep();
        _targetPosition = player->Xform().Position();
        TurnToward(Normalised(_targetPosition - Xform().Position()), dt);
        const float d = glm::distance(Xform().Position(), _targetPosition);
        if (d > _attackRange)
        {
            SetEnemyState(game::EnemyState::Chase);
        }
        else if (_attackTimer >= _attackRate)
        {
            _attackTimer = 0;
            SetEnemyState(game::EnemyState::Attack);
        }
        break;
    }
    case game::EnemyState::Attack:
        // The attack animation's end event brings it back; the creature holds its height meanwhile.
        return;
    case game::EnemyState::Escaped:
    case game::EnemyState::Dead:
        break;
    }

    // Only when off the ground: every write of the creature's pose re-marks its whole model tree.
    if (platform::Vec3 p = Xform().Position(); p.y != 0)
    {
        p.y = 0;
        Xform().SetPosition(p);
    }
}

void EnemyController::Sleep(bool asleep)
{
    // Acts only on a change, so the animator is not switched again on each frame spent asleep or
    // awake.
    if (asleep == _asleep)
    {
        return;
    }
    _asleep = asleep;
    // Far from the player nothing of the creature is seen: its pose holds still until it wakes, and costs nothing.
    if (EnemyAnimator* a = _enemyAnimator.Get())
    {
        if (platform::Animator* animator = a->animator())
        {
            animator->SetEnabled(!asleep);
        }
    }
}

void EnemyController::DangerStep()
{
    if (!_chase)
    {
        _chase = true;
        if (platform::GameObject* icon = _dangerIcon.Get())
        {
            icon->SetActive(true);
        }
    }
}

void EnemyController::TurnToward(const platform::Vec3& direction, float dt)
{
    if (glm::length(direction) <= kTiny)
    {
        return;
    }
    // The fraction is capped at a whole turn: a long frame must not swing the creature past its heading.
    const float f = std::clamp(_rotationSpeed * dt, 0.0f, 1.0f);
    // A quaternion and its negative describe the same rotation, so the comparison below uses the
    // absolute value of the dot product.
    const platform::Quat from = Xform().Rotation();
    // Covers a fraction of the angle still left, so the turn slows as it nears the heading: speed
    // 5 at 0.02 s covers a tenth of it, while 0.5 s would give 2.5 and is capped at 1.
    const platform::Quat to = glm::slerp(from, platform::LookRotation(direction), f);
    // Facing its heading already: leave the pose (and the model tree under it) untouched.
    if (std::abs(glm::dot(from, to)) < 1 - 1e-7f)
    {
        Xform().SetRotation(to);
    }
}

// Moves along the present facing rather than toward a target; callers steer separately through
// TurnToward.
void EnemyController::Move(float speed, float dt)
{
    if (platform::CharacterController* cc = _characterController.Get())
    {
        cc->Move(Xform().Forward() * speed * dt);
    }
}

// Only starts a reaction. Finding nobody leaves the state alone, and giving up is decided by
// distance in ChasePlayer and RunAwayFromPlayer. With a notice radius of 10 the chase goes on
// until 15, so the creature does not flicker between states at the edge.
void EnemyController::CheckForPlayer()
{
    std::vector<platform::Collider*>& found = SenseScratch();
    platform::CollisionWorld::Of(GetWorld()).OverlapSphere(Xform().Position(), _avoidanceRadius, _playerMask, found);
    const auto tagged = std::find_if(found.begin(), found.end(),
                                     [](const platform::Collider* c) { return c->Object().CompareTag("Player"); });
    if (tagged == found.end())
    {
        return;
    }
    if (_canAttack)
    {
        // Chase, InRange and Attack are already reactions; setting Chase again would cut an attack
        // short.
        if (_enemyState != game::EnemyState::Chase && _enemyState != game::EnemyState::InRange &&
            _enemyState != game::EnemyState::Attack)
        {
            SetEnemyState(game::EnemyState::Chase);
        }
    }
    else if (_enemyState != game::EnemyState::Run)
    {
        SetEnemyState(game::EnemyState::Run);
        SetRandomTargetPosition();
    }
}

void EnemyController::SetRandomTargetPosition()
{
    const platform::Vec2 circle = RandomInsideUnitCircle();
    const float len = glm::length(circle);
    // Scaled to unit length, so the target lies on the patrol circle's rim rather than somewhere
    // inside it. A draw at the centre gives no offset.
    const platform::Vec2 unit = len > kTiny ? circle / len : platform::Vec2(0);
    platform::Vec3 offset(unit.x * _patrolRadius, 0, unit.y * _patrolRadius);
    const platform::Vec3 here = Xform().Position();
    if (_enemyState == game::EnemyState::Run)
    {
        platform::GameObject* player = Player();
        const platform::Vec3 away = player ? Normalised(here - player->Xform().Position()) : platform::Vec3(0);
        // Fleeing moves away from the target: a third of the legs head straight away from the player, a third
        // straight toward it, and the rest anywhere.
        const int r = RandomInt(0, 99);
        if (r <= 32)
        {
            // For example, with the creature at x 10, the player at x 0 and a radius of 5, away is
            // +x and the target lands at x 5. RunAwayFromPlayer then heads from the target toward
            // the creature, which is +x, away from the player.
            offset = -away * _patrolRadius;
        }
        else if (r <= 65)
        {
            offset = away * _patrolRadius;
        }
    }
    _targetPosition = here + platform::Vec3(offset.x, 0, offset.z);
}

bool EnemyController::CheckForObstacle(const platform::Vec3& direction, float distance) const
{
    if (glm::length(direction) <= kTiny)
    {
        return false;
    }
    platform::CollisionWorld& physics = platform::CollisionWorld::Of(GetWorld());
    return physics.Raycast(Xform().Position(), direction, distance, physics.DefaultRaycastLayers());
}

void EnemyController::MoveDestination()
{
    const float dt = GetWorld().Clock().deltaTime;
    const platform::Vec3 dir = Normalised(_targetPosition - Xform().Position());
    // A blocked creature spends this frame choosing another target and moves on the next.
    if (CheckForObstacle(dir, kObstacleRay))
    {
        SetRandomTargetPosition();
        return;
    }
    Move(_moveSpeed, dt);
    TurnToward(dir, dt);
    if (glm::distance(Xform().Position(), _targetPosition) < kArrival)
    {
        SetEnemyState(game::EnemyState::Idle);
    }
}

void EnemyController::RunAwayFromPlayer()
{
    const float dt = GetWorld().Clock().deltaTime;
    // Points from the target to the creature, the reverse of MoveDestination, because the target
    // is what it flees.
    const platform::Vec3 d = Xform().Position() - _targetPosition;
    const float len = glm::length(d);
    const platform::Vec3 flee = len > kTiny ? platform::Vec3(d.x / len, 0, d.z / len) : platform::Vec3(0);
    _runTimer += dt;
    // A new leg starts after 5 seconds or as soon as something stands within 1 unit ahead on the
    // flight line.
    if (_runTimer >= kFleeLeg || CheckForObstacle(flee, kObstacleRay))
    {
        _runTimer = 0;
        SetRandomTargetPosition();
        return;
    }
    Move(_runSpeed, dt);
    TurnToward(flee, dt);
    if (_canEscape)
    {
        // An escaper never calms down.
        return;
    }
    platform::GameObject* player = Player();
    if (player && glm::distance(Xform().Position(), player->Xform().Position()) >= kGiveUp * _avoidanceRadius)
    {
        SetEnemyState(game::EnemyState::Patrol);
        SetRandomTargetPosition();
    }
}

void EnemyController::ChasePlayer()
{
    const float dt = GetWorld().Clock().deltaTime;
    platform::GameObject* player = Player();
    if (!player)
    {
        return;
    }
    _targetPosition = player->Xform().Position();
    const platform::Vec3 dir = Normalised(_targetPosition - Xform().Position());
    const platform::Vec3 heading = FindBestEscapeDirection(dir);
    Move(_runSpeed, dt);
    TurnToward(heading, dt);
    // Measured after the move, so the state follows from where the creature now stands. With a
    // notice radius of 10 and an attack range of 2, it gives up beyond 15, stops to fight at 2 or
    // less, and keeps chasing in between.
    const float d = glm::distance(Xform().Position(), _targetPosition);
    if (d > kGiveUp * _avoidanceRadius)
    {
        SetEnemyState(game::EnemyState::Patrol);
        SetRandomTargetPosition();
    }
    else if (d <= _attackRange)
    {
        SetEnemyState(game::EnemyState::InRange);
    }
}

// Serves the chase, despite its name: it bends the direct line to the player round obstacles.
platform::Vec3 EnemyController::FindBestEscapeDirection(const platform::Vec3& currentDirection) const
{
    return HeadingSearch::Find(GetWorld(), Xform().Position(), currentDirection);
}

void EnemyController::Escape()
{
    _escapeTimer = 0;
    // From here IsAlive is false, so later hits are ignored and cannot lead to Die.
    SetEnemyState(game::EnemyState::Escaped);
    Note("escapes underground");
    if (platform::CharacterController* cc = _characterController.Get())
    {
        cc->SetEnabled(false);
    }
    // An escape counts as a death for listeners. DieEscape does not raise the event again, so it
    // goes out once.
    EventManager::OnEnemyDead.Raise();
    platform::Vec3 down = Xform().Position();
    down.y = kEscapeDepth;
    const platform::Handle<EnemyController> self = Self<EnemyController>();
    // The exit is a chain: a 0.5 s jump, a 1 s wait, DieEscape, a 3 s wait, then a 1 s sink that
    // ends in Destroy, about 5.5 s in all.
    GetWorld()
        .Tweens()
        .Jump(Xform(), down, kEscapePower, 1, kEscapeSeconds)
        .OnComplete(
            [self]
            {
                if (EnemyController* c = self.Get())
                {
                    c->InvokeSelf("DieEscape", kDieEscapeDelay, &EnemyController::DieEscape);
                }
            });
}

void EnemyController::InvokeSelf(std::string_view name, float delay, void (EnemyController::*step)())
{
    // The delayed call holds a handle instead of this, so it does nothing if the creature is gone
    // by then. The name is what CancelInvoke uses to withdraw a pending call, as SetHealthBar
    // does.
    const platform::Handle<EnemyController> self = Self<EnemyController>();
    Invoke(name, delay,
           [self, step]
           {
               if (EnemyController* c = self.Get())
               {
                   (c->*step)();
               }
           });
}

} // namespace game
