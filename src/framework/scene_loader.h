#pragma once

#include "platform/core/component.h"

namespace game
{

/// The boot scene's loader: opens the stored resume scene when the application starts. The first one survives
/// scene loads; a later copy (the boot scene opened again by the home or replay button) removes itself and has
/// the surviving loader open the stored scene once more.
class SceneLoader : public platform::Component
{
public:
    /// The build index opened when nothing (or nothing playable) is stored.
    static constexpr int kDefaultSceneIndex = 1;

    /// The one loader, or null before the boot scene ran.
    static SceneLoader* Instance() { return _instance.Get(); }

    /// Becomes Instance and survives loads, or, when one already is, removes its object (see the class note).
    void OnCreated() override;
    /// The first time only: stores "appQuit" = 0 and opens the stored "SceneIndex".
    void OnEnabled() override;

    /// The build index to open for a stored "SceneIndex": the stored one when it names a scene other than the boot
    /// scene in a build list of `sceneCount` scenes (any index when the count is unknown, -1), else the default.
    static int ResumeIndex(int stored, int sceneCount);

private:
    void OpenStoredScene();

    static inline platform::Handle<SceneLoader> _instance;
    bool _duplicate = false;
    bool _enabledOnce = false;
};

} // namespace game
