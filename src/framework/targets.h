#pragma once

namespace game
{

// What the player's weapon asks of whatever it aims at. Creatures, bosses and ore deposits implement these on the
// object that carries their collider; the weapon and its bullets find them there and do nothing when none is.

/// Something that takes damage from the weapon.
class IDamageable
{
public:
    virtual ~IDamageable() = default;
    /// Takes `damage` (a float amount; what it does with it is the target's own rule).
    virtual void Hit(float damage) = 0;
    /// False once hits can do nothing more (a dead creature, a mined-out deposit): bullets still flying at it turn
    /// away and never touch it.
    virtual bool IsAlive() const { return true; }
};

/// Something the weapon marks while it holds it as its target.
class ISelectable
{
public:
    virtual ~ISelectable() = default;
    /// The weapon locked on to it.
    virtual void Selected() = 0;
    /// The weapon let it go.
    virtual void Deselected() = 0;
};

/// The three kinds of ore, in the order every per-type list follows (deposit models, piece models, the laser's
/// debris effects).
enum class OreType
{
    Ore1 = 0,
    Ore2 = 1,
    Ore3 = 2,
};

/// How many ore types there are.
inline constexpr int kOreTypeCount = 3;

/// An ore deposit as the mining laser sees it.
class IOreSource
{
public:
    virtual ~IOreSource() = default;
    /// The deposit's ore, which picks the laser's debris effect.
    virtual OreType oreType() const = 0;
};

} // namespace game
