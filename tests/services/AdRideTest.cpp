// Rewarded videos in the real ride: every way a video can end and what the
// ride does about it (revival, double cash), paid once whatever happens.
#include <gtest/gtest.h>

#include "anim/Animator.h"
#include "gameplay/RideFixture.h"
#include "sdk/AdSystem.h"
#include "services/AdManager.h"
#include "services/IrsAdManager.h"
#include "support/LogCapture.h"

using ridetest::Ride;

namespace {

sdk::AdScriptedSdk& scripted(Ride& r) {
    auto& sys = r.h.world().system<sdk::AdSystem>();
    sys.sdk();
    return *sys.scripted();
}

TEST(AdRide, RevivalByVideoOnlyWhenTheVideoIsWatchedToItsReward) {
    struct Case {
        const char* name;
        bool fill, closeEarly, showFails;
        bool revived;
    };
    const Case cases[] = {
        {"watched", true, false, false, true},
        {"closed early", true, true, false, false},
        {"show failed", true, false, true, false},
        {"no video", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ride r;
        sdk::AdScriptedSdk& ads = scripted(r);
        ads.script.rewardedFill = c.fill;
        ads.script.closeEarly = c.closeEarly;
        ads.script.showFails = c.showFails;
        ads.script.videoSeconds = 1.0;
        GameManager& gm = r.start();
        ASSERT_TRUE(r.fallToOffer());
        ASSERT_TRUE(r.h.click("Canvas/RevivalPanel/WatchVideo"));
        r.h.seconds(1.2f);
        EXPECT_EQ(gm.VideoStr == "life", c.revived);
        EXPECT_EQ(IrsAdManager::Instance->rewardsGranted, c.revived ? 1 : 0);
        r.h.seconds(5.f);
        EXPECT_EQ(gm.IsLevelFail, !c.revived);
        if (c.revived) {
            EXPECT_TRUE(r.shown("Canvas/GamePlayPanel"));
        }
    }
}

TEST(AdRide, DoubleCashIsPaidOnceEvenWhenTheRewardEventComesTwice) {
    Ride r;
    r.start();
    r.complete(30.f);
    const int bonus = r.gm().TotalBonus;
    ASSERT_GT(bonus, 0);
    r.gm().Dublcoins();
    r.h.frames(2);
    EXPECT_EQ(r.h.prefs().GetInt("TotalCash"), 2 * bonus);
    EXPECT_EQ(IrsAdManager::Instance->RewardType, "");
    // The same video reported again grants nothing.
    sdk::AdEventInfo again;
    again.event = sdk::AdEvent::Rewarded;
    IrsAdManager::Instance->RewardedVideoAdRewardedEvent(again);
    r.h.frames(3);
    EXPECT_EQ(r.h.prefs().GetInt("TotalCash"), 2 * bonus);
    EXPECT_EQ(r.h.activeScene(), "MainMenu");
    EXPECT_EQ(IrsAdManager::Instance->rewardsGranted, 1);
}

// The next button pressed while the double-cash video still plays pays the
// single bonus and leaves; the video's reward then finds no ride and pays nothing.
TEST(AdRide, NextDuringTheDoubleCashVideoPaysOnceAndTheLateRewardIsSkipped) {
    testsupport::LogCapture log;
    Ride r;
    scripted(r).script.videoSeconds = 2.0;
    r.start();
    r.complete(30.f);
    const int bonus = r.gm().TotalBonus;
    r.gm().Dublcoins();
    r.h.frames(2);
    r.gm().OnButtonNext();
    r.h.seconds(3.f);
    EXPECT_EQ(r.h.activeScene(), "MainMenu");
    EXPECT_EQ(r.h.prefs().GetInt("TotalCash"), bonus);
    EXPECT_TRUE(log.has(spdlog::level::info, "reward 'Dublcoins' skipped: no ride is running"));
}

// The ride reloaded brings a second advertising object: it goes, the first
// stays subscribed once, and a watched video pays once.
TEST(AdRide, AReloadedRideNeverSubscribesOrPaysTwice) {
    Ride r;
    r.start();
    sdk::AdSdk& ads = r.h.world().system<sdk::AdSystem>().sdk();
    const int subs = ads.subscribers();
    ASSERT_EQ(subs, sdk::kAdEventCount);
    AdManager* first = AdManager::instance.get();
    ASSERT_TRUE(r.h.loadScene("GamePlay"));
    r.h.frames(2);
    ASSERT_TRUE(r.h.loadScene("GamePlay"));
    r.h.frames(2);
    EXPECT_EQ(AdManager::instance.get(), first);
    EXPECT_EQ(r.h.world().FindObjectsOfType<AdManager>(true).size(), 1u);
    EXPECT_EQ(r.h.world().FindObjectsOfType<IrsAdManager>(true).size(), 1u);
    EXPECT_EQ(ads.subscribers(), subs);

    r.h.prefs().SetInt("TotalCash", 100);
    r.complete(30.f);
    const int bonus = r.gm().TotalBonus;
    r.gm().Dublcoins();
    r.h.frames(4);
    EXPECT_EQ(r.h.prefs().GetInt("TotalCash"), 100 + 2 * bonus);
    EXPECT_EQ(IrsAdManager::Instance->rewardsGranted, 1);
}

TEST(AdRide, LeavingTheResultPanelAsksForAnInterstitialWithinThePacing) {
    // Next and Menu leave a completed ride; each asks once, and a ride left
    // within the interval after the last interstitial shows none.
    for (const char* button : {"Next", "Home"}) {
        for (const bool paced : {false, true}) {
            SCOPED_TRACE(std::string(button) + (paced ? ", within the interval" : ", interval over"));
            Ride r;
            r.start();
            r.h.world().platform().reachability = engine::Reachability::ViaLocalArea;
            AdManager* ads = AdManager::instance.get();
            ASSERT_TRUE(ads);
            r.complete(30.f);
            const std::string path = std::string("Canvas/CompletePanel/Buttons/") + button;
            auto* an = r.h.component<anim::Animator>("Canvas/CompletePanel");
            ASSERT_TRUE(an);
            ASSERT_TRUE(r.h.runUntil([&] { return an->currentState() == "ShowButtons"; }, 20.f));
            r.h.seconds(0.5f);  // the buttons fade in
            ads->timer = paced ? ads->intervalTime : 0.f;
            r.h.frames(1);
            const int before = ads->interstitialsShown;
            ASSERT_TRUE(r.h.click(path));
            EXPECT_EQ(ads->interstitialsShown, before + (paced ? 0 : 1));
        }
    }
}

TEST(AdRide, CallsIntoAnEmptyAdSlotAreSkippedWithALogLine) {
    testsupport::LogCapture log;
    Ride r;
    GameManager& gm = r.start();
    r.h.world().Destroy(&AdManager::instance->gameObject());
    r.h.frames(1);
    ASSERT_FALSE(AdManager::instance);
    gm.ShortAds();
    gm.OnButtonWatchVideo();
    EXPECT_TRUE(log.has(spdlog::level::info, "interstitial skipped"));
    EXPECT_TRUE(log.has(spdlog::level::info, "no rewarded video"));
}

}  // namespace
