#pragma once

#include "platform/core/math.h"

#include <string>
#include <string_view>

namespace platform
{
class Input;
}

namespace game::utils
{

/// The pointer's position as fractions of the screen (0..1 inside it, origin bottom-left); (0, 0) when the
/// screen has no size yet.
platform::Vec2 MousePosition(const platform::Input& input);

/// `angle` − 360 when it is above 180, else `angle` (degrees).
float ConvertAngle(float angle);

/// `angle` reduced into [0, 360) and kept between `min` and `max` (degrees, either sign), the way a yaw limit
/// round 0 works: with −30..30, 40 gives 30 and −10 gives 350.
float ClampAngle(float angle, float min, float max);

/// "$" + `money` / 1000^k with `format` + "K", "M", "B" or "T"; at or below 999 (negatives too) "$" + the amount
/// truncated toward zero. Non-finite amounts show as "$0".
std::string ReturnMoneyText(float money, std::string_view format = "F1");

} // namespace game::utils
