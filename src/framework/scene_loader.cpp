#include "framework/scene_loader.h"

#include "framework/save_keys.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"

#include <fmt/format.h>

namespace game
{

void SceneLoader::OnCreated()
{
    SceneLoader* existing = _instance.Get();
    if (existing && existing != this)
    {
        _duplicate = true;
        GetWorld().Destroy(Object());
        // Back in the boot scene after a home or replay button: without this the game would stay on it for good.
        if (existing->_enabledOnce)
        {
            existing->OpenStoredScene();
        }
        return;
    }
    _instance = Self<SceneLoader>();
    GetWorld().MarkPersistent(Object());
}

int SceneLoader::ResumeIndex(int stored, int sceneCount)
{
    // Index 0 is this boot scene: opening it again would leave the game on an empty screen for good.
    if (stored < 1 || (sceneCount >= 0 && stored >= sceneCount))
    {
        return kDefaultSceneIndex;
    }
    return stored;
}

void SceneLoader::OnEnabled()
{
    if (_duplicate || _enabledOnce)
    {
        return;
    }
    _enabledOnce = true;
    GetWorld().Store().SetInt(keys::AppQuit, 0);
    OpenStoredScene();
}

void SceneLoader::OpenStoredScene()
{
    platform::World& world = GetWorld();
    const int stored = world.Store().GetInt(keys::SceneIndex, kDefaultSceneIndex);
    const platform::SceneSource* source = world.GetSceneSource();
    const int index = ResumeIndex(stored, source ? source->Count() : -1);
    if (index != stored)
    {
        world.GetTrace().Log(
            fmt::format("Stored SceneIndex {} names no playable scene; opening scene {}.", stored, index));
    }
    world.LoadScene(index);
}

} // namespace game
