#include "ui/UiFocus.h"

#include <algorithm>
#include <cmath>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "input/InputMapper.h"
#include "ui/Button.h"
#include "ui/NavigationScope.h"
#include "vehicle_kit/VehicleController.h"

namespace ui {

namespace {

using Rect = RectTransform::Rect;
using engine::Key;

constexpr float kStickPush = 0.5f;  // how far the stick goes before it moves the focus

float cx(const Rect& r) { return r.x + r.w * 0.5f; }
float cy(const Rect& r) { return r.y + r.h * 0.5f; }

bool insideScope(const engine::GameObject& go) {
    for (const engine::Transform* t = &go.transform(); t; t = t->parent())
        if (auto* s = t->gameObject().GetComponent<NavigationScope>(); s && s->enabled()) return true;
    return false;
}

int indexOf(const std::vector<FocusTarget>& targets, const Button* b) {
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].button == b) return static_cast<int>(i);
    return -1;
}

// Distance in a way of one axis (1D gaps between two spans), 0 when they overlap.
float gap(float a0, float a1, float b0, float b1) { return std::max({0.f, b0 - a1, a0 - b1}); }

}  // namespace

bool rideTakesKeys(engine::World& world) {
    if (world.time().timeScale <= 0.f) return false;
    for (auto* v : world.FindObjectsOfType<vehicle_kit::VehicleController>())
        if (v->isActiveAndEnabled() && v->canControl && v->useDeviceInput) return true;
    return false;
}

std::vector<FocusTarget> focusTargets(const UiLayout& layout, bool rideOnly) {
    std::vector<FocusTarget> out;
    for (const UiElement& e : layout.elements) {
        if (e.kind != UiElement::Kind::Node) continue;
        auto* b = e.object->GetComponent<Button>();
        if (!b || !b->usable()) continue;
        const float x = cx(e.rect), y = cy(e.rect);
        if (x < 0.f || y < 0.f || x > layout.width || y > layout.height) continue;
        if (hitTest(layout, x, y).button != b) continue;
        if (rideOnly && !insideScope(*e.object)) continue;
        if (indexOf(out, b) < 0) out.push_back({b, e.rect});
    }
    // Reading order: rows from the top, each row left to right. A row holds
    // the buttons whose centres lie within half its first button's height.
    std::stable_sort(out.begin(), out.end(), [](const FocusTarget& a, const FocusTarget& b) {
        return cy(a.rect) > cy(b.rect);
    });
    for (size_t row = 0; row < out.size();) {
        size_t end = row + 1;
        const float limit = cy(out[row].rect) - out[row].rect.h * 0.5f;
        while (end < out.size() && cy(out[end].rect) >= limit) ++end;
        std::stable_sort(out.begin() + static_cast<long>(row), out.begin() + static_cast<long>(end),
                         [](const FocusTarget& a, const FocusTarget& b) { return cx(a.rect) < cx(b.rect); });
        row = end;
    }
    return out;
}

void UiFocus::pointerPressed(Button* b) {
    if (b) focused_ = b;
}

bool UiFocus::shownRect(const UiLayout& layout, Rect& out) const {
    if (!visible()) return false;
    const UiElement* e = layout.find(&focused_.get()->gameObject());
    if (!e) return false;
    out = e->rect;
    return true;
}

void UiFocus::releaseHeld(bool click, const std::vector<FocusTarget>& targets) {
    Button* b = held_.get();
    held_.reset();
    if (!b) return;
    const bool still = click && b == focused_.get() && indexOf(targets, b) >= 0;
    b->release();
    if (still) b->click();
}

void UiFocus::move(Move m, const std::vector<FocusTarget>& targets) {
    const int at = indexOf(targets, focused_.get());
    if (at < 0 || targets.empty()) return;
    const int n = static_cast<int>(targets.size());
    if (m == Move::Next || m == Move::Previous) {
        focused_ = targets[static_cast<size_t>((at + (m == Move::Next ? 1 : n - 1)) % n)].button;
        return;
    }
    // The nearest button that way: its distance along the way, plus twice
    // how far it lies off to the side (nothing, when the two overlap across
    // the way, so a row or a column is followed first).
    const Rect& from = targets[static_cast<size_t>(at)].rect;
    const bool horizontal = m == Move::Left || m == Move::Right;
    const float sign = m == Move::Right || m == Move::Up ? 1.f : -1.f;
    float best = 1e30f;
    Button* pick = nullptr;
    for (const FocusTarget& t : targets) {
        if (t.button == focused_.get()) continue;
        const float along = sign * (horizontal ? cx(t.rect) - cx(from) : cy(t.rect) - cy(from));
        if (along <= 0.5f) continue;
        const float side = horizontal ? gap(from.y, from.y + from.h, t.rect.y, t.rect.y + t.rect.h)
                                      : gap(from.x, from.x + from.w, t.rect.x, t.rect.x + t.rect.w);
        const float score = along + 2.f * side;
        if (score < best) {
            best = score;
            pick = t.button;
        }
    }
    if (pick) focused_ = pick;
}

void UiFocus::update(engine::World& world, const UiLayout& layout) {
    const engine::InputState& in = world.input();
    rideOnly_ = rideTakesKeys(world);
    const std::vector<FocusTarget> targets = focusTargets(layout, rideOnly_);

    // The stick moves the focus once each time it is pushed past half way.
    const float sx = in.GetAxis(input::axis::kStickX), sy = in.GetAxis(input::axis::kStickY);
    auto pushed = [](float now, float before, float sign) {
        return sign * now >= kStickPush && sign * before < kStickPush;
    };
    const bool stickRight = pushed(sx, stickX_, 1.f), stickLeft = pushed(sx, stickX_, -1.f);
    const bool stickUp = pushed(sy, stickY_, 1.f), stickDown = pushed(sy, stickY_, -1.f);
    stickX_ = sx;
    stickY_ = sy;

    if (held_.get() && !in.GetKey(Key::Return)) releaseHeld(true, targets);
    if (targets.empty()) {
        if (held_.get()) releaseHeld(false, targets);
        if (visible_) focused_.reset();
        return;
    }
    // A shown focus whose button left reach goes to the first one there is.
    if (visible_ && indexOf(targets, focused_.get()) < 0) {
        if (held_.get()) releaseHeld(false, targets);
        focused_ = targets.front().button;
    }

    Move m = Move::None;
    if (in.GetKeyDown(Key::Up) || stickUp) m = Move::Up;
    else if (in.GetKeyDown(Key::Down) || stickDown) m = Move::Down;
    else if (in.GetKeyDown(Key::Left) || stickLeft) m = Move::Left;
    else if (in.GetKeyDown(Key::Right) || stickRight) m = Move::Right;
    else if (in.GetKeyDown(Key::Tab)) m = in.GetKey(Key::LeftShift) ? Move::Previous : Move::Next;
    const bool enter = in.GetKeyDown(Key::Return);
    if (m == Move::None && !enter) return;

    if (!visible_) {
        // The first key only shows where the focus is.
        visible_ = true;
        if (indexOf(targets, focused_.get()) < 0) focused_ = targets.front().button;
        return;
    }
    if (m != Move::None) move(m, targets);
    if (enter && !held_.get()) {
        Button* b = focused_.get();
        held_ = b;
        b->press();
    }
}

}  // namespace ui
