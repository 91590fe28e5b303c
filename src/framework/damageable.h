#pragma once

namespace game
{

/// Anything a shot or a strike can hurt: creatures, bosses and ore deposits lose health to it; runner gates and
/// finish walls take it only formally (their bullet reaction is their own Hit()).
class IDamageable
{
public:
    virtual ~IDamageable() = default;
    /// Takes `damage` points of harm.
    virtual void Hit(float damage) = 0;
};

} // namespace game
