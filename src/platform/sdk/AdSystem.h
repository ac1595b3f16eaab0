#pragma once
// The ad SDK of one World and its review flow, made on first use.
//
// Which SDK: the scripted one (headless, tests) unless the front end asked
// for cards (the desktop window does, see useCards). The environment
// variable STUNTBIKE_AD_SDK=scripted|cards overrides both. The choice holds
// from the first call of sdk() on; a later useCards() is refused with a log
// line, so nobody loses the subscriptions made on the first SDK.
#include <memory>

#include "engine/World.h"
#include "sdk/AdCardSdk.h"
#include "sdk/AdReviewFlow.h"
#include "sdk/AdScriptedSdk.h"

namespace sdk {

class AdSystem : public engine::WorldSystem {
public:
    explicit AdSystem(engine::World& world);

    // Asks for the desktop cards; true when they will be (or are) used.
    bool useCards();
    // The promotion the cards show; kept for cards made later too.
    void setPromoSource(PromoSource source);

    AdSdk& sdk();
    bool created() const { return sdk_ != nullptr; }
    AdScriptedSdk* scripted();  // null unless the scripted SDK is in use
    AdCardSdk* cards();         // null unless the cards are
    AdReviewFlow& review() { return review_; }

    // Main thread, once a frame (the ad services call it; extra calls in the
    // same frame do nothing): the SDK's due work and events, the review answers.
    void update();

private:
    engine::World& world_;
    bool wantCards_ = false;
    PromoSource promo_;
    std::unique_ptr<AdSdk> sdk_;
    AdReviewFlow review_;
    uint64_t lastFrame_ = UINT64_MAX;
};

}  // namespace sdk
