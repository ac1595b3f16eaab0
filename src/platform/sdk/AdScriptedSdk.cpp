/*
 * Plays an ad network from a script of settings. A load or show checks its flags, then hands its
 * outcome to later, which runs it at once or after the scripted seconds; the outcome updates the
 * flags and posts events that AdSdk::update delivers on a later frame. Loads asked for before init
 * are remembered and started by init. Interstitials and rewarded videos share showing_, so one
 * cannot start while the other is on.
 */
#include "sdk/AdScriptedSdk.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include <spdlog/spdlog.h>

namespace sdk {

namespace {

// An empty variable counts as unset, so it keeps the default without a warning.
const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

void readBool(const char* name, bool& out) {
    const char* v = env(name);
    if (!v) return;
    const std::string s = v;
    if (s == "1" || s == "true" || s == "on") out = true;
    else if (s == "0" || s == "false" || s == "off") out = false;
    else spdlog::warn("{} is '{}', not 0 or 1; kept {}", name, s, out ? 1 : 0);
}

void readSeconds(const char* name, double& out) {
    const char* v = env(name);
    if (!v) return;
    char* end = nullptr;
    const double d = std::strtod(v, &end);
    // The whole text has to be a number: "abc" leaves end at the start, "2s" leaves it at the s,
    // and "inf" parses but is not finite.
    if (end == v || *end != '\0' || !std::isfinite(d) || d < 0 || d > 3600)
        spdlog::warn("{} is '{}', not a number of seconds from 0 to 3600; kept {}", name, v, out);
    else
        out = d;
}

}  // namespace

AdScript AdScript::fromEnvironment(AdScript s) {
    readBool("STUNTBIKE_AD_FILL", s.fill);
    if (const char* v = env("STUNTBIKE_REWARDED_VIDEO")) {
        const std::string r = v;
        if (r == "grant") s.rewardedFill = true;
        else if (r == "refuse") s.rewardedFill = false;
        else spdlog::warn("STUNTBIKE_REWARDED_VIDEO is '{}', not grant or refuse; kept {}", r,
                          s.rewardedFill ? "grant" : "refuse");
    }
    if (const char* v = env("STUNTBIKE_AD_FAIL_LOADS")) {
        char* end = nullptr;
        const long n = std::strtol(v, &end, 10);
        // An overflowing count is refused too, since strtol then returns the largest or smallest
        // long, outside this range.
        if (end == v || *end != '\0' || n < 0 || n > 1000000)
            spdlog::warn("STUNTBIKE_AD_FAIL_LOADS is '{}', not a count; kept {}", v, s.failLoads);
        else
            s.failLoads = static_cast<int>(n);
    }
    readBool("STUNTBIKE_AD_CLOSE_EARLY", s.closeEarly);
    readBool("STUNTBIKE_AD_SHOW_FAILS", s.showFails);
    readSeconds("STUNTBIKE_AD_LOAD_SECONDS", s.loadSeconds);
    readSeconds("STUNTBIKE_AD_VIDEO_SECONDS", s.videoSeconds);
    return s;
}

// With no delay fn runs inside this call. Callers therefore set their busy flag first; set
// afterwards, it would undo the reset in fn and stay on for good.
void AdScriptedSdk::later(double seconds, std::function<void()> fn) {
    // Nothing to wait for: the outcome is queued now and handed out on the
    // next frame, like any event.
    if (seconds <= 0) fn();
    else after(seconds, std::move(fn));
}

void AdScriptedSdk::init(const std::string& appKey) {
    // The base goes first: the loads below test initialised() and would only be put off again
    // without it.
    AdSdk::init(appKey);
    if (std::exchange(loadAfterInit_, false)) {
        // The early request was counted when it was made and loadInterstitial counts again. Two
        // early requests give 2, then 1 here, then 2 again, with one load started.
        --interstitialLoads;
        loadInterstitial();
    }
    if (std::exchange(bannerAfterInit_, false)) {
        --bannerLoads;
        // loadBanner ignores both arguments, so the ones given before init need not be kept.
        loadBanner(BannerSize::Smart, BannerPosition::Top);
    }
}

void AdScriptedSdk::loadInterstitial() {
    ++interstitialLoads;
    if (loading_) return;  // one load at a time; the answer comes for both
    if (!initialised()) {
        loadAfterInit_ = true;  // asked before init: it starts with the init
        return;
    }
    loading_ = true;
    later(script.loadSeconds, [this] {
        loading_ = false;
        // The script is read when the answer falls due, not when the load was asked for. Network
        // failures come before the fill setting: with failLoads at 2 the first two answers are
        // network errors and the third follows fill.
        if (script.failLoads > 0) {
            --script.failLoads;
            postError(AdEvent::InterstitialLoadFailed, adcode::kNetwork, "the ad request timed out");
        } else if (!script.fill) {
            postError(AdEvent::InterstitialLoadFailed, adcode::kNoFill, "no ad to show");
        } else {
            interstitialReady_ = true;
            post(AdEvent::InterstitialReady);
        }
    });
}

void AdScriptedSdk::showInterstitial() {
    ++interstitialShows;
    if (!interstitialReady_ || showing_) {
        postError(AdEvent::InterstitialShowFailed, adcode::kNotReady, "no interstitial is loaded");
        return;
    }
    // The loaded ad is used up even if the show then fails, so another load is needed before the
    // next try.
    interstitialReady_ = false;
    if (script.showFails) {
        postError(AdEvent::InterstitialShowFailed, adcode::kShowFailed, "the interstitial could not be shown");
        return;
    }
    showing_ = true;
    post(AdEvent::InterstitialOpened);
    post(AdEvent::InterstitialShowSucceeded);
    later(script.videoSeconds, [this] {
        showing_ = false;
        post(AdEvent::InterstitialClosed);
    });
}

// AdSdk::init asks this for its first availability event, after it has counted the init.
bool AdScriptedSdk::isRewardedVideoAvailable() const { return initialised() && script.rewardedFill && !showing_; }

void AdScriptedSdk::showRewardedVideo() {
    ++rewardedShows;
    if (!isRewardedVideoAvailable()) {
        postError(AdEvent::RewardedShowFailed, adcode::kNotReady, "no rewarded video is available");
        return;
    }
    if (script.showFails) {
        postError(AdEvent::RewardedShowFailed, adcode::kShowFailed, "the video could not be shown");
        return;
    }
    showing_ = true;
    post(AdEvent::RewardedOpened);
    post(AdEvent::RewardedStarted);
    // Fixed when the video starts, so a change of the script during the video affects the next one
    // only.
    const bool early = script.closeEarly;
    later(script.videoSeconds, [this, early] { finishVideo(!early); });
}

void AdScriptedSdk::finishVideo(bool rewarded) {
    showing_ = false;
    if (rewarded) {
        ++rewardedCompleted;
        // Events are delivered in the order they are posted, so a handler has the reward before it
        // hears of the close.
        post(AdEvent::RewardedEnded);
        AdEventInfo e;
        e.event = AdEvent::Rewarded;
        post(e);
    }
    post(AdEvent::RewardedClosed);
}

void AdScriptedSdk::loadBanner(BannerSize, BannerPosition) {
    ++bannerLoads;
    if (bannerLoading_) return;
    if (!initialised()) {
        bannerAfterInit_ = true;
        return;
    }
    bannerLoading_ = true;
    // A load that starts brings a hidden banner back.
    bannerHidden = false;
    // With the default settings the first banner answers without delay and a load over a loaded
    // banner after 30 seconds.
    later(bannerLoaded_ ? script.bannerRefreshSeconds : script.loadSeconds, [this] {
        bannerLoading_ = false;
        if (!script.fill) {
            postError(AdEvent::BannerLoadFailed, adcode::kNoFill, "no banner to show");
            // bannerLoaded_ is left alone, so a failed refresh keeps the earlier banner.
            return;
        }
        bannerLoaded_ = true;
        post(AdEvent::BannerLoaded);
    });
}

void AdScriptedSdk::destroyBanner() {
    bannerLoaded_ = false;
    bannerHidden = false;
}

}  // namespace sdk
