// The desktop ad cards, driven headless through their buttons: the
// interstitial card with its delayed close, the promotion it shows, the
// rewarded countdown card and the banner strip.
#include <fstream>

#include <gtest/gtest.h>

#include "engine/Assets.h"
#include "engine/Time.h"
#include "gameplay/RideFixture.h"
#include "platform/video/TestClips.h"
#include "sdk/AdCardView.h"
#include "services/AdFixture.h"
#include "video/VideoPlayer.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"

using adtest::Ads;
using ridetest::Ride;

namespace {

constexpr const char* kInter = "AdInterstitial";
constexpr const char* kReward = "AdRewarded";

TEST(AdCards, TheInterstitialCoversTheGameStopsTheClockAndClosesAfterADelay) {
    Ads a({}, /*cards=*/true);
    a.h.frames(2);
    ASSERT_TRUE(a.irs().initInter);
    a.manager->Inter();
    ASSERT_TRUE(a.h.active(kInter));
    EXPECT_EQ(engine::GameTime::timeScale(), 0.f);
    EXPECT_EQ(a.h.text("AdInterstitial/Card/Title"), "Stunt Bike");  // the house card
    auto* pic = a.h.component<ui::RawImage>("AdInterstitial/Card/Picture");
    ASSERT_NE(pic, nullptr);
    EXPECT_TRUE(a.h.world().assets().image(pic->texture)) << pic->texture;
    EXPECT_FALSE(a.h.active("AdInterstitial/Card/Close"));
    a.h.frames(1);
    EXPECT_EQ(a.h.text("AdInterstitial/Card/CloseHint"), "Close in 3");
    EXPECT_FALSE(a.h.click("AdInterstitial/Card/Close"));
    a.h.seconds(3.1f);  // real time: the card counts while the clock is stopped
    ASSERT_TRUE(a.h.active("AdInterstitial/Card/Close"));
    EXPECT_FALSE(a.h.active("AdInterstitial/Card/CloseHint"));
    ASSERT_TRUE(a.h.click("AdInterstitial/Card/Close"));
    a.h.frames(3);
    EXPECT_EQ(a.h.find(kInter), nullptr);
    EXPECT_EQ(engine::GameTime::timeScale(), 1.f);
    EXPECT_EQ(a.sdk().interstitialLoads, 2);  // the next one, after the close
    a.h.frames(2);
    EXPECT_TRUE(a.irs().initInter);
}

TEST(AdCards, TheCardShowsThePromotionAndOpensOnlyStoreOrHttpsLinks) {
    const auto picture = std::filesystem::temp_directory_path() / "adcards_promo_picture.png";
    std::ofstream(picture) << "x";
    struct Case {
        std::string picture, link;
        bool opened, ownPicture;
    };
    const Case cases[] = {
        {picture.string(), "market://details?id=com.example.roadkings", true, true},
        {picture.string(), "https://example.com/roadkings", true, true},
        {(picture.parent_path() / "missing.png").string(), "file:///etc/passwd", false, false},
        {"", "javascript:alert(1)", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        Ads a({}, true);
        a.system().setPromoSource([c] { return sdk::PromoCard{"Road Kings", c.picture, "", c.link}; });
        a.h.frames(2);
        a.manager->Inter();
        EXPECT_EQ(a.h.text("AdInterstitial/Card/Title"), "Road Kings");
        auto* pic = a.h.component<ui::RawImage>("AdInterstitial/Card/Picture");
        EXPECT_EQ(pic->texture == c.picture, c.ownPicture);
        ASSERT_TRUE(a.h.click("AdInterstitial/Card/Install"));
        EXPECT_EQ(a.h.world().platform().openedUrls.size(), c.opened ? 1u : 0u);
    }
    std::filesystem::remove(picture);
}

struct CardRide {
    Ride r;
    GameManager* gm = nullptr;
    CardRide() {
        auto& sys = r.h.world().system<sdk::AdSystem>();
        sys.useCards();
        sys.sdk();
        sys.cards()->settings.countdownSeconds = 5;
        gm = &r.start();
    }
    // Once the card has gone: the ride goes on when the video was watched,
    // and the revival offer runs out into the fail view when it was not.
    void expectRevivedOnlyWhenWatched(bool closedEarly) {
        r.h.frames(3);
        EXPECT_EQ(r.h.find(kReward), nullptr);
        EXPECT_EQ(gm->VideoStr == "life", !closedEarly);
        r.h.seconds(5.5f);
        EXPECT_EQ(gm->IsLevelFail, closedEarly);
    }
};

TEST(AdCards, TheRewardedCountdownGrantsTheRevivalOnlyWhenWatchedToTheEnd) {
    for (bool early : {true, false}) {
        SCOPED_TRACE(early ? "closed early" : "watched");
        CardRide c;
        ASSERT_TRUE(c.r.fallToOffer());
        ASSERT_TRUE(c.r.h.click("Canvas/RevivalPanel/WatchVideo"));
        c.r.h.frames(1);
        ASSERT_TRUE(c.r.h.active(kReward));
        EXPECT_EQ(engine::GameTime::timeScale(), 0.f);
        EXPECT_EQ(c.r.h.text("AdRewarded/TopBar/Label"), "Reward in 5 s");
        EXPECT_FALSE(c.r.h.active("AdRewarded/TopBar/Continue"));
        // The video has no file to play: the card counts down instead.
        EXPECT_FALSE(c.r.h.active("AdRewarded/Video"));
        c.r.h.seconds(2.f);
        EXPECT_EQ(c.r.h.text("AdRewarded/Card/Countdown/Number"), "3");
        if (early) {
            ASSERT_TRUE(c.r.h.click("AdRewarded/TopBar/Close"));
        } else {
            c.r.h.seconds(3.1f);
            EXPECT_EQ(c.r.h.text("AdRewarded/TopBar/Label"), "Reward earned");
            EXPECT_FALSE(c.r.h.active("AdRewarded/TopBar/Close"));
            // The revival offer's own timeout waited while the clock was stopped.
            EXPECT_FALSE(c.gm->IsLevelFail);
            ASSERT_TRUE(c.r.h.click("AdRewarded/TopBar/Continue"));
        }
        c.expectRevivedOnlyWhenWatched(early);
    }
}

// A promotion video that cannot be played (not a video at all) leaves the
// card counting down, as if there were none.
TEST(AdCards, AnUnplayablePromotionVideoFallsBackToTheCountdown) {
    const auto clip = std::filesystem::temp_directory_path() / "adcards_not_a_video.mp4";
    std::ofstream(clip) << "not a video";
    Ads a({}, true);
    a.system().setPromoSource([clip] { return sdk::PromoCard{"Road Kings", "", clip.string(), ""}; });
    a.h.frames(2);
    a.manager->Reward("Couninew");
    ASSERT_TRUE(a.h.active(kReward));
    // The decoder gives up on its worker; wait for it so the ride's clock
    // and the worker's pace do not race.
    auto* view = a.h.component<sdk::AdCardView>(kReward);
    ASSERT_TRUE(view && view->player);
    view->player->settle();
    a.h.seconds(1.5f);
    EXPECT_FALSE(a.h.active("AdRewarded/Video"));
    EXPECT_TRUE(a.h.active("AdRewarded/Card"));
    EXPECT_EQ(a.h.text("AdRewarded/Card/Countdown/Number"), "4");
    a.h.seconds(3.7f);
    EXPECT_TRUE(a.h.active("AdRewarded/TopBar/Continue"));
    std::filesystem::remove(clip);
}

// A real promotion clip on the rewarded card: it plays for its own length,
// and only a clip watched to its end earns the revival. The decoder is
// waited for frame by frame so the card's time and the worker's pace agree.
TEST(AdCards, TheRewardedPromotionVideoPlaysItsLengthAndRewardsOnlyAtItsEnd) {
    SKIP_WITHOUT_FFMPEG();
    const auto clip = testclips::clip("rewarded_promo.mp4", testclips::numbered(96, 54, 2.0));
    ASSERT_FALSE(clip.empty());
    for (bool early : {true, false}) {
        SCOPED_TRACE(early ? "closed early" : "watched");
        CardRide c;
        c.r.h.world().system<sdk::AdSystem>().setPromoSource(
            [clip] { return sdk::PromoCard{"Road Kings", "", clip.string(), "market://details?id=com.example.rk"}; });
        ASSERT_TRUE(c.r.fallToOffer());
        ASSERT_TRUE(c.r.h.click("Canvas/RevivalPanel/WatchVideo"));
        c.r.h.frames(1);
        auto* view = c.r.h.component<sdk::AdCardView>(kReward);
        ASSERT_TRUE(view && view->player);
        const auto player = view->player;
        ASSERT_TRUE(player->settle());
        c.r.h.frames(1);
        ASSERT_TRUE(view->videoMode) << player->error();
        EXPECT_TRUE(c.r.h.active("AdRewarded/Video"));
        EXPECT_FALSE(c.r.h.active("AdRewarded/Card"));
        EXPECT_NEAR(player->duration(), 2.0, 0.05);
        const auto refs = testclips::referenceFrames(clip, player->width(), player->height());
        ASSERT_EQ(refs.size(), 50u);
        const double dt = c.r.h.world().time().unscaledDeltaTime;
        ASSERT_GT(dt, 0.0);
        auto play = [&](double seconds) {
            const int n = static_cast<int>(std::lround(seconds / dt));
            for (int i = 0; i < n; ++i) {
                c.r.h.frames(1);
                ASSERT_TRUE(player->settle());
            }
        };
        play(1.0);
        // Half way: the clip is at its middle frame, the reward not yet earned.
        EXPECT_EQ(player->state(), video::VideoPlayer::State::Playing);
        EXPECT_NEAR(player->position(), 1.0, 0.1);
        EXPECT_NEAR(testclips::nearestFrame(refs, player->pixels()), 25, 3);
        EXPECT_FALSE(view->completed);
        EXPECT_NEAR(view->countdownLeft(), 1.0, 0.1) << "the card counts the clip's own length";
        EXPECT_NE(c.r.h.text("AdRewarded/TopBar/Label"), "Reward earned");
        EXPECT_FALSE(c.r.h.active("AdRewarded/TopBar/Continue"));
        if (early) {
            ASSERT_TRUE(c.r.h.click("AdRewarded/TopBar/Close"));
        } else {
            play(1.2);
            EXPECT_EQ(player->state(), video::VideoPlayer::State::Finished);
            EXPECT_NEAR(testclips::nearestFrame(refs, player->pixels()), 49, 2);
            EXPECT_EQ(c.r.h.text("AdRewarded/TopBar/Label"), "Reward earned");
            EXPECT_FALSE(c.gm->IsLevelFail);
            ASSERT_TRUE(c.r.h.click("AdRewarded/TopBar/Continue"));
        }
        c.expectRevivedOnlyWhenWatched(early);
    }
}

TEST(AdCards, TheBannerIsAStripAtTheTopThatHides) {
    Ads a({}, true);
    a.h.frames(3);
    ASSERT_TRUE(a.h.active("AdBanner/Strip"));
    auto* rt = a.h.component<ui::RectTransform>("AdBanner/Strip");
    EXPECT_EQ(rt->anchorMin.y, 1.f);
    EXPECT_EQ(rt->pivot.y, 1.f);
    ASSERT_TRUE(a.h.click("AdBanner/Strip"));
    a.irs().HideBanner();
    EXPECT_FALSE(a.h.active("AdBanner"));
    a.h.seconds(1.f);
    EXPECT_FALSE(a.h.active("AdBanner"));
}

}  // namespace
