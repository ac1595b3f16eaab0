// The ad wrapper and the SDK's events: each path (loaded, failed and tried
// again, shown, closed), when events arrive, and who is subscribed.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "services/AdFixture.h"
#include "support/LogCapture.h"

using adtest::Ads;
using sdk::AdEvent;

namespace {

TEST(AdEvents, StartingLoadsAnInterstitialAndTheBannerAndSubscribesToEveryEvent) {
    Ads a;
    EXPECT_EQ(a.h.world().platform().targetFrameRate(), AdManager::kTargetFrameRate);
    ASSERT_TRUE(a.manager->irsAdManager);
    EXPECT_EQ(IrsAdManager::Instance.get(), a.manager->irsAdManager.get());
    EXPECT_TRUE(a.sdk().initialised());
    for (int e = 0; e < sdk::kAdEventCount; ++e)
        EXPECT_EQ(a.sdk().subscribers(static_cast<AdEvent>(e)), 1) << sdk::eventName(static_cast<AdEvent>(e));
    a.h.frames(2);
    EXPECT_TRUE(a.irs().initInter);
    EXPECT_TRUE(a.irs().rewardedVideoAvailability);
    EXPECT_TRUE(a.scripted().bannerShown());
    EXPECT_EQ(a.sdk().interstitialLoads, 1);
    // The banner asks for a new one whenever one has loaded; the refresh
    // keeps that to one request per refresh period, not one per frame.
    a.h.seconds(10.f);
    EXPECT_LE(a.sdk().bannerLoads, 2);
}

// Events wait for a later frame: the handler never runs inside the call that
// caused it, and what a handler asks for is answered a frame later again.
TEST(AdEvents, AreHandedOutOnALaterFrameNeverInsideTheCall) {
    Ads a;
    a.h.frames(2);
    int closedSeen = 0;
    uint64_t closedFrame = 0, readyFrame = 0;
    a.sdk().subscribe(AdEvent::InterstitialClosed, [&](const sdk::AdEventInfo&) {
        ++closedSeen;
        closedFrame = a.h.world().time().frameCount;
    });
    a.sdk().subscribe(AdEvent::InterstitialReady, [&](const sdk::AdEventInfo&) {
        readyFrame = a.h.world().time().frameCount;
    });
    ASSERT_TRUE(a.sdk().isInterstitialReady());
    const uint64_t shownAt = a.h.world().time().frameCount;
    a.irs().ShowInst();
    EXPECT_EQ(closedSeen, 0);  // not inside the call
    EXPECT_GT(a.sdk().queuedEvents(), 0u);
    // A second pump in the same frame hands out nothing.
    a.sdk().update();
    EXPECT_EQ(closedSeen, 0);
    a.h.frames(3);
    EXPECT_EQ(closedSeen, 1);
    EXPECT_GT(closedFrame, shownAt);
    // The close asked for the next load; its answer came a frame after the close.
    EXPECT_GT(readyFrame, closedFrame);
    EXPECT_EQ(a.sdk().interstitialLoads, 2);
    EXPECT_TRUE(a.irs().initInter);
}

TEST(AdEvents, AFailedLoadIsTriedAgainAfterADelayThatDoublesUpToTheCap) {
    sdk::AdScript s;
    s.failLoads = 6;
    Ads a(s);
    a.irs().retryFirstSeconds = 1.f;
    a.irs().retryMaxSeconds = 8.f;
    a.h.frames(2);  // the first load failed
    EXPECT_FALSE(a.irs().initInter);
    EXPECT_EQ(a.sdk().interstitialLoads, 1);
    // Not at once, and not before the delay.
    a.h.seconds(0.9f);
    EXPECT_EQ(a.sdk().interstitialLoads, 1);
    a.h.seconds(0.2f);
    EXPECT_EQ(a.sdk().interstitialLoads, 2);
    a.h.seconds(2.f + 4.f + 8.f + 8.f + 8.f + 1.f);  // the later retries
    EXPECT_EQ(a.irs().retryDelays, (std::vector<float>{1, 2, 4, 8, 8, 8}));
    EXPECT_EQ(a.sdk().interstitialLoads, 7);
    EXPECT_TRUE(a.irs().initInter);
    // A success starts the delays over.
    EXPECT_EQ(a.irs().nextRetryDelay(), 1.f);
    a.h.seconds(30.f);
    EXPECT_EQ(a.sdk().interstitialLoads, 7);
}

TEST(AdEvents, WithoutInternetAFailedLoadIsNotTriedAgain) {
    sdk::AdScript s;
    s.failLoads = 1;
    testsupport::LogCapture log;
    Ads a(s);
    a.h.world().platform().reachability = engine::Reachability::NotReachable;
    a.h.seconds(20.f);
    EXPECT_TRUE(log.has(spdlog::level::info, "Error. Check internet connection!"));
    EXPECT_EQ(a.sdk().interstitialLoads, 1);
    EXPECT_TRUE(a.irs().retryDelays.empty());
}

TEST(AdEvents, ShowFailuresAndNoFillAreLoggedWithTheirCodeAndGrantNothing) {
    sdk::AdScript s;
    s.showFails = true;
    testsupport::LogCapture log;
    Ads a(s);
    a.h.frames(2);
    a.irs().ShowInst();
    a.irs().ShowVideoAds("Couninew");
    a.h.frames(2);
    EXPECT_TRUE(log.has(spdlog::level::info, {"interstitial show failed", std::to_string(sdk::adcode::kShowFailed)}));
    EXPECT_TRUE(log.has(spdlog::level::info, {"rewarded video show failed", std::to_string(sdk::adcode::kShowFailed)}));
    EXPECT_EQ(a.irs().rewardsGranted, 0);
    // The failed show used up the interstitial: one more is loaded.
    EXPECT_EQ(a.sdk().interstitialLoads, 2);

    a.scripted().script.showFails = false;
    a.scripted().script.rewardedFill = false;
    a.irs().RewardType.clear();
    a.irs().ShowVideoAds("Dublcoins");
    EXPECT_EQ(a.irs().RewardType, "");  // no video: the tag is not taken
    EXPECT_TRUE(log.has(spdlog::level::info, "no rewarded video available for 'Dublcoins'"));
}

TEST(AdEvents, TheWrapperUnsubscribesWhenItIsDestroyed) {
    Ads a;
    ASSERT_GT(a.sdk().subscribers(), 0);
    a.h.world().Destroy(a.go);
    a.h.frames(1);
    EXPECT_EQ(a.sdk().subscribers(), 0);
    EXPECT_FALSE(IrsAdManager::Instance);
    EXPECT_FALSE(AdManager::instance);
}

// A second wrapper (put on another object by hand) stays idle: it neither
// subscribes nor pumps.
TEST(AdEvents, ASecondWrapperNeverSubscribes) {
    Ads a;
    const int subs = a.sdk().subscribers();
    auto* other = a.h.world().CreateGameObject("Other")->AddComponent<IrsAdManager>();
    a.h.frames(2);
    EXPECT_EQ(a.sdk().subscribers(), subs);
    EXPECT_FALSE(other->subscribed());
    EXPECT_NE(IrsAdManager::Instance.get(), other);
}

TEST(AdEvents, ARewardWithoutARideIsSkippedWithALogLine) {
    testsupport::LogCapture log;
    Ads a;
    a.h.frames(2);
    a.manager->Reward("Dublcoins");
    EXPECT_EQ(a.irs().RewardType, "Dublcoins");
    a.h.frames(2);
    EXPECT_TRUE(log.has(spdlog::level::info, "reward 'Dublcoins' skipped: no ride is running"));
    EXPECT_EQ(a.irs().RewardType, "");
    EXPECT_EQ(a.irs().rewardsGranted, 0);
}

TEST(AdEvents, TheAppKeyIsASettingAndNeverLogged) {
    const char* kEnvKey = "env-key-7Q2";
    for (bool fromEnv : {false, true}) {
        SCOPED_TRACE(fromEnv ? "from the environment" : "from the scene");
        if (fromEnv) setenv(AdManager::kAppKeyVariable, kEnvKey, 1);
        testsupport::LogCapture log;
        {
            Ads a;
            a.h.frames(2);
            a.manager->Inter();  // initialises the SDK again with the key
            a.manager->Reward("Couninew");
            a.h.seconds(2.f);
            const std::string key = fromEnv ? kEnvKey : "scene-key-1";
            EXPECT_TRUE(a.sdk().keyIs(key));
            EXPECT_EQ(a.irs().AppKey, key);
            EXPECT_GE(a.sdk().inits(), 2);
            EXPECT_GT(log.lines().size(), 5u);
            for (const auto& l : log.lines()) {
                EXPECT_EQ(l.text.find(key), std::string::npos) << l.text;
                EXPECT_EQ(l.text.find("scene-key-1"), std::string::npos) << l.text;
            }
        }
        unsetenv(AdManager::kAppKeyVariable);
    }
}

TEST(AdEvents, ScriptSettingsComeFromTheEnvironmentAndBadValuesKeepTheDefault) {
    setenv("STUNTBIKE_REWARDED_VIDEO", "refuse", 1);
    setenv("STUNTBIKE_AD_FAIL_LOADS", "3", 1);
    setenv("STUNTBIKE_AD_VIDEO_SECONDS", "-2", 1);
    setenv("STUNTBIKE_AD_CLOSE_EARLY", "maybe", 1);
    const sdk::AdScript s = sdk::AdScript::fromEnvironment();
    unsetenv("STUNTBIKE_REWARDED_VIDEO");
    unsetenv("STUNTBIKE_AD_FAIL_LOADS");
    unsetenv("STUNTBIKE_AD_VIDEO_SECONDS");
    unsetenv("STUNTBIKE_AD_CLOSE_EARLY");
    EXPECT_FALSE(s.rewardedFill);
    EXPECT_EQ(s.failLoads, 3);
    EXPECT_EQ(s.videoSeconds, 0);
    EXPECT_FALSE(s.closeEarly);
}

}  // namespace
