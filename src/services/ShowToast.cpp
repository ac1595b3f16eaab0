/*
 * Shows a short text message on a view made from a template on first use and kept across scenes.
 * showToastMessage stores the text and marks the view pending; the view's next Update calls
 * showToast, which passes the text to show, and later updates count down, fade and hide the box.
 * There is one text and one view, so a newer message replaces the older one.
 */
#include "services/ShowToast.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "ui/CanvasGroup.h"
#include "ui/Text.h"

std::string ShowToast::toastString;
engine::Ref<engine::GameObject> ShowToast::currentActivity;

namespace {

// Reuses the live object if there is one. When the template cannot be loaded, currentActivity
// stays empty, so the next message tries again.
ToastView* toastView() {
    engine::GameObject* go = ShowToast::currentActivity.get();
    if (go) return go->GetComponent<ToastView>();
    engine::World& world = engine::World::current();
    std::string error;
    auto tmpl = world.assets().load<engine::Template>(ShowToast::kTemplate, error);
    if (!tmpl) {
        spdlog::warn("toast: {} cannot be loaded: {}", ShowToast::kTemplate, error);
        return nullptr;
    }
    go = world.Instantiate(*tmpl);
    if (!go) return nullptr;
    world.DontDestroyOnLoad(go);
    ShowToast::currentActivity = go;
    ToastView* view = go->GetComponent<ToastView>();
    if (!view) spdlog::warn("toast: {} has no ToastView", ShowToast::kTemplate);
    return view;
}

}  // namespace

void ShowToast::showToastMessage(const std::string& toastMsg) {
    if (!engine::World::hasCurrent()) return;
    ToastView* view = toastView();
    if (!view) return;
    toastString = toastMsg;
    view->pending = true;  // shown on the view's next frame
}

void ShowToast::showToast() {
    spdlog::info("Running on UI thread");
    if (engine::GameObject* go = currentActivity.get())
        if (ToastView* view = go->GetComponent<ToastView>()) view->show(toastString);
}

void ToastView::Awake() {
    if (box) box->SetActive(false);
}

void ToastView::show(const std::string& text) {
    if (label) label->text = text;
    if (box) box->SetActive(true);
    if (group) group->alpha = 1.f;
    // A message that arrives while another is showing restarts the full time, and the line above
    // undoes a fade already begun.
    remaining = ShowToast::kShortSeconds;
}

void ToastView::Update() {
    if (pending) {
        pending = false;
        ShowToast::showToast();
        // Leaves before the countdown, so the frame that shows the message does not shorten it.
        return;
    }
    if (remaining <= 0.f) return;
    // Unscaled time lets the toast run out even when game time is slowed or stopped. With 0.15 s
    // left, the line below gives an alpha of 0.5.
    remaining -= engine::GameTime::unscaledDeltaTime();
    if (group) group->alpha = std::clamp(remaining / 0.3f, 0.f, 1.f);  // fades in the last 0.3 s
    if (remaining <= 0.f && box) box->SetActive(false);
}
