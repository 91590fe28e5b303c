/*
 * Runs a hidden panel of test commands and keeps its switches in the world's key-value store. Taps
 * gather in a short record that opens the panel on a match, and the first enable puts the stored
 * panel, speed button and labels back. Commands reach the rest of the game through the ledger and
 * EX_UIManager, skipping that step when either is absent. The adverts and reset commands change
 * what is stored before they ask for a restart.
 */
#include "framework/cheat_manager.h"

#include "framework/ex_ui_manager.h"
#include "framework/progress_reset.h"
#include "framework/save_keys.h"
#include "platform/core/input.h"
#include "platform/core/object.h"
#include "platform/core/store.h"
#include "platform/ui/graphics.h"

namespace game
{

namespace
{

void SetActive(const platform::ObjectRef& ref, bool active)
{
    if (platform::GameObject* o = ref.Get())
    {
        o->SetActive(active);
    }
}

// Changes the colour only: the object stays active, unlike with SetActive(false).
void MakeClear(platform::GameObject& o)
{
    if (platform::UiGraphic* g = o.GetComponent<platform::UiGraphic>())
    {
        g->color = platform::Color(0, 0, 0, 0);
    }
}

} // namespace

void CheatManager::OnEnabled()
{
    // The setup runs once per manager; a later disable and enable leaves the panel, labels and
    // colours as they are.
    if (_firstEnableDone)
    {
        return;
    }
    _firstEnableDone = true;
    platform::KeyValueStore& store = GetWorld().Store();
    if (store.GetInt(keys::CheatPanelOn, 0) == 1)
    {
        // Going through OpenCheatPanel also stops time again, which showing the panel alone would
        // not do.
        OpenCheatPanel();
    }
    if (platform::GameObject* speed = SpeedButton.Get())
    {
        MakeClear(*speed);
        if (!speed->Children().empty())
        {
            MakeClear(*speed->Children().front());
        }
    }
    const bool speedShown = store.GetInt(keys::CheatSpeedBtn, 0) != 0;
    SetActive(SpeedButton, speedShown);
    SetLabel(SpeedONOFFButton, speedShown ? "Speed: ON" : "Speed: OFF");
    const IAdsSetting* ads = FindInWorld<IAdsSetting>();
    // A live IAdsSetting wins over the store; without one, a key that was never written counts as
    // adverts on.
    const int showAds = ads ? ads->ShowAdsValue() : store.GetInt(keys::ShowAds, 1);
    SetLabel(AdsONOFFButton, showAds != 0 ? "ADS: ON" : "ADS: OFF");
    if (platform::GameObject* zones = Buttons.Get())
    {
        std::vector<platform::UiGraphic*> graphics;
        zones->GetComponentsInChildren<platform::UiGraphic>(graphics, true);
        for (platform::UiGraphic* g : graphics)
        {
            // Only images are cleared, so other graphics under the holder, such as labels, keep
            // their colour.
            if (dynamic_cast<platform::Image*>(g))
            {
                g->color = platform::Color(0, 0, 0, 0);
            }
        }
    }
}

void CheatManager::OnFrame()
{
    if (GetWorld().GetInput().KeyPressed(platform::Key::Z))
    {
        SetSpeedMode();
    }
}

void CheatManager::AddTap(std::string_view letter)
{
    CurrentCheatText.emplace_back(letter);
    // Drops the oldest tap once a seventh arrives: L L R R L R followed by L leaves L R R L R L.
    if (CurrentCheatText.size() > kMaxTaps)
    {
        CurrentCheatText.erase(CurrentCheatText.begin());
    }
    std::string joined;
    for (const std::string& tap : CurrentCheatText)
    {
        joined += tap;
    }
    // The whole record must equal the code, so a four-letter code matches only while exactly four
    // taps are held, and one longer than six letters cannot be reached by tapping. A match does
    // not empty the record.
    if (joined == PanelCode)
    {
        OpenCheatPanel();
    }
}

void CheatManager::OpenCheatPanel()
{
    SetActive(CheatPanel, true);
    GetWorld().Store().SetInt(keys::CheatPanelOn, 1);
    GetWorld().Clock().timeScale = 0;
}

void CheatManager::CloseCheatPanel()
{
    SetActive(CheatPanel, false);
    GetWorld().Store().SetInt(keys::CheatPanelOn, 0);
    GetWorld().Clock().timeScale = 1;
}

void CheatManager::CloseCheatButtons()
{
    // The zones are deactivated, but the speed button only turns clear and keeps its active state.
    SetActive(Buttons, false);
    if (platform::GameObject* speed = SpeedButton.Get())
    {
        MakeClear(*speed);
        if (!speed->Children().empty())
        {
            MakeClear(*speed->Children().front());
        }
    }
}

void CheatManager::AddMoney()
{
    if (ILedger* ledger = FindInWorld<ILedger>())
    {
        ledger->EarnMoney(kAddedMoney, 1);
    }
}

void CheatManager::NextLevel()
{
    if (EX_UIManager* ui = EX_UIManager::Instance())
    {
        ui->NextLevelButtonForLevelDesign();
    }
}

void CheatManager::PrevLevel()
{
    if (EX_UIManager* ui = EX_UIManager::Instance())
    {
        ui->PreviousLevelButtonForLevelDesign();
    }
}

void CheatManager::ShowSpeedButton()
{
    platform::KeyValueStore& store = GetWorld().Store();
    // The old "off" state doubles as the new "on" state: a stored 0 makes this true, so 1 is
    // stored, the button is shown and the label reads ON.
    const bool wasOff = store.GetInt(keys::CheatSpeedBtn, 0) == 0;
    store.SetInt(keys::CheatSpeedBtn, wasOff ? 1 : 0);
    SetActive(SpeedButton, wasOff);
    SetLabel(SpeedONOFFButton, wasOff ? "Speed: ON" : "Speed: OFF");
}

void CheatManager::ShowAds()
{
    platform::KeyValueStore& store = GetWorld().Store();
    if (store.GetInt(keys::ShowAds, 1) != 0)
    {
        store.SetInt(keys::ShowAds, 0);
        SetLabel(AdsONOFFButton, "ADS: OFF");
    }
    else
    {
        store.SetInt(keys::ShowAds, 1);
        SetLabel(AdsONOFFButton, "ADS: ON");
    }
    if (EX_UIManager* ui = EX_UIManager::Instance())
    {
        ui->ReplayButton();
    }
}

void CheatManager::ResetGame()
{
    // Erasing comes first, so that the restart does not begin from the old progress.
    EraseAllProgress(GetWorld());
    if (EX_UIManager* ui = EX_UIManager::Instance())
    {
        ui->ReplayButton();
    }
}

void CheatManager::SetLabel(const platform::ObjectRef& button, std::string_view text)
{
    platform::GameObject* b = button.Get();
    if (!b)
    {
        return;
    }
    if (platform::Label* label = b->GetComponentInChildren<platform::Label>(true))
    {
        label->SetText(std::string(text));
    }
}

} // namespace game
