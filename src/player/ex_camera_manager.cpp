/*
 * Runs a dome scene's introduction as a chain of timed waits that ends in StartGame, which sets
 * the play state. The first frame restores gates revealed earlier, then either goes on at once or
 * waits on the opening view and continues in MoveCamera. Both paths look for a pending gate, laser
 * before jetpack, and pick at most one. The stored value of a gate drives this: 1 asks for a
 * reveal, 2 means it has been shown.
 */
#include "player/ex_camera_manager.h"

#include "framework/ex_game_manager.h"
#include "framework/ex_time_manager.h"
#include "framework/save_keys.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/core/tween.h"
#include "platform/core/world.h"

namespace game
{

namespace
{

constexpr int kGatePending = 1;
constexpr int kGateShown = 2;

} // namespace

void EX_CameraManager::OnFirstFrame()
{
    platform::KeyValueStore& store = GetWorld().Store();
    const auto settle = [&](platform::GameObject* gate, std::string_view key)
    {
        // Only a value of 2 puts the gate at its final scale at once; a value of 1 is left to
        // RevealGate, which grows it in front of the camera.
        if (gate && store.GetInt(key, 0) == kGateShown)
        {
            gate->SetActive(true);
            gate->Xform().SetLocalScale(platform::Vec3(kRevealedScale));
        }
    };
    settle(_laserGate.Get(), keys::FirstOreInteract);
    settle(_jetpackGate.Get(), keys::FirstJetpackInteract);

    if (store.GetInt(keys::AppQuit, 0) != 0)
    {
        ShowPosition(kOpeningView, false);
        ShowPosition(kPlayView, true);
        // A gate look puts StartGame off by 5 seconds, 2 of delay and 3 of looking, so the outside
        // is hidden here without waiting for it.
        HideOutside();
        if (LaserGatePending())
        {
            LookAtLaserGate();
        }
        else if (JetpackGatePending())
        {
            LookAtJetpackGateGate();
        }
        else
        {
            StartGame();
        }
        return;
    }
    const platform::Handle<EX_CameraManager> self = Self<EX_CameraManager>();
    TimedWait(kOpeningSeconds,
              [self]
              {
                  if (EX_CameraManager* m = self.Get())
                  {
                      m->MoveCamera();
                  }
              });
    // Set as soon as the wait is scheduled, not when it ends, so a reload during the opening
    // second already takes the short path.
    store.SetInt(keys::AppQuit, 1);
}

bool EX_CameraManager::LaserGatePending() const
{
    return _laserGate.Get() && GetWorld().Store().GetInt(keys::FirstOreInteract, 0) == kGatePending;
}

bool EX_CameraManager::JetpackGatePending() const
{
    return _jetpackGate.Get() && GetWorld().Store().GetInt(keys::FirstJetpackInteract, 0) == kGatePending;
}

void EX_CameraManager::MoveCamera()
{
    ShowPosition(kOpeningView, false);
    ShowPosition(kPlayView, true);
    if (LaserGatePending())
    {
        LookAtLaserGate();
        return;
    }
    if (JetpackGatePending())
    {
        LookAtJetpackGateGate();
        return;
    }
    const platform::Handle<EX_CameraManager> self = Self<EX_CameraManager>();
    TimedWait(kPlayDelay,
              [self]
              {
                  if (EX_CameraManager* m = self.Get())
                  {
                      m->StartGame();
                  }
              });
}

void EX_CameraManager::LookAtLaserGate() { RevealGate(_laserGate.Get(), keys::FirstOreInteract, kLaserGateView); }

void EX_CameraManager::LookAtJetpackGateGate()
{
    RevealGate(_jetpackGate.Get(), keys::FirstJetpackInteract, kJetpackGateView);
}

void EX_CameraManager::RevealGate(platform::GameObject* gate, std::string_view key, int view)
{
    // Stored before the waits start: if the scene is left during the look, the next load finds 2
    // and restores the gate instead of playing the reveal again. When both gates are pending, the
    // laser's key becomes 2 and the jetpack's stays at 1 for a later load.
    GetWorld().Store().SetInt(key, kGateShown);
    if (gate)
    {
        gate->SetActive(true);
    }
    const platform::Handle<EX_CameraManager> self = Self<EX_CameraManager>();
    // The gate may be destroyed during the delay. The view is still taken then, only the growth is
    // skipped, and the chain goes on to StartGame.
    const platform::ObjectRef gateRef = gate ? gate->Ref() : platform::ObjectRef{};
    TimedWait(kGateLookDelay,
              [self, gateRef, view]
              {
                  EX_CameraManager* m = self.Get();
                  if (!m)
                  {
                      return;
                  }
                  m->ShowOnly(view);
                  if (platform::GameObject* g = gateRef.Get())
                  {
                      m->GetWorld()
                          .Tweens()
                          .Scale(g->Xform(), kRevealedScale, kRevealSeconds)
                          .SetEase(platform::Ease::OutQuad);
                  }
                  // Started inside the first callback, so the 3 seconds count from the moment the
                  // gate's view is taken. The 1-second growth fits within them.
                  TimedWait(kGateLookSeconds,
                            [self]
                            {
                                if (EX_CameraManager* again = self.Get())
                                {
                                    again->StartGame();
                                }
                            });
              });
}

void EX_CameraManager::StartGame()
{
    ShowOnly(kPlayView);
    if (EX_GameManager* manager = EX_GameManager::Instance())
    {
        manager->state = STATE::Play;
    }
    HideOutside();
}

void EX_CameraManager::ShowOnly(int view)
{
    // Switching every position off first leaves just the wanted one active, whichever was on
    // before. The opposite order would switch the wanted one off again.
    for (int i = 0; i < static_cast<int>(CameraPositions.size()); ++i)
    {
        ShowPosition(i, false);
    }
    ShowPosition(view, true);
}

void EX_CameraManager::ShowPosition(int view, bool on)
{
    // The list is filled by designers and may be shorter than the view constants expect: with two
    // entries, a request for view 2 is ignored.
    if (view < 0 || view >= static_cast<int>(CameraPositions.size()))
    {
        return;
    }
    if (platform::GameObject* position = CameraPositions[static_cast<size_t>(view)].Get())
    {
        position->SetActive(on);
    }
}

void EX_CameraManager::HideOutside()
{
    if (EX_GameManager* manager = EX_GameManager::Instance())
    {
        if (platform::GameObject* outside = manager->domeOutSide.Get())
        {
            outside->SetActive(false);
        }
    }
}

} // namespace game
