/*
 * Paces interstitials with a countdown and passes ad requests on to the IrsAdManager wrapper.
 * Awake registers the single copy and takes over an interval that arrived early, Start makes sure
 * there is a wrapper, and Update runs the countdown and the ad system. Inter obeys the countdown
 * and restarts it, while ConfirmInter and Reward go straight to the wrapper. Until Start has run
 * there may be no wrapper, and requests are then logged and dropped.
 */
#include "services/AdManager.h"

#include <cmath>
#include <cstdlib>

#include <spdlog/spdlog.h>

#include "engine/Time.h"
#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "foundation/SingleCopy.h"
#include "prefs/PrefsStore.h"
#include "sdk/AdSystem.h"
#include "services/IrsAdManager.h"

engine::Ref<AdManager> AdManager::instance;
std::optional<float> AdManager::pending_;

void AdManager::applyRemoteInterval(float seconds) {
    // An infinite timer would never count down to 0, and a NaN one would fail the `timer > 0` test
    // and switch the pacing off. 0 is accepted and means no wait.
    if (!std::isfinite(seconds) || seconds < 0.f) {
        spdlog::warn("ads: remote interstitial interval {} ignored", seconds);
        return;
    }
    if (AdManager* ads = instance.get()) {
        // The countdown starts over from the new value: with 20 s left and a new interval of 90,
        // the timer goes to 90.
        ads->timer = ads->intervalTime = seconds;
        spdlog::info("ads: interstitial interval {} s from the remote configuration", seconds);
        return;
    }
    pending_ = seconds;
    spdlog::info("ads: interstitial interval {} s kept until the ad manager starts", seconds);
}

std::optional<float> AdManager::pendingRemoteInterval() { return pending_; }
void AdManager::forgetPendingRemoteInterval() { pending_.reset(); }

std::string AdManager::effectiveAppKey() const {
    if (const char* v = std::getenv(kAppKeyVariable); v && *v) return v;
    return appKey;
}

void AdManager::Awake() {
    // A second advertising object (a reloaded scene brought it) goes at the
    // end of this frame and never starts.
    if (!keepSingleCopy(instance, *this, DuplicateRemoval::ObjectAtEndOfFrame)) return;
    if (pending_) {
        timer = intervalTime = *pending_;
        pending_.reset();
        spdlog::info("ads: interstitial interval {} s from the remote configuration", intervalTime);
    }
}

void AdManager::Start() {
    world().platform().setTargetFrameRate(kTargetFrameRate);
    // A wrapper already set on the component is kept, and its AppKey is left alone.
    if (!irsAdManager) {
        irsAdManager = gameObject().AddComponent<IrsAdManager>();
        irsAdManager->AppKey = effectiveAppKey();
    }
}

void AdManager::Update() {
    if (timer > 0.f) {
        // The flag follows one Update after the timer runs out: 0.01 s left and a frame of 0.016 s
        // give -0.006 with the flag still false, and the next Update sets it.
        timer -= engine::GameTime::deltaTime();
        canshowInter = false;
    } else {
        canshowInter = true;
    }
    world().system<sdk::AdSystem>().update();
}

void AdManager::OnDestroy() {
    // A duplicate removed by Awake also comes through here and must not unregister the first copy.
    if (instance == this) instance.reset();
}

void AdManager::Inter() {
    spdlog::info("Inter Ad Is Working");
    if (world().platform().internetReachability() == engine::Reachability::NotReachable) {
        spdlog::info("ads: no internet connection; no interstitial");
        return;
    }
    if (!canshowInter) return;
    world().system<sdk::AdSystem>().sdk().init(effectiveAppKey());
    // Clearing the flag at once turns away a second call made before the next Update.
    canshowInter = false;
    timer = intervalTime;
    ++interstitialsShown;
    if (IrsAdManager* irs = irsAdManager.get()) irs->ShowInst();
    else spdlog::info("ads: no ad wrapper yet; interstitial skipped");
}

void AdManager::ConfirmInter() {
    if (IrsAdManager* irs = irsAdManager.get()) irs->ShowInst();
    else spdlog::info("ads: no ad wrapper yet; interstitial skipped");
}

void AdManager::ResetTimer() {
    canshowInter = false;
    timer = intervalTime;
}

void AdManager::Reward(std::string rt) {
    if (IrsAdManager* irs = irsAdManager.get()) irs->ShowVideoAds(std::move(rt));
    else spdlog::info("ads: no ad wrapper yet; rewarded video '{}' skipped", rt);
}

void AdManager::OpenReviewPrompt(engine::GameObject* ReviewPanel) {
    spdlog::info("ReviewPrompt Opened");
    // The callback holds a Ref, not the raw pointer, and checks it, since the panel may be gone
    // when the answer comes.
    engine::Ref<engine::GameObject> panel(ReviewPanel);
    world().system<sdk::AdSystem>().review().requestReviewInfo(
        [panel](bool ok, const sdk::ReviewInfo& info, const std::string& error) {
            if (!ok) {
                spdlog::info("review: the request failed ({}); the review panel is shown", error);
                if (engine::GameObject* p = panel.get()) p->SetActive(true);
                return;
            }
            if (engine::World::hasCurrent()) engine::World::current().system<sdk::AdSystem>().review().launchReview(info);
        });
    if (ReviewPanel) ReviewPanel->SetActive(true);
    world().prefs().SetInt(keys::HasReviewed, 10);
}

void AdManager::OpenReviewPromptAt(std::string panelPath) {
    engine::GameObject* p = panelPath.empty() ? nullptr : world().FindByPath(panelPath);
    if (!p && !panelPath.empty()) spdlog::info("review: no panel '{}' in the scene", panelPath);
    OpenReviewPrompt(p);
}
