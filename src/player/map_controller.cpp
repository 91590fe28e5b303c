#include "player/map_controller.h"

#include "framework/event_manager.h"
#include "framework/ex_game_manager.h"
#include "platform/core/object.h"
#include "platform/core/trace.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/waypoint.h"
#include "player/cave_controller.h"

#include <fmt/format.h>

namespace game
{

namespace
{

platform::Image* IconImage(const platform::UiRect* caves, size_t i)
{
    if (!caves || i >= caves->Object().Children().size())
    {
        return nullptr;
    }
    return caves->Object().Children()[i]->GetComponent<platform::Image>();
}

} // namespace

void MapController::OnCreated()
{
    if (platform::Slider* slider = Object().GetComponentInChildren<platform::Slider>(true))
    {
        _slider = slider->Self<platform::Slider>();
    }
}

void MapController::OnEnabled() { EventManager::OnCaveDiscovered.Subscribe(this, &MapController::UpdateCave); }

void MapController::OnDisabled() { EventManager::OnCaveDiscovered.Unsubscribe(this, &MapController::UpdateCave); }

// Built before the first frame rather than on creation: a scene file creates an object's children before the
// object's own components, so the canvas above the strip has not yet joined the UI when the strip is created, and
// nothing on it could be placed.
void MapController::OnFirstFrame() { Build(); }

void MapController::Build()
{
    if (_built)
    {
        return;
    }
    const EX_GameManager* manager = EX_GameManager::Instance();
    const platform::GameObject* player = manager ? manager->player.Get() : nullptr;
    if (!player)
    {
        return;
    }
    _built = true;
    _player = player->Ref();
    platform::Slider* slider = _slider.Get();
    const float start = player->Xform().Position().z;
    if (slider)
    {
        if (const platform::GameObject* end = _end.Get())
        {
            slider->SetMaxValue(end->Xform().Position().z);
        }
        slider->SetMinValue(start);
        slider->SetValue(start);
    }

    std::vector<CaveController*> caves;
    GetWorld().FindObjectsOfType(caves);
    _caveControllers.clear();
    for (CaveController* cave : caves)
    {
        _caveControllers.push_back(cave->Self<CaveController>());
    }
    const platform::UiRect* icons = _caves.Get();
    const size_t iconCount = icons ? icons->Object().Children().size() : 0;
    if (caves.size() > iconCount)
    {
        GetWorld().GetTrace().Log(fmt::format("{}: MapController has {} cave icons for {} caves; the others show none.",
                                              Object().Path(), iconCount, caves.size()));
    }
    for (size_t i = 0; i < caves.size() && i < iconCount; ++i)
    {
        PlaceIcon(i, *caves[i]);
    }
    if (slider)
    {
        slider->SetValue(start);
    }
}

void MapController::PlaceIcon(size_t cave, const CaveController& controller)
{
    platform::Slider* slider = _slider.Get();
    platform::UiRect* handle = slider ? slider->handleRect.Get() : nullptr;
    platform::GameObject& iconObject = *_caves.Get()->Object().Children()[cave];
    platform::UiRect* icon = iconObject.GetComponent<platform::UiRect>();
    if (platform::Image* image = iconObject.GetComponent<platform::Image>())
    {
        image->SetSprite(controller.IsDiscovered() ? _caveSprite : _questionMarkSprite);
    }
    iconObject.SetActive(true);
    if (!handle || !icon)
    {
        return;
    }
    const platform::Vec3 where = controller.Xform().Position();
    slider->SetValue(where.z);
    // Where the icon would sit as a child of the handle with its anchored position (±15, 0): its anchor point in
    // the handle's rectangle, moved to the cave's side. It is kept under the icon parent at that screen point.
    platform::UiRectValues values = icon->Values();
    values.anchoredPosition = platform::Vec2(where.x > 0.0f ? kIconSide : -kIconSide, 0.0f);
    const platform::UiPlacement placed = platform::UiPlace(handle->LocalRect(), values);
    const platform::Vec2 pixels = handle->ScreenPosition() + placed.pivotInParent * handle->PixelsPerUnit();
    icon->SetScreenPosition(pixels);
}

void MapController::UpdateCave()
{
    for (size_t i = 0; i < _caveControllers.size(); ++i)
    {
        const CaveController* cave = _caveControllers[i].Get();
        platform::Image* image = IconImage(_caves.Get(), i);
        if (cave && image)
        {
            image->SetSprite(cave->IsDiscovered() ? _caveSprite : _questionMarkSprite);
        }
    }
}

void MapController::OnFrame()
{
    if (!_built)
    {
        Build();
    }
    const platform::GameObject* player = _player.Get();
    platform::Slider* slider = _slider.Get();
    if (player && slider)
    {
        slider->SetValue(player->Xform().Position().z);
    }
}

} // namespace game
