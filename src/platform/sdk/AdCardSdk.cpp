/*
 * Runs the life of each ad: a load call waits, then posts its result as an event; a show call
 * picks a promotion, has buildCard make the objects and keeps a reference to them. Full-window ads
 * share card_, so one at a time can be up, while the banner has its own reference and flags. The
 * view reports back through cardClosed, cardClicked and bannerClicked, which post the matching
 * events. A full-window ad must pass through present() and later cardClosed(), since the first
 * stops the game's clock and the second restores it.
 */
#include "sdk/AdCardSdk.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <spdlog/spdlog.h>

#include "engine/World.h"

namespace sdk {

namespace {

// Replaces out only when the whole text is a number in range. "2.5" is taken; "5s" leaves end at
// the s and is refused, as are "nan" and "-1". An unset or empty variable keeps the value without
// a warning.
void readSeconds(const char* name, double& out) {
    const char* v = std::getenv(name);
    if (!v || !*v) return;
    char* end = nullptr;
    const double d = std::strtod(v, &end);
    if (end == v || *end != '\0' || !std::isfinite(d) || d < 0 || d > 600)
        spdlog::warn("{} is '{}', not a number of seconds from 0 to 600; kept {}", name, v, out);
    else
        out = d;
}

}  // namespace

// Works on a copy of the defaults, so a setting without a valid variable keeps the caller's value.
// The video opening limit and the banner refresh time have no variable.
AdCardSettings AdCardSettings::fromEnvironment(AdCardSettings s) {
    if (const char* v = std::getenv("STUNTBIKE_AD_FILL"); v && *v) {
        const std::string f = v;
        if (f == "0") s.fill = false;
        else if (f == "1") s.fill = true;
        else spdlog::warn("STUNTBIKE_AD_FILL is '{}', not 0 or 1; kept {}", f, s.fill ? 1 : 0);
    }
    readSeconds("STUNTBIKE_AD_LOAD_SECONDS", s.loadSeconds);
    readSeconds("STUNTBIKE_AD_CLOSE_DELAY", s.closeDelaySeconds);
    readSeconds("STUNTBIKE_AD_COUNTDOWN", s.countdownSeconds);
    return s;
}

AdCardSdk::AdCardSdk(engine::World& world, AdCardSettings s) : AdSdk(world), settings(s) {}

AdCardSdk::~AdCardSdk() {
    // The views outlive nothing: they point back here only while shown.
    if (AdCardView* v = card_.get()) v->sdk = nullptr;
    // The banner is held as an object, not as a view, so its view has to be looked up first.
    if (engine::GameObject* b = banner_.get())
        if (auto* v = b->GetComponent<AdCardView>()) v->sdk = nullptr;
}

// Sets house on both paths. A promotion without a title counts as none.
PromoCard AdCardSdk::nextPromo(bool& house) {
    std::optional<PromoCard> p;
    if (promoSource_) p = promoSource_();
    if (p && !p->title.empty()) {
        house = false;
        // Only files that are there are shown; a missing picture falls back
        // to the house picture, a missing video to the countdown.
        std::error_code ec;
        // The error_code form does not throw; a path that cannot be examined counts as missing.
        if (!p->picture.empty() && !std::filesystem::is_regular_file(p->picture, ec)) {
            spdlog::info("ads: the promotion's picture is missing; the card shows the house picture");
            p->picture.clear();
        }
        if (!p->video.empty() && !std::filesystem::is_regular_file(p->video, ec)) p->video.clear();
        return *p;
    }
    house = true;
    return PromoCard{"Stunt Bike", "", "", ""};
}

void AdCardSdk::loadInterstitial() {
    ++interstitialLoads;
    // A load during the wait is counted but starts no second timer, so one answer serves both
    // calls.
    if (loading_) return;
    loading_ = true;
    after(settings.loadSeconds, [this] {
        loading_ = false;
        // Checked when the wait ends, so an SDK initialised in the meantime still gets its ad.
        if (!initialised()) {
            postError(AdEvent::InterstitialLoadFailed, adcode::kNotInitialised, "the SDK is not initialised");
        } else if (!settings.fill) {
            postError(AdEvent::InterstitialLoadFailed, adcode::kNoFill, "no ad to show");
        } else {
            interstitialReady_ = true;
            post(AdEvent::InterstitialReady);
        }
    });
}

// Holds the time scale the game had, even 0 if it was already paused, so closing the card returns
// to that state.
void AdCardSdk::present(AdCardView& view) {
    card_ = &view;
    view.sdk = this;
    // The game's clock stops while the ad covers it.
    heldTimeScale_ = world_.time().timeScale;
    world_.time().timeScale = 0.f;
}

void AdCardSdk::showInterstitial() {
    ++interstitialShows;
    // With another card up this fails too, but the loaded interstitial stays ready for a later
    // try.
    if (!interstitialReady_ || card_) {
        postError(AdEvent::InterstitialShowFailed, adcode::kNotReady, "no interstitial is loaded");
        return;
    }
    interstitialReady_ = false;
    bool house = true;
    const PromoCard promo = nextPromo(house);
    AdCardView& v = buildCard(world_, CardKind::Interstitial, promo, house);
    v.closeDelay = settings.closeDelaySeconds;
    present(v);
    spdlog::info("ads: interstitial card for '{}'", promo.title);
    post(AdEvent::InterstitialOpened);
    post(AdEvent::InterstitialShowSucceeded);
}

// Needs no load call: availability follows from the settings and from no full-window card being
// up.
bool AdCardSdk::isRewardedVideoAvailable() const { return initialised() && settings.fill && !card_; }

void AdCardSdk::showRewardedVideo() {
    ++rewardedShows;
    if (!isRewardedVideoAvailable()) {
        postError(AdEvent::RewardedShowFailed, adcode::kNotReady, "no rewarded video is available");
        return;
    }
    bool house = true;
    const PromoCard promo = nextPromo(house);
    AdCardView& v = buildCard(world_, CardKind::Rewarded, promo, house);
    v.countdown = settings.countdownSeconds;
    v.videoOpenLimit = settings.videoOpenSeconds;
    present(v);
    spdlog::info("ads: rewarded video card for '{}'", promo.title);
    post(AdEvent::RewardedOpened);
    post(AdEvent::RewardedStarted);
}

void AdCardSdk::cardClosed(AdCardView& view) {
    // Ignores a view that is not the current card, such as a second close of the same one, which
    // would post its events twice.
    if (card_.get() != &view) return;
    // Cleared before the events, because the availability reported below is false while card_ is
    // set.
    card_.reset();
    // Give the clock back, unless the game set it while the card showed.
    if (world_.time().timeScale == 0.f) world_.time().timeScale = heldTimeScale_;
    if (view.kind == CardKind::Interstitial) {
        post(AdEvent::InterstitialClosed);
    } else {
        // The reward is posted before the close, so a listener knows the outcome by the time the
        // ad is reported closed.
        if (view.completed) {
            post(AdEvent::RewardedEnded);
            post(AdEvent::Rewarded);
        }
        post(AdEvent::RewardedClosed);
        AdEventInfo e;
        e.event = AdEvent::RewardedAvailabilityChanged;
        e.available = isRewardedVideoAvailable();
        post(e);
    }
    // The close can come from an object already being destroyed, which must not be destroyed
    // again.
    if (!view.gameObject().pendingDestroy()) world_.Destroy(&view.gameObject());
}

// The click is reported even when there is no link to open, and the card stays up.
void AdCardSdk::cardClicked(AdCardView& view) {
    post(view.kind == CardKind::Interstitial ? AdEvent::InterstitialClicked : AdEvent::RewardedClicked);
    if (view.house || view.promo.link.empty()) return;
    if (openableAdLink(view.promo.link))
        world_.platform().OpenURL(view.promo.link);
    else
        spdlog::warn("ads: the promotion's link is not a store or https link; not opened");
}

// Size and position are ignored, as the strip has one fixed place. A load also lifts an earlier
// hide.
void AdCardSdk::loadBanner(BannerSize, BannerPosition) {
    ++bannerLoads;
    if (bannerLoading_) return;
    bannerLoading_ = true;
    bannerHidden_ = false;
    // The first load uses the short load time; once a banner has loaded, the refresh time applies.
    after(bannerLoaded_ ? settings.bannerRefreshSeconds : settings.loadSeconds, [this] {
        bannerLoading_ = false;
        if (!initialised() || !settings.fill) {
            postError(AdEvent::BannerLoadFailed, adcode::kNoFill, "no banner to show");
            return;
        }
        bannerLoaded_ = true;
        showBanner();
        post(AdEvent::BannerLoaded);
    });
}

void AdCardSdk::showBanner() {
    // A hide during the wait is respected here, so the finished load does not bring the strip up.
    if (bannerHidden_) return;
    if (engine::GameObject* b = banner_.get()) {
        if (!b->activeSelf()) b->SetActive(true);
        return;
    }
    bool house = true;
    const PromoCard promo = nextPromo(house);
    AdCardView& v = buildCard(world_, CardKind::Banner, promo, house);
    v.sdk = this;
    banner_ = &v.gameObject();
}

void AdCardSdk::hideBanner() {
    // The flag is set even without a strip, so it also holds for a load still waiting.
    bannerHidden_ = true;
    if (engine::GameObject* b = banner_.get()) b->SetActive(false);
}

void AdCardSdk::destroyBanner() {
    // Makes the next load count as a first one, with the short wait.
    bannerLoaded_ = false;
    if (engine::GameObject* b = banner_.get()) world_.Destroy(b);
    banner_.reset();
}

void AdCardSdk::bannerClicked() { post(AdEvent::BannerClicked); }

}  // namespace sdk
