#pragma once
// The ad SDK headless and in tests: nothing is drawn, and what the ad
// network answers is a setting, so every event path can be driven.
//
// Settings (fields of AdScript; AdScript::fromEnvironment reads them over
// the given defaults):
//   STUNTBIKE_AD_FILL=0|1            interstitials and banners load (1) or get "no fill" (0)
//   STUNTBIKE_REWARDED_VIDEO=grant|refuse   a rewarded video is available, or none is
//   STUNTBIKE_AD_FAIL_LOADS=N        the next N interstitial loads fail with a network error
//   STUNTBIKE_AD_CLOSE_EARLY=0|1     rewarded videos are closed before their reward
//   STUNTBIKE_AD_SHOW_FAILS=0|1      showing an interstitial or a video fails
//   STUNTBIKE_AD_LOAD_SECONDS=S      real seconds a load takes (0: its answer is handed out on the next frame)
//   STUNTBIKE_AD_VIDEO_SECONDS=S     real seconds an interstitial or a video stays on the screen
// A value that is not understood is logged and the default kept.
#include "sdk/AdSdk.h"

namespace sdk {

struct AdScript {
    bool fill = true;
    bool rewardedFill = true;
    int failLoads = 0;
    bool closeEarly = false;
    bool showFails = false;
    double loadSeconds = 0;
    double videoSeconds = 0;
    // A banner load while one is showing refreshes it after this long, as ad
    // networks rotate banners; the first load answers after loadSeconds.
    double bannerRefreshSeconds = 30;

    static AdScript fromEnvironment(AdScript defaults);
    static AdScript fromEnvironment() { return fromEnvironment(AdScript{}); }
};

class AdScriptedSdk : public AdSdk {
public:
    AdScriptedSdk(engine::World& world, AdScript script) : AdSdk(world), script(script) {}

    AdScript script;  // may be changed at any time; loads and shows read it when they start

    void init(const std::string& appKey) override;
    void loadInterstitial() override;
    bool isInterstitialReady() const override { return interstitialReady_; }
    void showInterstitial() override;
    bool isRewardedVideoAvailable() const override;
    void showRewardedVideo() override;
    void loadBanner(BannerSize size, BannerPosition position) override;
    void hideBanner() override { bannerHidden = true; }
    void destroyBanner() override;

    bool showing() const { return showing_; }
    bool bannerShown() const { return bannerLoaded_ && !bannerHidden; }
    bool bannerHidden = false;
    int rewardedCompleted = 0;  // videos watched to the end

private:
    void later(double seconds, std::function<void()> fn);
    void finishVideo(bool rewarded);
    bool interstitialReady_ = false;
    bool loading_ = false;
    bool loadAfterInit_ = false, bannerAfterInit_ = false;
    bool showing_ = false;
    bool bannerLoaded_ = false;
    bool bannerLoading_ = false;
};

}  // namespace sdk
