/*
 * Describes the UI components to the engine's registry: each chain gives a type its name, then
 * ties strings to data members as fields and to methods as operations. The strings are separate
 * from the C++ identifiers, so renaming a member leaves the registered name as it was, while
 * editing a string changes the name the registry is given.
 */
#include "ui/UiTypes.h"

#include "engine/Registry.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/Dropdown.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/NavigationScope.h"
#include "ui/InputField.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"
#include "ui/Scrollbar.h"
#include "ui/Text.h"
#include "ui/VideoImage.h"

namespace ui {

void registerUiTypes(engine::Registry& reg) {
    reg.add<RectTransform>("RectTransform")
        .field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
    // Both layout functions read referenceResolution, and worldSpace decides which of them takes
    // the canvas. sortingOrder matters only to layoutUi(); the last four only to layoutWorldUi(),
    // which sorts by depth instead.
    reg.add<Canvas>("Canvas")
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("worldSpace", &Canvas::worldSpace)
        .field("pixelsPerUnit", &Canvas::pixelsPerUnit)
        .field("minScale", &Canvas::minScale)
        .field("maxScale", &Canvas::maxScale)
        .field("maxDistance", &Canvas::maxDistance);
    // The layout walk reads alpha and blocksRaycasts from here; it does not look at interactable.
    reg.add<CanvasGroup>("CanvasGroup")
        .field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    // No fields: what counts is that the component is present on a panel.
    reg.add<NavigationScope>("NavigationScope");
    // raycastTarget lets an enabled Image be ignored by the hit test. RawImage and VideoImage
    // register no such switch and count whenever they are enabled.
    reg.add<Image>("Image")
        .field("color", &Image::color)
        .field("sprite", &Image::sprite)
        .field("fillAmount", &Image::fillAmount)
        .field("fillHorizontal", &Image::fillHorizontal)
        .field("raycastTarget", &Image::raycastTarget);
    reg.add<RawImage>("RawImage")
        .field("color", &RawImage::color)
        .field("texture", &RawImage::texture);
    // VideoImage::Start() reads clip and autoPlay when it creates the player, so later changes to
    // them do not affect that player; waitForFrames is read at each Update(). The player itself is
    // not registered.
    reg.add<VideoImage>("VideoImage")
        .field("color", &VideoImage::color)
        .field("clip", &VideoImage::clip)
        .field("autoPlay", &VideoImage::autoPlay)
        .field("waitForFrames", &VideoImage::waitForFrames);
    reg.add<Text>("Text")
        .field("text", &Text::text)
        .field("color", &Text::color)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("richText", &Text::richText);
    // The operations are the same methods UiPointer calls: press() on the way down, then release()
    // and perhaps click() on the way up.
    reg.add<Button>("Button")
        .field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .field("onPress", &Button::onPress)
        .field("onRelease", &Button::onRelease)
        .op("click", &Button::click)
        .op("press", &Button::press)
        .op("release", &Button::release);
    // Dragging goes through setValue(), the method registered here, rather than writing value
    // directly.
    reg.add<Scrollbar>("Scrollbar")
        .field("value", &Scrollbar::value)
        .field("size", &Scrollbar::size)
        .field("numberOfSteps", &Scrollbar::numberOfSteps)
        .field("direction", &Scrollbar::direction)
        .field("interactable", &Scrollbar::interactable)
        .field("handle", &Scrollbar::handle)
        .field("onValueChanged", &Scrollbar::onValueChanged)
        .op("setValue", &Scrollbar::setValue);
    reg.add<InputField>("InputField")
        .field("text", &InputField::text)
        .field("characterLimit", &InputField::characterLimit)
        .field("digitsOnly", &InputField::digitsOnly)
        .field("interactable", &InputField::interactable)
        .field("textComponent", &InputField::textComponent)
        .field("placeholder", &InputField::placeholder)
        .field("onEndEdit", &InputField::onEndEdit)
        .op("focus", &InputField::focus)
        .op("endEdit", &InputField::endEdit);
    // setValue() receives an option's index counted from 0, so picking the third entry passes 2.
    // The open state is not a field; Show and Hide are registered for it.
    reg.add<Dropdown>("Dropdown")
        .field("options", &Dropdown::options)
        .field("value", &Dropdown::value)
        .field("interactable", &Dropdown::interactable)
        .field("captionText", &Dropdown::captionText)
        .field("onValueChanged", &Dropdown::onValueChanged)
        .op("setValue", &Dropdown::setValue)
        .op("Show", &Dropdown::Show)
        .op("Hide", &Dropdown::Hide);
}

}  // namespace ui
