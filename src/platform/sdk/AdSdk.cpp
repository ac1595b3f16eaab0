/*
 * Keeps the subscriptions, the event queue and the timed work that the ad SDKs build on. An
 * implementation posts events, stamped with the current frame, or passes work to after; update,
 * run once a frame, calls tick, then the due work, then the handlers for events of earlier frames.
 * Each stage takes its items out of the shared lists before calling anything, so callbacks may add
 * work, events and subscriptions freely.
 */
#include "sdk/AdSdk.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/World.h"

namespace sdk {

const char* eventName(AdEvent e) {
    switch (e) {
        case AdEvent::RewardedOpened: return "rewarded video opened";
        case AdEvent::RewardedClicked: return "rewarded video clicked";
        case AdEvent::RewardedClosed: return "rewarded video closed";
        case AdEvent::RewardedAvailabilityChanged: return "rewarded video availability changed";
        case AdEvent::RewardedStarted: return "rewarded video started";
        case AdEvent::RewardedEnded: return "rewarded video ended";
        case AdEvent::Rewarded: return "rewarded video rewarded";
        case AdEvent::RewardedShowFailed: return "rewarded video show failed";
        case AdEvent::InterstitialReady: return "interstitial ready";
        case AdEvent::InterstitialLoadFailed: return "interstitial load failed";
        case AdEvent::InterstitialShowSucceeded: return "interstitial show succeeded";
        case AdEvent::InterstitialShowFailed: return "interstitial show failed";
        case AdEvent::InterstitialClicked: return "interstitial clicked";
        case AdEvent::InterstitialOpened: return "interstitial opened";
        case AdEvent::InterstitialClosed: return "interstitial closed";
        case AdEvent::BannerLoaded: return "banner loaded";
        case AdEvent::BannerLoadFailed: return "banner load failed";
        case AdEvent::BannerClicked: return "banner clicked";
        case AdEvent::BannerScreenPresented: return "banner screen presented";
        case AdEvent::BannerScreenDismissed: return "banner screen dismissed";
        case AdEvent::BannerLeftApplication: return "banner left application";
    }
    // Reached only by a value outside the enum, such as a bad cast.
    return "unknown ad event";
}

void AdSdk::validateIntegration() {
    spdlog::info("ad sdk: integration of {} checked: {}", version(), inits_ > 0 ? "initialised" : "ready to initialise");
}

void AdSdk::init(const std::string& appKey) {
    if (appKey.empty()) spdlog::warn("ad sdk: initialised without an app key");
    appKey_ = appKey;
    // Counted before the availability is asked for, because an implementation may test
    // initialised() in its answer. Later inits replace the key but post nothing.
    if (++inits_ == 1) {
        // The first availability answer comes with the first init.
        AdEventInfo e;
        e.event = AdEvent::RewardedAvailabilityChanged;
        e.available = isRewardedVideoAvailable();
        post(e);
    }
    spdlog::debug("ad sdk: initialised ({} time{})", inits_, inits_ == 1 ? "" : "s");
}

void AdSdk::onApplicationPause(bool p) { paused = p; }

int AdSdk::subscribe(AdEvent e, Handler h) {
    const int id = nextId_++;
    subs_[e].push_back({id, std::move(h)});
    return id;
}

void AdSdk::unsubscribe(int id) {
    // An id does not tell its event, so every list is searched; ids are unique across events. A
    // list that becomes empty stays in the map and counts as 0.
    for (auto& [e, list] : subs_)
        list.erase(std::remove_if(list.begin(), list.end(), [id](const Sub& s) { return s.id == id; }),
                   list.end());
}

int AdSdk::subscribers(AdEvent e) const {
    auto it = subs_.find(e);
    return it == subs_.end() ? 0 : static_cast<int>(it->second.size());
}

int AdSdk::subscribers() const {
    int n = 0;
    for (const auto& [e, list] : subs_) n += static_cast<int>(list.size());
    return n;
}

double AdSdk::now() const { return world_.time().unscaledTime; }
uint64_t AdSdk::frame() const { return world_.time().frameCount; }

void AdSdk::post(AdEventInfo e) { queue_.push_back({frame(), std::move(e)}); }

void AdSdk::postError(AdEvent e, int code, std::string description) {
    AdEventInfo info;
    info.event = e;
    info.error = {code, std::move(description)};
    post(std::move(info));
}

void AdSdk::after(double seconds, std::function<void()> fn) {
    // A negative delay counts as 0. The running number keeps the order of calls for work due at
    // the same time.
    timed_.push_back({now() + std::max(0.0, seconds), timedOrder_++, std::move(fn)});
}

void AdSdk::update() {
    const uint64_t f = frame();
    // lastUpdateFrame_ starts at the largest value, so frame 0 is not taken for one already done.
    if (f == lastUpdateFrame_) return;  // once a frame, whoever calls
    lastUpdateFrame_ = f;
    tick();
    // Work that is due, oldest first. It may queue more work and events;
    // work queued now waits for a later update.
    const double t = now();
    std::vector<Timed> due;
    for (auto it = timed_.begin(); it != timed_.end();) {
        // The tolerance absorbs rounding: 0.2 seconds asked for at 0.1 are due at
        // 0.30000000000000004, which a clock at 0.3 would otherwise miss by a frame.
        if (it->due <= t + 1e-9) {
            due.push_back(std::move(*it));
            it = timed_.erase(it);
        } else {
            ++it;
        }
    }
    // A long frame can make several items due together. They run by due time, then by call order,
    // which std::sort alone would not keep for equal times.
    std::sort(due.begin(), due.end(),
              [](const Timed& a, const Timed& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (auto& d : due) d.fn();

    // Events of earlier frames. Handlers may queue new ones: those stay for
    // the next frame.
    std::vector<Queued> ready;
    for (auto it = queue_.begin(); it != queue_.end();) {
        // Events posted by tick or by the due work above carry this frame and wait: a load that
        // ends in frame 10 is heard of in frame 11.
        if (it->frame < f) {
            ready.push_back(std::move(*it));
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Queued& q : ready) {
        auto it = subs_.find(q.info.event);
        // An event nobody listens to is dropped, not kept for a later subscriber.
        if (it == subs_.end()) continue;
        // The ids are fixed before the first handler runs. A handler subscribed during this event
        // is not called for it, and growth of the list cannot upset the loop.
        std::vector<int> ids;
        for (const Sub& s : it->second) ids.push_back(s.id);
        for (int id : ids) {
            // Look the handler up again: an earlier one may have unsubscribed it.
            auto& list = subs_[q.info.event];
            auto s = std::find_if(list.begin(), list.end(), [id](const Sub& x) { return x.id == id; });
            if (s == list.end()) continue;
            Handler h = s->handler;  // a copy: the handler may unsubscribe itself
            h(q.info);
        }
    }
}

}  // namespace sdk
