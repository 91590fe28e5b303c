#pragma once

#include "platform/core/component.h"
#include "platform/core/handle.h"

#include <cstdint>

namespace platform
{
class BlendShapeRenderer;
class Image;
} // namespace platform

namespace game
{

/// The three colours of chest.
enum class ChestType : int32_t
{
    White = 0,
    Blue = 1,
    Red = 2,
};
inline constexpr int kChestTypeCount = 3;

/// A chest in the open world. White and blue chests open while the player stands by for two seconds in all (the
/// ring keeps its progress when the player steps away), swing their lid open and spray DNA and ore pieces (a blue
/// chest a fuel can too, a white one now and then a key) before shrinking away. A blue chest is opened once for
/// good; a white one is there in about half of the runs. A red chest never opens: the player touching it hands it
/// a key.
class ChestController : public platform::Component
{
public:
    /// Fill per second of standing by: two seconds open a chest.
    static constexpr float kFillRate = 0.5f;
    /// The lid's blend weight when open, and how long it swings.
    static constexpr float kOpenWeight = 100;
    static constexpr float kLidSeconds = 0.5f;
    /// From the rewards to the shrink, and the shrink itself.
    static constexpr float kDieDelay = 1.0f;
    static constexpr float kShrinkSeconds = 0.5f;
    /// White chests drop keys until this many have been dropped over the whole game.
    static constexpr int kMostKeysDropped = 2;

    // Designer fields.
    /// Names a blue chest in the store ("blueChest" + id).
    int _id = 0;
    ChestType _chestType = ChestType::White;
    /// The chest model; its blend shape 0 opens the lid (0 shut, 100 open).
    platform::Handle<platform::BlendShapeRenderer> _lid;
    /// The opening progress, 0 to 1.
    platform::Handle<platform::Image> _fillBar;
    platform::ObjectRef _lockedChestIcon;
    platform::ObjectRef _unlockedChestIcon;
    platform::ObjectRef _oreTemplate;
    platform::ObjectRef _dnaTemplate3d;
    platform::ObjectRef _fuelTemplate;
    platform::ObjectRef _keyTemplate;
    bool _giveOre = true;
    bool _opened = false;
    /// The lid's blend weight now.
    float _weight = 0;

    /// The opening progress, 0 to 1.
    float Fill() const { return _fill; }

    /// A blue chest opened before, and a white chest not rolled for this run, take themselves away.
    void OnFirstFrame() override;
    /// A new fixed step: the player standing by fills the chest once in it.
    void OnPhysicsStep() override;
    /// Keeps the lid at its blend weight once open.
    void OnFrame() override;
    /// The player standing by fills a white or blue chest.
    void OnTriggerStayed(platform::Collider& other) override;
    /// The player touching a red chest hands it a key.
    void OnTriggerEntered(platform::Collider& other) override;

    /// The chest shrinks away and is gone; once only.
    void Die();

private:
    void Open();
    void GiveRewards();
    platform::GameObject* Spawn(const platform::ObjectRef& pickup);

    float _fill = 0;
    bool _filledThisStep = false;
    bool _dying = false;
};

} // namespace game
