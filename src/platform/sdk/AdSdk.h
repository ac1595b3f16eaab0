#pragma once
// The ad-mediation SDK as the game sees it: interstitials, rewarded videos
// and a banner, and the events they report.
//
// Events never reach a handler inside the call that caused them: every
// event is queued with the frame it happened in and handed out by update(),
// which the game calls once a frame on the main thread; an event is handed
// out on a frame after the one it was queued in. So a handler may call the
// SDK again (load the next interstitial after a close) without recursion,
// and a handler that subscribes or unsubscribes while events are handed out
// takes effect for the next event.
//
// Two implementations: AdScriptedSdk (headless and tests: fill, failures and
// early closes are settings) and AdCardSdk (the desktop: cards drawn with the
// game's own UI).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace sdk {

enum class AdEvent {
    // Rewarded videos.
    RewardedOpened,
    RewardedClicked,
    RewardedClosed,
    RewardedAvailabilityChanged,
    RewardedStarted,
    RewardedEnded,
    Rewarded,
    RewardedShowFailed,
    // Interstitials.
    InterstitialReady,
    InterstitialLoadFailed,
    InterstitialShowSucceeded,
    InterstitialShowFailed,
    InterstitialClicked,
    InterstitialOpened,
    InterstitialClosed,
    // The banner.
    BannerLoaded,
    BannerLoadFailed,
    BannerClicked,
    BannerScreenPresented,
    BannerScreenDismissed,
    BannerLeftApplication,
};
constexpr int kAdEventCount = static_cast<int>(AdEvent::BannerLeftApplication) + 1;
const char* eventName(AdEvent e);

struct AdError {
    int code = 0;
    std::string description;
};
// Error codes of our SDK layer.
namespace adcode {
constexpr int kNoFill = 1;         // nothing to show right now
constexpr int kNetwork = 2;        // the request did not get through
constexpr int kNotReady = 3;       // show asked for with nothing loaded
constexpr int kShowFailed = 4;     // the ad could not be presented
constexpr int kNotInitialised = 5; // a request before init
}  // namespace adcode

struct AdPlacement {
    std::string name = "DefaultRewardedVideo";
    std::string rewardName = "Reward";
    int rewardAmount = 1;
};

struct AdEventInfo {
    AdEvent event = AdEvent::RewardedOpened;
    AdError error;          // *Failed events
    AdPlacement placement;  // Rewarded, RewardedClicked
    bool available = false; // RewardedAvailabilityChanged
};

enum class BannerSize { Smart };
enum class BannerPosition { Top, Bottom };

class AdSdk {
public:
    using Handler = std::function<void(const AdEventInfo&)>;

    explicit AdSdk(engine::World& world) : world_(world) {}
    virtual ~AdSdk() = default;
    AdSdk(const AdSdk&) = delete;
    AdSdk& operator=(const AdSdk&) = delete;

    // Set-up. The key is kept, never logged.
    virtual void validateIntegration();  // logs what it finds
    virtual std::string version() const { return "stuntbike-ads 1.0"; }
    virtual void init(const std::string& appKey);
    bool initialised() const { return inits_ > 0; }
    int inits() const { return inits_; }
    bool keyIs(const std::string& key) const { return initialised() && key == appKey_; }
    virtual void onApplicationPause(bool paused);

    virtual void loadInterstitial() = 0;
    virtual bool isInterstitialReady() const = 0;
    virtual void showInterstitial() = 0;
    virtual bool isRewardedVideoAvailable() const = 0;
    virtual void showRewardedVideo() = 0;
    virtual void loadBanner(BannerSize size, BannerPosition position) = 0;
    virtual void hideBanner() = 0;
    virtual void destroyBanner() = 0;

    // Events. A subscription is an id; unsubscribing an unknown id does nothing.
    int subscribe(AdEvent e, Handler h);
    void unsubscribe(int id);
    int subscribers(AdEvent e) const;
    int subscribers() const;

    // Main thread, once a frame: runs the work that is due (loads and videos
    // that take time), then hands out the events queued on earlier frames.
    void update();
    size_t queuedEvents() const { return queue_.size(); }

    // What was asked of the SDK (tests read it).
    int interstitialLoads = 0, interstitialShows = 0, rewardedShows = 0, bannerLoads = 0;
    bool paused = false;

protected:
    void post(AdEventInfo e);
    void post(AdEvent e) { post(AdEventInfo{e, {}, {}, false}); }
    void postError(AdEvent e, int code, std::string description);
    // Calls fn after `seconds` of real time, from update() (never at once).
    void after(double seconds, std::function<void()> fn);
    double now() const;
    uint64_t frame() const;
    // Called by update() before the due work, once a frame.
    virtual void tick() {}

    engine::World& world_;

private:
    struct Queued {
        uint64_t frame;
        AdEventInfo info;
    };
    struct Timed {
        double due;
        uint64_t order;
        std::function<void()> fn;
    };
    struct Sub {
        int id;
        Handler handler;
    };
    std::vector<Queued> queue_;
    std::vector<Timed> timed_;
    uint64_t timedOrder_ = 0;
    std::map<AdEvent, std::vector<Sub>> subs_;
    int nextId_ = 1;
    int inits_ = 0;
    std::string appKey_;
    uint64_t lastUpdateFrame_ = UINT64_MAX;
};

}  // namespace sdk
