#include "platform/tween.h"

// Being written: this placeholder keeps the build linking until the tween engine lands.
namespace platform
{
} // namespace platform
