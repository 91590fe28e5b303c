/*
 * Builds a row of numbered indicators from a template and moves the current mark along it.
 * StartStageUIManager fills the list that NextStage and Finish then index, so it has to run first
 * for any mark to show. Sprite changes go through SetSprite, which ignores positions outside the
 * list.
 */
#include "framework/stage_ui_manager.h"

#include "framework/ex_game_manager.h"
#include "platform/core/object.h"
#include "platform/core/trace.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphics.h"

#include <fmt/format.h>
#include <string>

namespace game
{

void StageUIManager::StartStageUIManager()
{
    const EX_GameManager* game = EX_GameManager::Instance();
    // Without a game manager the count is 0 and the loop below builds nothing.
    stageCount = game ? game->stageCount : 0;
    const platform::GameObject* tpl = stageIndicatorTemplate.Get();
    if (!tpl)
    {
        GetWorld().GetTrace().Log(fmt::format("StageUIManager on '{}': no stageIndicatorTemplate.", Object().Name()));
        return;
    }
    for (int i = 1; i <= stageCount; ++i)
    {
        platform::GameObject& indicator = GetWorld().Instantiate(*tpl, &Object());
        if (platform::UiRect* rect = indicator.GetComponent<platform::UiRect>())
        {
            // Stage 1 keeps the template's x, and stage 3 lands 30 * 2 = 60 units to its right.
            rect->SetAnchoredX(rect->AnchoredPosition().x + kSpacing * static_cast<float>(i - 1));
        }
        if (!indicator.Children().empty())
        {
            if (platform::Label* number = indicator.Children().front()->GetComponent<platform::Label>())
            {
                number->SetText(std::to_string(i));
            }
        }
        stageInds.push_back(indicator.Ref());
    }
    if (platform::UiRect* own = Object().GetComponent<platform::UiRect>())
    {
        // Three indicators span 60 units, so the parent moves left by 15 * 2 = 30 to centre them.
        own->SetAnchoredX(own->AnchoredPosition().x - kSpacing / 2 * static_cast<float>(stageCount - 1));
    }
    SetSprite(0, currentSprite);
}

void StageUIManager::NextStage()
{
    SetSprite(static_cast<size_t>(stageNumber), completedSprite);
    // With three stages, leaving index 2 asks for index 3, which SetSprite skips.
    SetSprite(static_cast<size_t>(stageNumber) + 1, currentSprite);
    ++stageNumber;
}

void StageUIManager::Finish()
{
    if (!stageInds.empty())
    {
        SetSprite(stageInds.size() - 1, completedSprite);
    }
}

void StageUIManager::SetSprite(size_t index, platform::Sprite sprite)
{
    // A row built short (or not at all) has nothing to mark there: the stage still advances.
    if (index >= stageInds.size())
    {
        return;
    }
    if (platform::GameObject* indicator = stageInds[index].Get())
    {
        if (platform::Image* image = indicator->GetComponent<platform::Image>())
        {
            image->SetSprite(sprite);
        }
    }
}

} // namespace game
