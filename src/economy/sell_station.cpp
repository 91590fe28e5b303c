/*
 * Sells the player's gems or DNA through the currency ledger, then, for DNA only, moves the
 * tutorial on and announces the first sale.
 */
#include "economy/sell_station.h"

#include "economy/currency_manager.h"
#include "economy/tutorial_manager.h"
#include "framework/event_manager.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace game
{

void SellStation::ProcessStation()
{
    platform::GameObject* collector = _dnacollector.Get();
    EX_CurrencyManager* ledger = EX_CurrencyManager::Instance();
    if (_stationType == StationType::Gem)
    {
        if (ledger && collector)
        {
            ledger->ConvertGemToMoney(collector->Xform());
        }
        return;
    }
    if (ledger && collector)
    {
        ledger->ConvertDnaToMoney(collector->Xform());
    }
    // Runs even when the ledger or collector is missing. Stage 1 becomes 2 once, so later sales
    // raise nothing.
    if (TutorialManager::AdvanceStage(GetWorld().Store(), TutorialManager::kDomeEntered))
    {
        EventManager::OnFirstDnaSell.Raise();
    }
}

} // namespace game
