#pragma once

namespace enemies
{

/// Registers the component types of the creatures (and the practice target), and the names of the creatures'
/// enumerations. Safe to call more than once.
void RegisterComponents();

/// Registers the bosses' component types (the fights, their animation, projectiles, triggers and the end of a boss
/// fight) with their designer fields and the operations scene and animation events may call. RegisterComponents
/// calls it.
void RegisterBossComponents();

} // namespace enemies
