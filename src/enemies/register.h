#pragma once

namespace enemies
{

/// Registers the component types of the creatures (and the practice target), and the names of the creatures'
/// enumerations. Safe to call more than once.
void RegisterComponents();

} // namespace enemies
