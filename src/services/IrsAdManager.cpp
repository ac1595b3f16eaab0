/*
 * Drives the ad SDK from one registered wrapper. Awake claims Instance, and it must run before
 * OnEnable and Start because both compare against it; OnEnable subscribes the handlers and
 * requests the first ads, Start initialises the SDK, and Update pumps it. A rewarded video carries
 * its purpose in RewardType from ShowVideoAds to the reward event, which pays it through RewardNow
 * and clears it. Interstitials are reloaded by their own event handlers, with failures_ setting
 * the wait between retries. The ids in subscriptions_ are given back in OnDestroy.
 */
#include "services/IrsAdManager.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <spdlog/spdlog.h>

#include "engine/World.h"
#include "gameplay/GameManager.h"
#include "sdk/AdSystem.h"
#include "services/PromoCard.h"

using sdk::AdEvent;
using sdk::AdEventInfo;

engine::Ref<IrsAdManager> IrsAdManager::Instance;

sdk::AdSdk& IrsAdManager::sdk() { return world().system<sdk::AdSystem>().sdk(); }

void IrsAdManager::Awake() {
    // The first wrapper to wake becomes the registered one; a later one finds Instance taken and
    // does not replace the card source below.
    if (!Instance) Instance = this;
    world().DontDestroyOnLoad(&gameObject());
    if (Instance != this) return;
    // The cards show the cross-promotion's downloaded games (a house card
    // while there are none).
    world().system<sdk::AdSystem>().setPromoSource([]() -> std::optional<sdk::PromoCard> {
        // Picked anew on each call, so files downloaded since the last card are taken into
        // account. The fields are handed over by position and must keep the order of
        // sdk::PromoCard.
        std::optional<PromoCard> c = pickPromoCard();
        if (!c) return std::nullopt;
        return sdk::PromoCard{c->title, c->picturePath, c->videoPath, c->link};
    });
}

void IrsAdManager::OnEnable() {
    if (Instance != this) {
        // Only the first wrapper talks to the SDK: a second one would be paid twice.
        spdlog::info("ads: a second ad wrapper on '{}' stays idle", gameObject().path());
        return;
    }
    RewardInit();
    InterInit();
    BannerInit();
}

// An empty key only causes a warning; init is still called with it.
void IrsAdManager::Start() {
    if (Instance != this) return;
    sdk::AdSdk& ads = sdk();
    ads.validateIntegration();
    spdlog::info("ads: SDK version {}", ads.version());
    if (AppKey.empty()) spdlog::warn("ads: no app key is set (scene field appKey or STUNTBIKE_AD_APP_KEY)");
    ads.init(AppKey);
}

void IrsAdManager::Update() {
    // Only the registered wrapper pumps, otherwise two wrappers would advance the shared SDK twice
    // a frame.
    if (Instance == this) world().system<sdk::AdSystem>().update();
}

// An idle wrapper has no subscriptions, so unsubscribe returns at once, and it leaves Instance to
// its owner.
void IrsAdManager::OnDestroy() {
    unsubscribe();
    if (Instance == this) Instance.reset();
}

void IrsAdManager::OnApplicationPause(bool paused) {
    if (Instance != this) return;
    spdlog::info("ads: application {}", paused ? "paused" : "resumed");
    sdk().onApplicationPause(paused);
}

void IrsAdManager::OnApplicationQuit() {
    if (Instance == this) sdk().destroyBanner();
}

// ---------------------------------------------------------------- subscribing

void IrsAdManager::unsubscribe() {
    // The three subscribed flags stay set, so this belongs at the end of the component's life: a
    // later OnEnable would not subscribe again.
    if (subscriptions_.empty()) return;
    // The ad system may be gone already or may never have created its SDK; then there is nothing
    // to unsubscribe from and the ids are just dropped.
    if (auto* sys = world().findSystem<sdk::AdSystem>(); sys && sys->created())
        for (int id : subscriptions_) sys->sdk().unsubscribe(id);
    subscriptions_.clear();
}

namespace {
using Member = void (IrsAdManager::*)(const AdEventInfo&);
// One row of a subscription table: the event and the member function that handles it.
struct Handler {
    AdEvent event;
    Member member;
};
// Each handler reaches the wrapper through a handle that knows when it is gone.
void subscribeAll(sdk::AdSdk& ads, IrsAdManager& self, std::vector<int>& ids, std::initializer_list<Handler> list) {
    engine::Ref<IrsAdManager> ref(&self);
    for (const Handler& h : list) {
        // The member pointer is copied because the callback outlives the list that h refers to.
        Member m = h.member;
        // The returned id is kept, as unsubscribe can only release what is recorded here.
        ids.push_back(ads.subscribe(h.event, [ref, m](const AdEventInfo& info) {
            if (IrsAdManager* w = ref.get()) (w->*m)(info);
        }));
    }
}
}  // namespace

// The flag makes a second enable harmless: subscribed twice, each event would run its handler
// twice.
void IrsAdManager::RewardInit() {
    if (rewardSubscribed_) return;
    rewardSubscribed_ = true;
    using I = IrsAdManager;
    subscribeAll(sdk(), *this, subscriptions_,
                 {{AdEvent::RewardedOpened, &I::logEvent},
                  {AdEvent::RewardedClicked, &I::RewardedVideoAdClickedEvent},
                  {AdEvent::RewardedClosed, &I::logEvent},
                  {AdEvent::RewardedAvailabilityChanged, &I::RewardedVideoAvailabilityChangedEvent},
                  {AdEvent::RewardedStarted, &I::logEvent},
                  {AdEvent::RewardedEnded, &I::logEvent},
                  {AdEvent::Rewarded, &I::RewardedVideoAdRewardedEvent},
                  {AdEvent::RewardedShowFailed, &I::RewardedVideoAdShowFailedEvent}});
}

void IrsAdManager::InterInit() {
    if (!interSubscribed_) {
        interSubscribed_ = true;
        using I = IrsAdManager;
        subscribeAll(sdk(), *this, subscriptions_,
                     {{AdEvent::InterstitialReady, &I::InterstitialAdReadyEvent},
                      {AdEvent::InterstitialLoadFailed, &I::InterstitialAdLoadFailedEvent},
                      {AdEvent::InterstitialShowSucceeded, &I::logEvent},
                      {AdEvent::InterstitialShowFailed, &I::InterstitialAdShowFailedEvent},
                      {AdEvent::InterstitialClicked, &I::logEvent},
                      {AdEvent::InterstitialOpened, &I::logEvent},
                      {AdEvent::InterstitialClosed, &I::InterstitialAdClosedEvent}});
    }
    // Outside the flag check, so each enable requests an interstitial again while the handlers
    // stay subscribed once. BannerInit is built the same way.
    sdk().loadInterstitial();
}

void IrsAdManager::BannerInit() {
    if (!bannerSubscribed_) {
        bannerSubscribed_ = true;
        using I = IrsAdManager;
        subscribeAll(sdk(), *this, subscriptions_,
                     {{AdEvent::BannerLoaded, &I::BannerAdLoadedEvent},
                      {AdEvent::BannerLoadFailed, &I::BannerAdLoadFailedEvent},
                      {AdEvent::BannerClicked, &I::logEvent},
                      {AdEvent::BannerScreenPresented, &I::logEvent},
                      {AdEvent::BannerScreenDismissed, &I::logEvent},
                      {AdEvent::BannerLeftApplication, &I::logEvent}});
    }
    sdk().loadBanner(sdk::BannerSize::Smart, sdk::BannerPosition::Top);
}

// ------------------------------------------------------------------- showing

void IrsAdManager::ShowInst() {
    // Nothing is loaded here; the closed and show-failed handlers see to the next interstitial.
    sdk::AdSdk& ads = sdk();
    if (ads.isInterstitialReady()) ads.showInterstitial();
    else spdlog::info("ads: no interstitial is ready");
}

// rt names what the player gets for watching. Without an available video the function returns
// before touching RewardType, so an earlier tag is kept.
void IrsAdManager::ShowVideoAds(std::string rt) {
    sdk::AdSdk& ads = sdk();
    if (!ads.isRewardedVideoAvailable()) {
        spdlog::info("ads: no rewarded video available for '{}'", rt);
        return;
    }
    ads.showRewardedVideo();
    // Setting the tag after the show call is early enough because the SDK delivers its events on a
    // later frame.
    RewardType = std::move(rt);
}

// Pays by the current tag. An unknown or empty tag returns silently, and without a running ride
// nothing is paid.
void IrsAdManager::RewardNow() {
    if (RewardType != "Couninew" && RewardType != "Dublcoins") return;
    GameManager* gm = GameManager::_instance.get();
    if (!gm) {
        spdlog::info("ads: reward '{}' skipped: no ride is running", RewardType);
        return;
    }
    // Counted only once the tag is known and a ride exists, so skipped rewards do not show up in
    // the number.
    ++rewardsGranted;
    if (RewardType == "Couninew") gm->RewardCountinue();
    else gm->rewardCoins();
}

void IrsAdManager::Show() {
    spdlog::info("ads: banner requested");
    sdk().loadBanner(sdk::BannerSize::Smart, sdk::BannerPosition::Top);
}

void IrsAdManager::HideBanner() {
    spdlog::info("ads: banner hidden");
    sdk().hideBanner();
}

void IrsAdManager::DestroyBanner() {
    spdlog::info("ads: banner destroyed");
    sdk::AdSdk& ads = sdk();
    ads.destroyBanner();
    ads.loadBanner(sdk::BannerSize::Smart, sdk::BannerPosition::Top);
}

// -------------------------------------------------------------------- events

void IrsAdManager::logEvent(const AdEventInfo& e) { spdlog::info("ads: {}", sdk::eventName(e.event)); }

void IrsAdManager::RewardedVideoAdRewardedEvent(const AdEventInfo& e) {
    // One reward per watched video: the tag is spent here, so a repeated
    // event without a new video grants nothing.
    if (RewardType.empty()) spdlog::info("ads: a reward event without a video of ours; nothing granted");
    RewardNow();
    // Cleared even when RewardNow found no ride, so an unpaid reward is not carried over to a
    // later one.
    RewardType.clear();
    spdlog::info("ads: rewarded video rewarded: {} {}", e.placement.rewardAmount, e.placement.rewardName);
}

void IrsAdManager::RewardedVideoAvailabilityChangedEvent(const AdEventInfo& e) {
    spdlog::info("ads: rewarded video availability {}", e.available);
    // Only the last reported state; ShowVideoAds asks the SDK itself and does not rely on this
    // field.
    rewardedVideoAvailability = e.available;
}

void IrsAdManager::RewardedVideoAdShowFailedEvent(const AdEventInfo& e) {
    spdlog::info("ads: rewarded video show failed: {} {}", e.error.code, e.error.description);
}

void IrsAdManager::RewardedVideoAdClickedEvent(const AdEventInfo& e) {
    spdlog::info("ads: rewarded video clicked: {}", e.placement.rewardName);
}

void IrsAdManager::InterstitialAdReadyEvent(const AdEventInfo&) {
    initInter = true;
    // Ends the run of failures, so the next failed load waits the first delay again.
    failures_ = 0;
    spdlog::info("ads: interstitial ready");
}

// Doubles the first delay once per failure in a row. With 2 s and 64 s, counts 0, 1 and 2 give 2,
// 4 and 8 s; count 5 gives 64 s, and count 6 would give 128 s but is held at 64.
float IrsAdManager::nextRetryDelay() const {
    // The lower bound keeps a zero or negative setting from causing retries without a wait, and
    // the cap is never below the first delay.
    const float first = std::max(retryFirstSeconds, 0.1f);
    const float cap = std::max(retryMaxSeconds, first);
    // The exponent stops at 30, so a long run of failures cannot push the power of two out of
    // float range.
    return std::min(cap, first * std::exp2(static_cast<float>(std::min(failures_, 30))));
}

void IrsAdManager::InterstitialAdLoadFailedEvent(const AdEventInfo& e) {
    spdlog::info("ads: interstitial load failed: {} {}", e.error.code, e.error.description);
    if (world().platform().internetReachability() == engine::Reachability::NotReachable) {
        spdlog::info("Error. Check internet connection!");
        return;
    }
    initInter = false;
    // Not at once: a network that keeps failing would be asked again every
    // frame. The wait doubles up to a cap.
    const float delay = nextRetryDelay();
    // Raised after the delay is taken, so the first failure waits 2 s with the default settings
    // and not 4.
    ++failures_;
    retryDelays.push_back(delay);
    spdlog::info("ads: interstitial load tried again in {} s", delay);
    // A retry still waiting is dropped first, so several failures leave one pending load, the one
    // with the newest delay.
    StopCoroutine("retryLoad");
    StartCoroutine("retryLoad", retryLoad(delay));
}

engine::Routine IrsAdManager::retryLoad(float seconds) {
    co_await engine::WaitForSecondsRealtime{seconds};
    sdk().loadInterstitial();
}

void IrsAdManager::InterstitialAdClosedEvent(const AdEventInfo&) {
    // Requests the next interstitial as soon as one is closed, so that a later ShowInst can find
    // one ready.
    sdk().loadInterstitial();
    spdlog::info("ads: interstitial closed");
}

void IrsAdManager::InterstitialAdShowFailedEvent(const AdEventInfo& e) {
    spdlog::info("ads: interstitial show failed: {} {}", e.error.code, e.error.description);
    // Keep one loaded: a failed show may have used the one there was.
    if (!sdk().isInterstitialReady()) sdk().loadInterstitial();
}

void IrsAdManager::BannerAdLoadedEvent(const AdEventInfo&) {
    spdlog::info("Banner Ad Loaded");
    Show();
}

void IrsAdManager::BannerAdLoadFailedEvent(const AdEventInfo& e) {
    spdlog::info("ads: banner load failed: {} {}", e.error.code, e.error.description);
}
