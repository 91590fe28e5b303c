/*
 * Shows the tutorial hint that fits the stored stage and changes hints when events arrive. The
 * stations move the stage through the static AdvanceStage and then raise the event, so the
 * handlers here touch only the display and a later scene restores it from the store.
 */
#include "economy/tutorial_manager.h"

#include "framework/event_manager.h"
#include "framework/save_keys.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/world.h"

#include <algorithm>

namespace game
{

namespace
{

void Show(const platform::ObjectRef& hint, bool on)
{
    if (platform::GameObject* o = hint.Get())
    {
        o->SetActive(on);
    }
}

} // namespace

int TutorialManager::Stage(const platform::KeyValueStore& store)
{
    // Clamps from below only: -3 reads as 0, while a number above 3 is returned as it is.
    return std::max(kNotStarted, store.GetInt(keys::FirstDomeTutorial, kNotStarted));
}

bool TutorialManager::AdvanceStage(platform::KeyValueStore& store, int from)
{
    // The exact match blocks repeats and skips: with `from` 1, a stored 1 becomes 2, but a stored
    // 0 or 2 is left alone.
    if (Stage(store) != from)
    {
        return false;
    }
    store.SetInt(keys::FirstDomeTutorial, from + 1);
    return true;
}

void TutorialManager::OnEnabled()
{
    EventManager::OnFirstDnaSell.Subscribe(this, &TutorialManager::OnFirstDnaSell);
    EventManager::OnFirstUpgradeBuy.Subscribe(this, &TutorialManager::OnFirstUpgradeBuy);
}

void TutorialManager::OnDisabled()
{
    EventManager::OnFirstDnaSell.Unsubscribe(this, &TutorialManager::OnFirstDnaSell);
    EventManager::OnFirstUpgradeBuy.Unsubscribe(this, &TutorialManager::OnFirstUpgradeBuy);
}

void TutorialManager::OnFirstFrame()
{
    const int stage = Stage(GetWorld().Store());
    Show(_exitTutorial, stage == kNotStarted);
    // At stage 1 this hint goes on and the exit hint goes off; at stage 3 all three are off.
    Show(_dnaTutorial, stage == kDomeEntered);
    // Stages 0 and 1 leave the suit-shop hint as the scene placed it.
    if (stage >= kFirstDnaSold)
    {
        Show(_suitShopTutorial, stage == kFirstDnaSold);
    }
}

void TutorialManager::OnFirstDnaSell()
{
    Show(_exitTutorial, false);
    Show(_dnaTutorial, false);
    Show(_suitShopTutorial, true);
}

void TutorialManager::OnFirstUpgradeBuy()
{
    Show(_exitTutorial, false);
    Show(_dnaTutorial, false);
    Show(_suitShopTutorial, false);
}

} // namespace game
