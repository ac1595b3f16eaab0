// The ride's keyboard for a desktop player: Enter starts the ride from the
// tutorial, Escape or P pauses and resumes, M switches the music; none of
// them acts where the ride is not running. The panels name those keys, and
// the gamepad's buttons while a gamepad is plugged in.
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

TEST(RideKeys, EnterStartsTheRideFromTheTutorial) {
    ridetest::Ride r;
    GameManager& gm = r.start(/*tutorialSeen=*/false);
    ASSERT_TRUE(r.shown("Canvas/TutorialPanel"));
    r.h.holdKey(Key::Return);
    r.h.frames(3);
    EXPECT_FALSE(gm.IsLevelStart) << "on the key's release, not while it is held";
    r.h.releaseKey(Key::Return);
    r.h.frames(1);
    EXPECT_TRUE(gm.IsLevelStart);
    EXPECT_FALSE(r.shown("Canvas/TutorialPanel"));
    EXPECT_TRUE(r.shown("Canvas/GamePlayPanel"));
}

TEST(RideKeys, PanelsNameTheKeysAndTheGamepadsButtonsWhileOneIsConnected) {
    ridetest::Ride r;
    r.start(/*tutorialSeen=*/false);
    auto has = [&](const std::string& path, const std::string& words) {
        return r.h.text(path).find(words) != std::string::npos;
    };
    const std::string tutorial = "Canvas/TutorialPanel/Keys";
    EXPECT_TRUE(has(tutorial, "Throttle: W or Up")) << r.h.text(tutorial);
    EXPECT_TRUE(has(tutorial, "Pause: Escape or P"));
    EXPECT_FALSE(has(tutorial, "Gamepad")) << "no gamepad is plugged in";
    EXPECT_EQ(r.h.text("Canvas/TutorialPanel/PlayKeys"), "or press Enter");
    r.h.world().input().setGamepadConnected(true);
    r.h.frames(1);
    EXPECT_TRUE(has(tutorial, "Throttle: W or Up")) << "the keyboard's keys stay";
    EXPECT_TRUE(has(tutorial, "RT throttle")) << r.h.text(tutorial);
    EXPECT_TRUE(has("Canvas/TutorialPanel/PlayKeys", "A on the gamepad"));
    r.h.world().input().setGamepadConnected(false);
    r.h.tapKey(Key::Return);
    r.h.frames(1);
    ASSERT_TRUE(r.shown("Canvas/GamePlayPanel"));
    EXPECT_EQ(r.h.text("Canvas/GamePlayPanel/Throttle/Keys"), "W / Up");

    // Paused, the clock stands still, yet a gamepad plugged in shows at once.
    r.h.tapKey(Key::P);
    r.h.frames(1);
    ASSERT_TRUE(r.shown("Canvas/PausePanel"));
    const std::string pause = "Canvas/PausePanel/Keys";
    EXPECT_TRUE(has(pause, "Escape or P: resume")) << r.h.text(pause);
    EXPECT_FALSE(has(pause, "Gamepad"));
    r.h.world().input().setGamepadConnected(true);
    r.h.frames(1);
    EXPECT_TRUE(has(pause, "Start or B resume")) << r.h.text(pause);
    r.h.world().input().setGamepadConnected(false);
    r.h.frames(1);
    EXPECT_FALSE(has(pause, "Gamepad")) << "pulled out again";
}

}  // namespace
