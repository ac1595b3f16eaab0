#pragma once
// Puts an ad card on the screen for a look at it (`stuntbike --ad-card KIND`,
// with --screenshot): once the ride's advertising object has started (and,
// for an interstitial, one has loaded), it asks the façade for the card the
// way the game does, once.
//
// Kinds: "interstitial", "rewarded" (the revival video's card), "banner"
// (nothing is asked: the banner shows from the start).
#include <string>
#include <vector>

namespace engine {
class World;
}

class AdCardShow {
public:
    static const std::vector<std::string>& kinds();
    static bool known(const std::string& kind);

    AdCardShow(engine::World& world, std::string kind) : world_(world), kind_(std::move(kind)) {}
    void beforeFrame();
    bool asked() const { return asked_; }

private:
    engine::World& world_;
    std::string kind_;
    bool asked_ = false;
};
