#pragma once

namespace platform
{
class GameObject;
class Image;
class World;
} // namespace platform

namespace game
{

/// The scene the outdoor endings reload: the stored "SceneIndex" (default 1), or 1 when the stored value names no
/// playable scene of the build list (the boot scene, or an index past its end).
int StoredSceneIndex(platform::World& world);

/// Shows the full-screen fade image and fades its alpha to `alpha` over `seconds` (default ease). Null does nothing.
void ShowFade(platform::Image* fade, float alpha, float seconds);

/// Fades the image to opaque over 1 s, then loads the stored scene (StoredSceneIndex). Without an image the scene
/// still loads after the same second.
void FadeOutAndReload(platform::Image* fade);

/// Activates an object; null does nothing.
void ShowObject(platform::GameObject* object);

} // namespace game
