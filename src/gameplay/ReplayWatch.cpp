/*
 * Turns the window's real time into recorded frames and shows the state in a strip on the canvas.
 * The first advance() calls begin, so "GamePlay" must be loaded by then. Each later pass reads the
 * keys, refreshes the strip and runs the frames that are due. After the last one it reports once
 * and sets the exit code.
 */
#include "gameplay/ReplayWatch.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

ReplayWatch::ReplayWatch(engine::World& world, replay::Replay tape, std::ostream& out)
    : world_(world), player_(world, std::move(tape)), out_(out) {}

void ReplayWatch::showBadge() {
    // A dark strip at the foot of the screen that says what is playing.
    if (!badge_) {
        // Without a canvas badge_ stays empty, so the next pass tries again.
        engine::GameObject* canvas = world_.FindByPath("Canvas");
        if (!canvas) return;
        engine::GameObject* strip = world_.CreateGameObject("ReplayBadge", &canvas->transform());
        auto* rt = strip->AddComponent<ui::RectTransform>();
        rt->anchorMin = rt->anchorMax = {0.5f, 0.f};
        rt->pivot = {0.5f, 0.f};
        rt->anchoredPosition = {0.f, 24.f};
        rt->sizeDelta = {420.f, 56.f};
        auto* bg = strip->AddComponent<ui::Image>();
        bg->color = {0.05f, 0.06f, 0.09f, 0.75f};
        bg->raycastTarget = false;
        engine::GameObject* label = world_.CreateGameObject("Label", &strip->transform());
        auto* lr = label->AddComponent<ui::RectTransform>();
        lr->anchorMin = {0.f, 0.f};
        // Anchors at both corners with no extra size stretch the label over the whole strip.
        lr->anchorMax = {1.f, 1.f};
        lr->sizeDelta = {0.f, 0.f};
        auto* t = label->AddComponent<ui::Text>();
        t->fontSize = 28;
        t->richText = false;
        badge_ = t;
    }
    std::string s = player_.finished() ? "Replay ended" : paused_ ? "Replay paused (P)" : "Replay " + std::to_string(speed_) + "x (Tab)";
    if (badge_->text != s) badge_->text = std::move(s);
}

void ReplayWatch::advance(float realDelta) {
    using engine::Key;
    if (!begun_) {
        std::string why;
        if (!player_.begin(why)) {
            out_ << "replay refused: " << why << "\n";
            code_ = 2;
            world_.platform().Quit();
            return;
        }
        begun_ = true;
        spdlog::info("replay: P or Escape pauses, Tab changes the speed (1x, 2x, 4x)");
    }
    engine::InputState& in = world_.input();
    if (in.GetKeyDown(Key::P) || in.GetKeyDown(Key::Escape)) {
        paused_ = !paused_;
        spdlog::info("replay: {}", paused_ ? "paused" : "playing");
    }
    if (in.GetKeyDown(Key::Tab)) {
        speed_ = speed_ == 1 ? 2 : speed_ == 2 ? 4 : 1;
        spdlog::info("replay: {}x", speed_);
    }
    showBadge();
    if (player_.finished()) {
        if (!reported_) {
            player_.report(out_);
            code_ = player_.same() ? 0 : 1;
            reported_ = true;
        }
        // The scene still steps after the end; a pause gives it a delta of 0.
        world_.step(paused_ ? 0.f : realDelta);
        return;
    }
    int ran = 0;
    // owed_ carries the remainder over: 0.02 s at 4x owes 0.08 s, which runs two recorded frames
    // of 0.03 s and leaves 0.02 s for the next pass. At most 32 frames run per pass, so a high
    // speed cannot hold the window's loop; what is still due stays in owed_.
    if (!paused_) {
        // A long stall of the window (a drag, a breakpoint) is not caught up at once.
        owed_ += std::min(realDelta, 0.25f) * static_cast<float>(speed_);
        while (!player_.finished() && owed_ >= player_.nextDelta() && ran < 32) {
            owed_ -= player_.nextDelta();
            player_.stepFrame();
            ++ran;
        }
    }
    // No frame ran: the keys seen now must not count again next time.
    if (ran == 0) in.endFrame();
}
