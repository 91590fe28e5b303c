#pragma once

namespace game
{

/// Registers the UI shell, the stage row, the cheat panel and the app-events manager with the component
/// registry. Called from framework::RegisterComponents.
void RegisterShellComponents();

} // namespace game
