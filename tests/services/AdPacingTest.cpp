// Interstitial pacing: the interval in scaled game time, pausing, and the
// remote interval that may come before the façade exists.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/Time.h"
#include "services/AdFixture.h"

using adtest::Ads;

namespace {

TEST(AdPacing, TwoRequestsWithinTheIntervalShowOneAndThePauseDoesNotShortenTheWait) {
    Ads a;
    a.manager->intervalTime = 10.f;
    a.h.frames(2);
    a.manager->Inter();
    a.manager->Inter();
    EXPECT_EQ(a.sdk().interstitialShows, 1);
    EXPECT_FLOAT_EQ(a.manager->timer, 10.f);
    a.h.seconds(4.f);
    a.manager->Inter();
    EXPECT_EQ(a.sdk().interstitialShows, 1);

    // Paused: the clock stands still, so does the wait, however long.
    const float left = a.manager->timer;
    engine::GameTime::setTimeScale(0.f);
    a.h.seconds(30.f);
    a.manager->Inter();
    EXPECT_EQ(a.sdk().interstitialShows, 1);
    EXPECT_FLOAT_EQ(a.manager->timer, left);
    engine::GameTime::setTimeScale(1.f);

    a.h.seconds(left - 0.2f);
    a.manager->Inter();
    EXPECT_EQ(a.sdk().interstitialShows, 1);
    a.h.seconds(0.3f);
    a.manager->Inter();
    EXPECT_EQ(a.sdk().interstitialShows, 2);
    EXPECT_EQ(a.manager->interstitialsShown, 2);
}

TEST(AdPacing, NoInternetStopsTheRequestBeforeTheIntervalStarts) {
    Ads a;
    a.h.frames(2);
    a.h.world().platform().reachability = engine::Reachability::NotReachable;
    a.manager->Inter();
    EXPECT_EQ(a.sdk().interstitialShows, 0);
    EXPECT_EQ(a.manager->timer, 0.f);
}

// With nothing loaded the interval still restarts (and nothing is shown).
TEST(AdPacing, ARequestWithNothingLoadedStillRestartsTheInterval) {
    sdk::AdScript s;
    s.fill = false;
    Ads a(s);
    a.manager->intervalTime = 5.f;
    a.h.frames(2);
    a.manager->Inter();
    EXPECT_EQ(a.sdk().interstitialShows, 0);
    EXPECT_FLOAT_EQ(a.manager->timer, 5.f);
}

TEST(AdPacing, TheRemoteIntervalBeforeAndAfterTheFacadeRegisters) {
    AdManager::forgetPendingRemoteInterval();
    engine::testing::Harness h{testsupport::gameOptions()};
    ASSERT_TRUE(h.loadScene("Splash"));
    h.world().platform().reachability = engine::Reachability::ViaLocalArea;
    // Before consent: no façade; the value waits, a bad one never replaces it.
    AdManager::applyRemoteInterval(25.f);
    AdManager::applyRemoteInterval(-3.f);
    AdManager::applyRemoteInterval(std::nanf(""));
    ASSERT_EQ(AdManager::pendingRemoteInterval(), 25.f);
    auto* m = h.world().CreateGameObject("Ads")->AddComponent<AdManager>();
    EXPECT_EQ(m->intervalTime, 25.f);
    EXPECT_EQ(m->timer, 25.f);  // blocks interstitials for one interval from now
    EXPECT_FALSE(AdManager::pendingRemoteInterval());
    h.frames(1);
    m->Inter();
    EXPECT_EQ(m->interstitialsShown, 0);

    // After: applied at once to the registered façade.
    AdManager::applyRemoteInterval(4.f);
    EXPECT_EQ(m->intervalTime, 4.f);
    EXPECT_EQ(m->timer, 4.f);
    EXPECT_FALSE(AdManager::pendingRemoteInterval());
}

}  // namespace
