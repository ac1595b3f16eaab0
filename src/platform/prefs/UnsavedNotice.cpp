/*
 * Polls the store until it first reports a problem, then keeps that message and start time and
 * works out the opacity from the clock alone.
 */
#include "prefs/UnsavedNotice.h"

#include <algorithm>
#include <spdlog/spdlog.h>

#include "prefs/PrefsStore.h"

namespace prefs {

void UnsavedNotice::update(const PrefsStore& store, double now) {
    if (shownAt_ < 0) {
        std::string problem = store.persistenceProblem();
        if (problem.empty()) return;
        shownAt_ = now;
        text_ = "Your progress is not being saved: " + std::move(problem) + ".";
        spdlog::info("preferences: telling the player: {}", text_);
    }
    // At 7.5 s after the start, 0.5 s is left and opacity is 0.5; the clamp holds it at 1 before 7
    // s and 0 after 8 s.
    const double left = kShowSeconds - (now - shownAt_);
    opacity_ = static_cast<float>(std::clamp(left / kFadeSeconds, 0.0, 1.0));
}

}  // namespace prefs
