/*
 * Shows and fades a full-screen image and, for the outdoor endings, loads the stored scene once
 * the fade is over.
 */
#include "player/scene_fade.h"

#include "framework/ex_time_manager.h"
#include "framework/save_keys.h"
#include "framework/scene_loader.h"
#include "platform/core/store.h"
#include "platform/core/world.h"
#include "platform/ui/graphics.h"
#include "platform/ui/tweens.h"

namespace game
{

namespace
{

constexpr float kFadeOutSeconds = 1.0f;

void LoadStoredScene()
{
    // World and index are looked up when the fade ends, so an index stored during that second is
    // the one loaded.
    platform::World& world = platform::World::Current();
    world.LoadScene(StoredSceneIndex(world));
}

} // namespace

int StoredSceneIndex(platform::World& world)
{
    const int stored = world.Store().GetInt(keys::SceneIndex, SceneLoader::kDefaultSceneIndex);
    const platform::SceneSource* source = world.GetSceneSource();
    // Without a scene source the number of scenes is unknown, which is passed on as -1.
    return SceneLoader::ResumeIndex(stored, source ? source->Count() : -1);
}

void ShowObject(platform::GameObject* object)
{
    if (object)
    {
        object->SetActive(true);
    }
}

void ShowFade(platform::Image* fade, float alpha, float seconds)
{
    if (!fade)
    {
        return;
    }
    // The object must be active and the image enabled for the fade to be seen, so both are
    // switched on before it starts.
    ShowObject(&fade->Object());
    fade->SetEnabled(true);
    platform::FadeAlpha(*fade, alpha, seconds);
}

void FadeOutAndReload(platform::Image* fade)
{
    if (!fade)
    {
        // The wait lasts as long as the fade would, so the ending keeps its timing without an
        // image.
        TimedWait(kFadeOutSeconds, [] { LoadStoredScene(); });
        return;
    }
    ShowObject(&fade->Object());
    fade->SetEnabled(true);
    platform::FadeAlpha(*fade, 1.0f, kFadeOutSeconds).OnComplete([] { LoadStoredScene(); });
}

} // namespace game
