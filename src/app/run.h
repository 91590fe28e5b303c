#pragma once

#include "app/options.h"

namespace app
{

/// Opens the store, the build list and the first scene, runs the game (in a window or headless) and returns the
/// process exit code.
int Run(const Options& options);

} // namespace app
