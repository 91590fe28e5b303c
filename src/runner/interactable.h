#pragma once

namespace game
{

/// What the runner does to a thing it touches: a gate it runs through, an obstacle or a finish wall it runs into.
/// The runner's controller calls it when its collider enters the thing's trigger.
class IInteractable
{
public:
    virtual ~IInteractable() = default;
    /// The runner has just touched this.
    virtual void Interact() = 0;
};

} // namespace game
