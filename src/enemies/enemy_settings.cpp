/*
 * Turns a creature's type, hardness and state into active scene objects, an animator and combat
 * numbers. The type setters store the chosen model in `_currentEnemy`, and the hardness setters
 * look for variants under that model, so the type has to be set first. Stats are copied from the
 * table only in SetEnemyHardness; after a later type change the old numbers stay until the
 * hardness is set again. The two placing setters switch the same objects but leave the animator
 * and the stats alone.
 */
#include "enemies/enemy_settings.h"

#include "enemies/enemy_animator.h"
#include "framework/chance.h"
#include "platform/anim/animator.h"
#include "platform/core/object.h"

namespace game
{

namespace
{

bool InRange(int v, int count) { return v >= 0 && v < count; }

/// Child `index` of `parent`, or null.
platform::GameObject* ChildAt(const platform::GameObject* parent, int index)
{
    if (!parent || index < 0 || static_cast<size_t>(index) >= parent->Children().size())
    {
        return nullptr;
    }
    return parent->Children()[static_cast<size_t>(index)];
}

} // namespace

EnemyStats StatsOf(game::EnemyType type, game::EnemyHardness hardness)
{
    const int t = static_cast<int>(type);
    const int h = static_cast<int>(hardness);
    // Each index falls back on its own: type 7 at Hard reads the Spider's Hard row, 200 health and
    // 20 damage.
    return kEnemyStatTable[static_cast<size_t>(InRange(t, kEnemyTypeCount) ? t : 0)]
                          [static_cast<size_t>(InRange(h, kEnemyHardnessCount) ? h : 0)];
}

EnemyAnimator* EnemySettings::GetEnemyAnimator() const { return _enemyAnimator.Get(); }

platform::GameObject* EnemySettings::VariantsOf(const platform::GameObject* model) const { return ChildAt(model, 0); }

void EnemySettings::SetEnemyType(game::EnemyType t)
{
    if (!InRange(static_cast<int>(t), kEnemyTypeCount))
    {
        return;
    }
    _enemyType = t;
    _canAttack = t == game::EnemyType::Creature || t == game::EnemyType::Bee;
    _canEscape = t == game::EnemyType::Mushroom;
    platform::GameObject* model = ChildAt(_enemies.Get(), static_cast<int>(t));
    // A missing model empties the reference, so the hardness setter then finds no variants but
    // still loads the stats.
    _currentEnemy = model ? model->Ref() : platform::ObjectRef{};
    if (model)
    {
        model->SetActive(true);
    }
    if (EnemyAnimator* a = _enemyAnimator.Get())
    {
        a->SetAnimator(model ? model->GetComponent<platform::Animator>() : nullptr);
    }
}

void EnemySettings::SetEnemyHardness(game::EnemyHardness h)
{
    if (!InRange(static_cast<int>(h), kEnemyHardnessCount))
    {
        return;
    }
    _enemyHardness = h;
    platform::GameObject* variants = VariantsOf(_currentEnemy.Get());
    platform::GameObject* chosen = ChildAt(variants, static_cast<int>(h));
    // The Bee's animator sits on the variant, so the one SetEnemyType handed over from the model
    // is replaced here.
    if (_enemyType == game::EnemyType::Bee)
    {
        if (EnemyAnimator* a = _enemyAnimator.Get())
        {
            a->SetAnimator(chosen ? chosen->GetComponent<platform::Animator>() : nullptr);
        }
    }
    // All variants go off before the chosen one goes on. It is one of these children, so the
    // reverse order would hide it again.
    if (variants)
    {
        for (platform::GameObject* v : variants->Children())
        {
            v->SetActive(false);
        }
    }
    if (chosen)
    {
        chosen->SetActive(true);
    }
    // Uses the stored type: a Bee at Medium gets 90 health, 40 damage, rate 0.75 and 50 DNA.
    // `_currentHealth` is not touched.
    const EnemyStats stats = StatsOf(_enemyType, h);
    _maxHealth = stats.maxHealth;
    _attackDamage = stats.attackDamage;
    _attackRate = stats.attackRate;
    _dnaCount = stats.dnaCount;
}

void EnemySettings::SetEnemyState(game::EnemyState s)
{
    _enemyState = s;
    _attacking = s == game::EnemyState::Attack;
    _idleTimeTreshold = RandomRange(1, 15);
    if (EnemyAnimator* a = _enemyAnimator.Get())
    {
        a->ManageAnimation(s);
    }
}

void EnemySettings::SetEnemyTypeEditor(game::EnemyType t)
{
    if (!InRange(static_cast<int>(t), kEnemyTypeCount))
    {
        return;
    }
    _enemyType = t;
    _canAttack = t == game::EnemyType::Creature || t == game::EnemyType::Bee;
    _canEscape = t == game::EnemyType::Mushroom;
    platform::GameObject* models = _enemies.Get();
    platform::GameObject* model = ChildAt(models, static_cast<int>(t));
    _currentEnemy = model ? model->Ref() : platform::ObjectRef{};
    if (models)
    {
        for (platform::GameObject* m : models->Children())
        {
            m->SetActive(false);
        }
    }
    if (model)
    {
        model->SetActive(true);
    }
}

void EnemySettings::SetEnemyTypeHardnessEditor(game::EnemyHardness h)
{
    if (!InRange(static_cast<int>(h), kEnemyHardnessCount))
    {
        return;
    }
    _enemyHardness = h;
    platform::GameObject* variants = VariantsOf(_currentEnemy.Get());
    if (variants)
    {
        for (platform::GameObject* v : variants->Children())
        {
            v->SetActive(false);
        }
    }
    if (platform::GameObject* chosen = ChildAt(variants, static_cast<int>(h)))
    {
        chosen->SetActive(true);
    }
}

void EnemySettings::EndAttack()
{
    _attacking = false;
    // Going through the setter also draws a new idle time and starts the Idle animation.
    SetEnemyState(game::EnemyState::Idle);
}

} // namespace game
