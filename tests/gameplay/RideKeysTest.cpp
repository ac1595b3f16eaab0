// The ride's keyboard for a desktop player: Escape or P pauses and resumes,
// M switches the music; none of them acts where the ride is not running.
#include <gtest/gtest.h>

#include "gameplay/RideFixture.h"

namespace {

using engine::Key;

TEST(RideKeys, EscapeOrPPausesAndResumesAndMSwitchesTheMusic) {
    ridetest::Ride r;
    GameManager& gm = r.start();
    ASSERT_TRUE(r.h.runUntil([&] { return gm.IsLevelStart; }, 5.f));
    for (Key k : {Key::Escape, Key::P}) {
        SCOPED_TRACE(static_cast<int>(k));
        r.h.tapKey(k);
        r.h.frames(1);
        EXPECT_TRUE(gm.IsGamePause);
        EXPECT_TRUE(r.shown("Canvas/PausePanel"));
        EXPECT_EQ(r.h.world().time().timeScale, 0.f);
        r.h.tapKey(k);
        r.h.frames(1);
        EXPECT_FALSE(gm.IsGamePause);
        EXPECT_FALSE(r.shown("Canvas/PausePanel"));
        EXPECT_EQ(r.h.world().time().timeScale, 1.f);
    }
    const float music = r.h.prefs().GetFloat("GameMusic");
    ASSERT_EQ(music, 0.5f);  // the first-run default
    r.h.tapKey(Key::M);
    r.h.frames(1);
    EXPECT_EQ(r.h.prefs().GetFloat("GameMusic"), 0.f);
    r.h.tapKey(Key::M);
    r.h.frames(1);
    EXPECT_EQ(r.h.prefs().GetFloat("GameMusic"), 0.5f);
    // A key held down pauses once, on its release.
    r.h.holdKey(Key::P);
    r.h.frames(5);
    EXPECT_FALSE(gm.IsGamePause);
}

TEST(RideKeys, NoPauseBeforeTheRideStarts) {
    ridetest::Ride r;
    GameManager& gm = r.start(/*tutorialSeen=*/false);
    ASSERT_TRUE(r.shown("Canvas/TutorialPanel"));
    r.h.tapKey(Key::Escape);
    r.h.frames(1);
    EXPECT_FALSE(gm.IsGamePause);
    EXPECT_FALSE(r.shown("Canvas/PausePanel"));
}

TEST(RideKeys, NoPauseDuringAFall) {
    ridetest::Ride fall;
    GameManager& g2 = fall.start();
    ASSERT_TRUE(fall.fallToOffer());
    fall.h.tapKey(Key::P);
    fall.h.frames(1);
    EXPECT_FALSE(g2.IsGamePause);
    EXPECT_FALSE(fall.shown("Canvas/PausePanel"));
}

}  // namespace
