#pragma once
// The wrapper round the ad SDK: initialises it, subscribes to every one of
// its events, keeps an interstitial loaded, shows the videos and grants the
// reward of a watched rewarded video to the ride's controller by its tag
// ("Couninew": a revival, "Dublcoins": twice the bonus).
//
// Added by AdManager to its own object. Only the registered wrapper
// subscribes (once, however often it is enabled) and it unsubscribes when it
// is destroyed, so a second advertising object can never pay a second time.
// The SDK hands its events out on a later frame than the call that caused
// them (see sdk/AdSdk.h); this wrapper pumps it once a frame.
//
// A failed interstitial load is tried again after a delay that doubles from
// retryFirstSeconds up to retryMaxSeconds of real time; a successful load
// starts the delays over.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace sdk {
class AdSdk;
struct AdEventInfo;
}  // namespace sdk

class IrsAdManager : public engine::Component {
public:
    static engine::Ref<IrsAdManager> Instance;

    std::string AppKey;
    std::string RewardType;
    bool initInter = false;
    bool rewardedVideoAvailability = false;

    float retryFirstSeconds = 2.f;
    float retryMaxSeconds = 64.f;

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

    void RewardInit();
    void InterInit();
    void BannerInit();
    void ShowInst();
    void ShowVideoAds(std::string rt);
    void RewardNow();
    void Show();
    void HideBanner();
    void DestroyBanner();

    // Event handlers.
    void RewardedVideoAdRewardedEvent(const sdk::AdEventInfo& e);
    void RewardedVideoAvailabilityChangedEvent(const sdk::AdEventInfo& e);
    void RewardedVideoAdShowFailedEvent(const sdk::AdEventInfo& e);
    void RewardedVideoAdClickedEvent(const sdk::AdEventInfo& e);
    void InterstitialAdReadyEvent(const sdk::AdEventInfo& e);
    void InterstitialAdLoadFailedEvent(const sdk::AdEventInfo& e);
    void InterstitialAdClosedEvent(const sdk::AdEventInfo& e);
    void InterstitialAdShowFailedEvent(const sdk::AdEventInfo& e);
    void BannerAdLoadedEvent(const sdk::AdEventInfo& e);
    void BannerAdLoadFailedEvent(const sdk::AdEventInfo& e);
    void logEvent(const sdk::AdEventInfo& e);

    // What happened (tests read it).
    bool subscribed() const { return !subscriptions_.empty(); }
    int loadFailures() const { return failures_; }  // in a row
    float nextRetryDelay() const;                   // the delay the next failure waits
    std::vector<float> retryDelays;                 // every retry's delay, in order
    int rewardsGranted = 0;

private:
    sdk::AdSdk& sdk();
    void subscribe();
    void unsubscribe();
    engine::Routine retryLoad(float seconds);

    std::vector<int> subscriptions_;
    bool rewardSubscribed_ = false, interSubscribed_ = false, bannerSubscribed_ = false;
    int failures_ = 0;
};
