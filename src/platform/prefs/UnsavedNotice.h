#pragma once
// When to tell the player, on screen, that progress is not being saved: the
// first time the store reports a problem (at start for a store that can only
// read, or when the disk fills during a ride). Shown once a run, for
// kShowSeconds, fading out over the last kFadeSeconds; the log and the exit
// code carry the rest.
#include <string>

namespace prefs {

class PrefsStore;

class UnsavedNotice {
public:
    static constexpr double kShowSeconds = 8.0;
    static constexpr double kFadeSeconds = 1.0;

    // Call once a frame; now is any clock in seconds.
    void update(const PrefsStore& store, double now);

    // 0 while hidden, 1 fully shown.
    float opacity() const { return opacity_; }
    // The message; empty until a problem was seen.
    const std::string& text() const { return text_; }

private:
    double shownAt_ = -1;
    float opacity_ = 0.f;
    std::string text_;
};

}  // namespace prefs
