/*
 * Binds the names used in scene data to C++ members, methods and enumerators of the UI.
 * RegisterUiComponents first registers the enumerations, then describes the components one after
 * another through the builders that the shared Registry hands out. Types with common members pass
 * their builder through GraphicFields or ControlFields before adding their own entries. The
 * strings are the outside contract: a C++ member can be renamed freely, but changing a string cuts
 * off the scenes that use it.
 */
#include "platform/ui/register.h"

#include "platform/core/registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphics.h"
#include "platform/ui/waypoint.h"

namespace platform
{

namespace
{

// The members are inherited, so &T::color is a pointer to a member of UiGraphic, not of T. Naming
// the value type explicitly spares the compiler from deducing it out of that pointer. T must
// derive from UiGraphic.
template <class T> void GraphicFields(TypeBuilder<T>& b)
{
    b.template Field<Color>("color", &T::color)
        .template Field<bool>("raycastTarget", &T::raycastTarget)
        .Op("SetAlpha", &T::SetAlpha);
}

// T can be any type that has these four members; Button, PointerDownZone and Slider use it.
// targetGraphic is a handle to the base type, so an Image or a Label can serve.
template <class T> void ControlFields(TypeBuilder<T>& b)
{
    b.template Field<bool>("interactable", &T::interactable)
        .template Field<Handle<UiGraphic>>("targetGraphic", &T::targetGraphic)
        .template Field<Color>("pressedTint", &T::pressedTint)
        .template Field<Color>("disabledTint", &T::disabledTint);
}

void RegisterUiEnums()
{
    // The sprite names live beside the painters in sprites.cpp, so a new sprite is named and drawn
    // in one place.
    RegisterSpriteNames();
    RegisterEnum<CanvasRenderMode>({{"ScreenSpace", CanvasRenderMode::ScreenSpace},
                                    {"WorldSpace", CanvasRenderMode::WorldSpace},
                                    {"Billboard", CanvasRenderMode::Billboard}});
    RegisterEnum<CanvasScaleMode>({{"MatchWidthOrHeight", CanvasScaleMode::MatchWidthOrHeight},
                                   {"Expand", CanvasScaleMode::Expand},
                                   {"Shrink", CanvasScaleMode::Shrink}});
    RegisterEnum<FillMethod>({{"None", FillMethod::None},
                              {"Horizontal", FillMethod::Horizontal},
                              {"Vertical", FillMethod::Vertical},
                              {"Radial", FillMethod::Radial}});
    RegisterEnum<TextAlign>({{"UpperLeft", TextAlign::UpperLeft},
                             {"UpperCenter", TextAlign::UpperCenter},
                             {"UpperRight", TextAlign::UpperRight},
                             {"MiddleLeft", TextAlign::MiddleLeft},
                             {"MiddleCenter", TextAlign::MiddleCenter},
                             {"MiddleRight", TextAlign::MiddleRight},
                             {"LowerLeft", TextAlign::LowerLeft},
                             {"LowerCenter", TextAlign::LowerCenter},
                             {"LowerRight", TextAlign::LowerRight}});
    RegisterEnum<SliderDirection>({{"LeftToRight", SliderDirection::LeftToRight},
                                   {"RightToLeft", SliderDirection::RightToLeft},
                                   {"BottomToTop", SliderDirection::BottomToTop},
                                   {"TopToBottom", SliderDirection::TopToBottom}});
}

} // namespace

void RegisterUiComponents()
{
    RegisterUiEnums();
    Registry& reg = Registry::Instance();

    reg.Register<Canvas>("Canvas")
        .Field("renderMode", &Canvas::renderMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("sortOrder", &Canvas::sortOrder)
        .Field("size", &Canvas::size);

    reg.Register<UiRect>("UiRect")
        .Field("anchorMin", &UiRect::anchorMin)
        .Field("anchorMax", &UiRect::anchorMax)
        .Field("pivot", &UiRect::pivot)
        .Field("anchoredPosition", &UiRect::anchoredPosition)
        .Field("sizeDelta", &UiRect::sizeDelta)
        .Op("SetAnchoredX", &UiRect::SetAnchoredX)
        .Op("SetAnchoredY", &UiRect::SetAnchoredY);

    // The builder is held in a variable because GraphicFields takes it by reference; the image's
    // own entries are then added to the same builder.
    auto image = reg.Register<Image>("Image");
    GraphicFields(image);
    // The fillAmount field is bound to the member itself, so a value stored through it does not
    // pass the clamp and NaN handling of SetFillAmount. The operation of that name does.
    image.Field("sprite", &Image::sprite)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("fillAmount", &Image::fillAmount)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("cornerRadius", &Image::cornerRadius)
        .Op("SetFillAmount", &Image::SetFillAmount);

    auto label = reg.Register<Label>("Label");
    // raycastTarget comes from the shared fields, but its starting value differs by type: the
    // Label constructor turns it off, while an Image keeps the base's true.
    GraphicFields(label);
    label.Field("text", &Label::text)
        .Field("fontSize", &Label::fontSize)
        .Field("bestFit", &Label::bestFit)
        .Field("minSize", &Label::minSize)
        .Field("maxSize", &Label::maxSize)
        .Field("alignment", &Label::alignment)
        .Field("wrap", &Label::wrap)
        .Field("richText", &Label::richText)
        .Field("lineSpacing", &Label::lineSpacing)
        .Op("SetText", &Label::SetText)
        .Op("SetFontSize", &Label::SetFontSize)
        .Op("SetMaxSize", &Label::SetMaxSize);

    auto button = reg.Register<Button>("Button");
    ControlFields(button);
    // onClick is what the button raises, Click is what others can call on it by name; the two are
    // registered as different kinds of entry.
    button.Field("onClick", &Button::onClick).Op("Click", &Button::Click);

    auto zone = reg.Register<PointerDownZone>("PointerDownZone");
    ControlFields(zone);
    zone.Field("onPointerDown", &PointerDownZone::onPointerDown)
        .Field("onPointerUp", &PointerDownZone::onPointerUp)
        .Field("onDrag", &PointerDownZone::onDrag);

    auto slider = reg.Register<Slider>("Slider");
    ControlFields(slider);
    // The range and value appear under plain names but are bound to the underscored members.
    // Storing through these fields therefore does not run SetValue, which is registered separately
    // as the operation for changing the value by name.
    slider.Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("minValue", &Slider::_minValue)
        .Field("maxValue", &Slider::_maxValue)
        .Field("value", &Slider::_value)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Op("SetValue", &Slider::SetValue);

    // The waypoint does not go through GraphicFields: it lists its own color beside textColor and
    // arrowColor, and so has no raycastTarget entry and no SetAlpha operation.
    reg.Register<Waypoint>("Waypoint")
        .Field("target", &Waypoint::target)
        .Field("offset", &Waypoint::offset)
        .Field("tracking", &Waypoint::tracking)
        .Field("onScreenSprite", &Waypoint::onScreenSprite)
        .Field("offScreenSprite", &Waypoint::offScreenSprite)
        .Field("description", &Waypoint::description)
        .Field("size", &Waypoint::size)
        .Field("margin", &Waypoint::margin)
        .Field("color", &Waypoint::color)
        .Field("textColor", &Waypoint::textColor)
        .Field("fontSize", &Waypoint::fontSize)
        .Field("showArrow", &Waypoint::showArrow)
        .Field("arrowColor", &Waypoint::arrowColor)
        .Op("EnableTracking", &Waypoint::EnableTracking)
        .Op("DisableTracking", &Waypoint::DisableTracking)
        .Op("SetDescription", &Waypoint::SetDescription);
}

} // namespace platform
