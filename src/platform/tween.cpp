#include "platform/tween.h"

namespace platform
{

void TweenEngine::Advance(float, float) {}

} // namespace platform
