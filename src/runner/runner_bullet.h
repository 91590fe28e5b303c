#pragma once

#include "platform/core/component.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game
{

/// The runner's pooled bullet: flies straight down the track (world +z) for the runner's range, and at the first
/// collider it meets on its hit layers it hits that gate, finish wall or moving obstacle, shows the hit effect and
/// goes back to the pool. Triggers count: gates, walls and obstacles are all triggers the runner passes into.
class RunnerBullet : public platform::Component
{
public:
    // Designer fields.
    /// Units per second along the track.
    float speed = 30;
    /// The layers the bullet hits (names from the build list).
    std::vector<std::string> hitLayers{"Obstacle"};

    /// Resolves the hit layers once.
    void OnCreated() override;
    /// Each use starts with the whole range ahead.
    void OnEnabled() override;
    /// Flies this frame's stretch and hits what lies on it.
    void OnFrame() override;

    /// Distance flown since it was taken from the pool.
    float Travelled() const { return _travelled; }
    /// The mask of hitLayers.
    uint32_t HitMask() const { return _mask; }

private:
    void GiveBack();

    uint32_t _mask = 0;
    float _range = 0;
    float _travelled = 0;
};

} // namespace game
