#include "framework/progress_reset.h"

#include "framework/flow_seams.h"
#include "platform/core/store.h"
#include "platform/core/world.h"

namespace game
{

void EraseAllProgress(platform::World& world)
{
    if (ILedger* ledger = world.FindObjectOfType<ILedger>())
    {
        ledger->DropPendingCredits();
    }
    world.Store().DeleteAll();
    // The test panel that froze time is erased with the rest: the fresh game that follows must run.
    world.Clock().timeScale = 1;
}

} // namespace game
