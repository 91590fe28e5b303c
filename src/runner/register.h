#pragma once

namespace runner
{

/// Registers the runner stage's component types (controllers, conveyors, gates, obstacles, traps, the finish road)
/// with the component registry, with their designer fields and the operations scene events may call.
void RegisterComponents();

} // namespace runner
