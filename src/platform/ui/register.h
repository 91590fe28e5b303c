#pragma once

namespace platform
{

/// Registers the UI components (Canvas, UiRect, Image, Label, Button, PointerDownZone, Slider, Waypoint), their
/// designer fields and operations, and the UI's enumerations (sprites, fill methods, alignments) with the scene
/// reader. Call once at start, before loading scenes; calling again replaces the records.
void RegisterUiComponents();

} // namespace platform
