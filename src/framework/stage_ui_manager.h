#pragma once

#include "framework/flow_seams.h"
#include "framework/singleton.h"
#include "platform/core/handle.h"
#include "platform/ui/sprites.h"

#include <string_view>
#include <vector>

namespace game
{

/// The row of stage indicators: one per stage of the game manager, the current one and the passed ones marked by
/// their sprites. The row is built by StartStageUIManager (bound in the scene) and centred on this object.
class StageUIManager : public Singleton<StageUIManager>, public IStageUi
{
public:
    static constexpr std::string_view kTypeName = "StageUIManager";
    /// Canvas units between neighbouring indicators.
    static constexpr float kSpacing = 30;

    // Designer fields.
    /// One indicator: a UI image whose child 0 carries the stage number's label.
    platform::ObjectRef stageIndicatorTemplate;
    platform::Sprite completedSprite = platform::Sprite::Check;
    platform::Sprite currentSprite = platform::Sprite::Star;

    /// Builds one indicator per stage beside each other, centres the row and marks the first one current.
    void StartStageUIManager();
    /// Marks the current stage passed and the next current. Indicators the row lacks are skipped.
    void NextStage() override;
    /// Marks the last indicator passed (nothing when the row is empty).
    void Finish() override;

    /// The indicators built, in stage order.
    const std::vector<platform::ObjectRef>& Indicators() const { return stageInds; }
    /// The current stage, from 0.
    int StageNumber() const { return stageNumber; }

private:
    void SetSprite(size_t index, platform::Sprite sprite);

    int stageCount = 0;
    int stageNumber = 0;
    std::vector<platform::ObjectRef> stageInds;
};

} // namespace game
