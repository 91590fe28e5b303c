#pragma once

#include "app/loop.h"
#include "app/options.h"

namespace app
{

/// The exit code of a replay that parted from its recording (an event at another game time, another end).
inline constexpr int kLeftRecording = 5;

/// Opens the store, the build list and the first scene, runs the game (in a window or headless) and returns the
/// process exit code. `hooks` are the tests' seams into the loop.
int Run(const Options& options, const LoopHooks& hooks = {});

} // namespace app
