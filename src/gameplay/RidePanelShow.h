#pragma once
// Puts the ride on one of its panels for a look at it (`stuntbike
// --ride-panel NAME`, with --screenshot): it calls the run controller the
// way the ride's own events do (pause button, fall into the catch volume,
// failure, finish) a few frames after the ride starts, and nothing after.
//
// Panels: "riding", "tutorial", "pause", "revival" (about 1.5 s after the
// fall), "fireworks", "complete" (its buttons about 6 s after the finish),
// "failure" (the revival offer runs out, about 7 s after the fall), "saved"
// (the position-saved notice), "resumed" (the notice of a run resumed from a
// saved position).
#include <string>
#include <vector>

namespace engine {
class World;
}
namespace prefs {
class PrefsStore;
}

class RidePanelShow {
public:
    static const std::vector<std::string>& panels();
    static bool known(const std::string& panel);
    // Before the scene loads: the tutorial shows only on a player's first ride.
    static void prepare(prefs::PrefsStore& store, const std::string& panel);

    RidePanelShow(engine::World& world, std::string panel) : world_(world), panel_(std::move(panel)) {}
    // Call once before each frame.
    void beforeFrame();

private:
    engine::World& world_;
    std::string panel_;
    int riddenFrames_ = 0;
    bool done_ = false;
};
