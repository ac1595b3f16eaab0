#pragma once
// Puts an ad card on the screen for a look at it (`stuntbike --ad-card KIND`,
// with --screenshot): once the ride's advertising object has started (and,
// for an interstitial, one has loaded), it asks the façade for the card the
// way the game does, once.
//
// Kinds: "interstitial", "rewarded" (the revival video's card), "banner"
// (nothing is asked: the banner shows from the start).
//
// With a promotion database set (STUNTBIKE_DATABASE_URL) the ride gets the
// cross-promotion object the menu would have brought, and the card waits up
// to kPromoWaitSeconds of real time for a downloaded promotion to show (the
// house card after that).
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
    static constexpr double kPromoWaitSeconds = 3;

private:
    bool promotionReady();
    engine::World& world_;
    std::string kind_;
    bool asked_ = false;
    bool promoChecked_ = false, promoWanted_ = false;
    double waited_ = 0;
};
