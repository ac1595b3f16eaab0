#pragma once
// The ad SDK on the desktop: ads are cards built from the game's own UI
// objects (a canvas of images, texts and buttons created at run time and
// drawn by the normal UI renderer), so they show in a window and can be
// driven headless by pressing their buttons.
//
//   interstitial  a full-window card over the game: the promoted game's
//                 picture and title (a house card for this game when the
//                 promo source has none) with an install button; its close
//                 button appears after closeDelaySeconds.
//   rewarded      the promotion's video in a ui::VideoImage for its length;
//                 without a playable video, the card with a countdown of
//                 countdownSeconds. Closing it before the end reports a close
//                 and no reward; after the end the player continues and the
//                 reward is reported, then the close.
//   banner        a strip at the top of the window.
// While a full-window ad shows, the game's clock is stopped (time scale 0);
// closing it gives the clock back unless the game changed it meanwhile.
// Real time drives every card, so they count down while the game is paused.
//
// Settings (AdCardSettings::fromEnvironment): STUNTBIKE_AD_FILL=0 makes every
// load answer "no fill"; STUNTBIKE_AD_LOAD_SECONDS, STUNTBIKE_AD_CLOSE_DELAY
// and STUNTBIKE_AD_COUNTDOWN set the times below.
#include <optional>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "sdk/AdPromo.h"
#include "sdk/AdCardView.h"
#include "sdk/AdSdk.h"


namespace sdk {

struct AdCardSettings {
    bool fill = true;
    double loadSeconds = 0.5;
    double closeDelaySeconds = 3;
    double countdownSeconds = 5;
    double videoOpenSeconds = 3;  // a video still opening after this long counts as unplayable
    double bannerRefreshSeconds = 30;

    static AdCardSettings fromEnvironment(AdCardSettings defaults);
    static AdCardSettings fromEnvironment() { return fromEnvironment(AdCardSettings{}); }
};

class AdCardView;

class AdCardSdk : public AdSdk {
public:
    AdCardSdk(engine::World& world, AdCardSettings settings);
    ~AdCardSdk() override;

    AdCardSettings settings;
    void setPromoSource(PromoSource source) { promoSource_ = std::move(source); }

    void loadInterstitial() override;
    bool isInterstitialReady() const override { return interstitialReady_; }
    void showInterstitial() override;
    bool isRewardedVideoAvailable() const override;
    void showRewardedVideo() override;
    void loadBanner(BannerSize size, BannerPosition position) override;
    void hideBanner() override;
    void destroyBanner() override;

    // What is on the screen now.
    AdCardView* card() const { return card_.get(); }
    engine::GameObject* banner() const { return banner_.get(); }

    // From the views.
    void cardClosed(AdCardView& view);
    void cardClicked(AdCardView& view);
    void bannerClicked();

private:
    PromoCard nextPromo(bool& house);
    void present(AdCardView& view);
    void showBanner();

    PromoSource promoSource_;
    bool interstitialReady_ = false;
    bool loading_ = false;
    bool bannerLoaded_ = false;
    bool bannerLoading_ = false;
    bool bannerHidden_ = false;
    engine::Ref<AdCardView> card_;
    engine::Ref<engine::GameObject> banner_;
    float heldTimeScale_ = 1.f;
};

}  // namespace sdk
