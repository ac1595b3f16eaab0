#pragma once
// A short message over the game, like a phone's toast: shown for two seconds
// of real time near the bottom of the screen, above every panel, then gone.
// showToastMessage keeps the message and asks the toast's view to show it on
// its next frame (the UI's own turn), never inside the call.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
}
namespace ui {
class CanvasGroup;
class Text;
}  // namespace ui

class ShowToast {
public:
    static constexpr float kShortSeconds = 2.f;  // a short toast
    static constexpr const char* kTemplate = "templates/ui/toast.json";

    static std::string toastString;
    // The object that shows toasts (made from kTemplate on first use; it
    // survives scene loads).
    static engine::Ref<engine::GameObject> currentActivity;

    static void showToastMessage(const std::string& toastMsg);
    static void showToast();
};

// The toast's on-screen part: a box with a text, faded out at the end.
class ToastView : public engine::Component {
public:
    engine::Ref<engine::GameObject> box;
    engine::Ref<ui::Text> label;
    engine::Ref<ui::CanvasGroup> group;

    bool pending = false;    // a message waits for the next frame
    float remaining = 0.f;   // real seconds the box stays

    void Awake() override;
    void Update() override;
    void show(const std::string& text);
};
