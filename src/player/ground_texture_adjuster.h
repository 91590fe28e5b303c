#pragma once

#include "platform/core/component.h"

namespace game
{

/// On a ground piece stretched along z: its pattern repeats once per 10 units of the piece's length (mirrored
/// along that axis) and once across it, whatever the piece's scale.
class GroundTextureAdjuster : public platform::Component
{
public:
    /// World units of length per repeat.
    static constexpr float kUnitsPerRepeat = 10.0f;

    void OnFirstFrame() override;
};

} // namespace game
