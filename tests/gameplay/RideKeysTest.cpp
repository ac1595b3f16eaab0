// The ride's keyboard for a desktop player: Enter starts the ride from the
// tutorial, Escape or P pauses and resumes, M switches the music; none of
// them acts where the ride is not running. The panels name those keys, and
// the gamepad's buttons while a gamepad is plugged in.
#include <gtest/gtest.h>

#include "gameplay/RideFixture.h"
#include "gameplay/RideEffects.h"
#include "render/FollowCamera.h"
#include "ui/Button.h"
#include "ui/UiFocus.h"
#include "ui/UiLayout.h"

namespace {

using engine::Key;

// Each key is tried for both pausing and resuming, so the second pass also shows that the first
// left the ride in a state that can be paused again.
TEST(RideKeys, EscapeOrPPausesAndResumesAndMSwitchesTheMusic) {
    ridetest::Ride r;
    GameManager& gm = r.start();
    // The keys are ignored until the ride has started, so wait for that first.
    ASSERT_TRUE(r.h.runUntil([&] { return gm.IsLevelStart; }, 5.f));
    for (Key k : {Key::Escape, Key::P}) {
        SCOPED_TRACE(static_cast<int>(k));
        r.h.tapKey(k);
        r.h.frames(1);
        EXPECT_TRUE(gm.IsGamePause);
        EXPECT_TRUE(r.shown("Canvas/PausePanel"));
        // The clock is stopped but frames still handle keys, which is what lets the next tap
        // resume.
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
    // M changes the stored volume itself, from 0.5 to 0 and back. Exact comparison is fine because
    // both values are exact in a float.
    EXPECT_EQ(r.h.prefs().GetFloat("GameMusic"), 0.f);
    r.h.tapKey(Key::M);
    r.h.frames(1);
    EXPECT_EQ(r.h.prefs().GetFloat("GameMusic"), 0.5f);
    // A key held down pauses once, on its release.
    r.h.holdKey(Key::P);
    r.h.frames(5);
    EXPECT_FALSE(gm.IsGamePause);
}

// The key has to work the on-screen button as well as the effect, so both are checked on press and
// on release.
TEST(RideKeys, TheNitroKeyWorksTheNitroControlAndTheCameraKeySwapsTheView) {
    ridetest::Ride r;
    GameManager& gm = r.start();
    ASSERT_TRUE(r.h.runUntil([&] { return gm.IsLevelStart; }, 5.f));
    auto* nos = r.h.component<ui::Button>("Canvas/GamePlayPanel/Nos");
    auto* fx = r.h.world().FindObjectOfType<RideEffects>();
    ASSERT_TRUE(nos && fx);
    r.h.holdKey(Key::Nitro);
    r.h.frames(2);
    EXPECT_TRUE(nos->pressed());
    EXPECT_TRUE(fx->nitroHeld());
    r.h.releaseKey(Key::Nitro);
    r.h.frames(2);
    EXPECT_FALSE(nos->pressed());
    EXPECT_FALSE(fx->nitroHeld());

    auto* cam = r.h.component<render::FollowCamera>("PlayerCamera");
    ASSERT_TRUE(cam);
    // A copy, since the camera key changes the offset in place.
    const engine::Vec3 chase = cam->offset;
    r.h.tapKey(Key::Camera);
    r.h.frames(1);
    // The other view lies more than half as far away again: a chase offset of length 4 would need
    // one over 6.
    EXPECT_GT(glm::length(cam->offset), glm::length(chase) * 1.5f);
    r.h.tapKey(Key::Camera);
    r.h.frames(1);
    EXPECT_EQ(cam->offset, chase);
}

// With the tutorial unseen, the ride waits behind its panel and has not started.
TEST(RideKeys, NoPauseBeforeTheRideStarts) {
    ridetest::Ride r;
    GameManager& gm = r.start(/*tutorialSeen=*/false);
    ASSERT_TRUE(r.shown("Canvas/TutorialPanel"));
    r.h.tapKey(Key::Escape);
    r.h.frames(1);
    EXPECT_FALSE(gm.IsGamePause);
    EXPECT_FALSE(r.shown("Canvas/PausePanel"));
}

// The revival offer is already up when P is tapped, and the pause panel must not open over it.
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
    // Hold and release are separate steps here, unlike tapKey, to show which of the two starts the
    // ride.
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
    // Looks for a phrase inside the label, so the rest of its text may change without breaking the
    // checks.
    auto has = [&](const std::string& path, const std::string& words) {
        return r.h.text(path).find(words) != std::string::npos;
    };
    const std::string tutorial = "Canvas/TutorialPanel/Keys";
    EXPECT_TRUE(has(tutorial, "Throttle: W or Up")) << r.h.text(tutorial);
    EXPECT_TRUE(has(tutorial, "Pause: Escape or P"));
    EXPECT_FALSE(has(tutorial, "Gamepad")) << "no gamepad is plugged in";
    EXPECT_EQ(r.h.text("Canvas/TutorialPanel/PlayKeys"), "or press Enter");
    // Plugged in while the panel is already open: the text must follow within a frame, not only
    // when the panel is shown.
    r.h.world().input().setGamepadConnected(true);
    r.h.frames(1);
    EXPECT_TRUE(has(tutorial, "Throttle: W or Up")) << "the keyboard's keys stay";
    EXPECT_TRUE(has(tutorial, "RT throttle")) << r.h.text(tutorial);
    EXPECT_TRUE(has("Canvas/TutorialPanel/PlayKeys", "A on the gamepad"));
    // Unplugged before the ride starts, so the throttle's label below is checked with the keyboard
    // alone.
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

// The window's keyboard focus over the ride's panels, a frame at a time.
struct Focus {
    ridetest::Ride& r;
    ui::UiFocus focus;
    void frame() {
        focus.update(r.h.world(), ui::layoutUi(r.h.world(), 1280, 720));
        r.h.frames(1);
    }
    // One frame with the key down and one with it up, so controls that act on the release have
    // acted by the time this returns.
    void press(Key k) {
        r.h.holdKey(k);
        frame();
        r.h.releaseKey(k);
        frame();
    }
    // Empty when nothing has the focus, so it can be compared with a path without a null check.
    std::string focused() const { return focus.focused() ? focus.focused()->gameObject().path() : ""; }
};

TEST(RideKeys, TheRevivalOfferAndTheFailViewAreWorkedWithTheKeysTheyName) {
    ridetest::Ride r;
    GameManager& gm = r.start();
    ASSERT_TRUE(r.fallToOffer());
    Focus f{r, {}};
    f.press(Key::Tab);  // shows the focus
    EXPECT_EQ(f.focused(), "Canvas/RevivalPanel/WatchVideo") << "the one button a player without cash can use";
    // Let the offer run out: the fail view, then Tab and Enter leave by its Menu.
    ASSERT_TRUE(r.h.runUntil([&] { return r.shown("Canvas/CompletePanel/Buttons/Home"); }, 8.f));
    ASSERT_TRUE(gm.IsLevelFail);
    // Copied now, because the game manager goes away with the scene when the menu loads.
    const int bonus = gm.TotalBonus;
    // Stops as soon as Home has the focus. Three presses are the limit, so a focus that never gets
    // there fails the assertion below instead of looping forever.
    for (int i = 0; i < 3 && f.focused() != "Canvas/CompletePanel/Buttons/Home"; ++i) f.press(Key::Tab);
    ASSERT_EQ(f.focused(), "Canvas/CompletePanel/Buttons/Home");
    f.press(Key::Return);
    // The bonus is paid on leaving by the button. The total equals the bonus alone because this
    // player began without cash.
    EXPECT_EQ(r.h.prefs().GetInt("TotalCash"), bonus);
    f.frame();
    EXPECT_EQ(r.h.activeScene(), "MainMenu");
}

}  // namespace
