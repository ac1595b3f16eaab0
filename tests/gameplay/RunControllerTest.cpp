// The run controller in the real "GamePlay" scene: tutorial, pause, toggles,
// the fall-off with its revival offer, the finish and the ways out.
#include <gtest/gtest.h>

#include "anim/Animator.h"
#include "audio/AudioSystem.h"
#include "sdk/AdSystem.h"
#include "services/AdManager.h"
#include "services/IrsAdManager.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/ResultSequence.h"
#include "gameplay/RideFixture.h"
#include "render/PostProcessing.h"
#include "render/RenderSettings.h"
#include "ui/Button.h"
#include "ui/Image.h"

using ridetest::Ride;

namespace {

// The skybox sits in the shared render settings, not in the Ride, so the tests compare two
// readings of the angle instead of expecting a fixed one.
float skyAngle() { return render::RenderSettings::get().skybox.GetFloat("_Rotation"); }

TEST(RunController, FirstRunShowsTheTutorialAndTheTimerWaitsForPlay) {
    Ride r;
    GameManager& gm = r.start(/*tutorialSeen=*/false);
    EXPECT_TRUE(r.shown("Canvas/TutorialPanel"));
    EXPECT_FALSE(r.shown("Canvas/GamePlayPanel"));
    // The default of -1 tells a stored 1 apart from a key that nobody has written.
    EXPECT_EQ(r.h.prefs().GetInt("show_tutorial", -1), 1);
    r.h.seconds(2.f);
    EXPECT_EQ(gm.HiddenTimer, 0.f);
    ASSERT_TRUE(r.h.click("Canvas/TutorialPanel/Play"));
    EXPECT_TRUE(gm.IsLevelStart);
    EXPECT_TRUE(r.shown("Canvas/GamePlayPanel"));
    r.h.seconds(1.f);
    // The two seconds behind the tutorial must not be in here; counted in, the timer would read
    // about 3.
    EXPECT_NEAR(gm.HiddenTimer, 1.f, 0.05f);
    // The next run rides at once.
    ASSERT_TRUE(r.h.loadScene("GamePlay"));
    r.h.frames(1);
    // The manager is asked for anew through r.gm(), because gm still refers to the one of the
    // scene that was just replaced.
    EXPECT_TRUE(r.gm().IsLevelStart);
    EXPECT_FALSE(r.shown("Canvas/TutorialPanel"));
}

TEST(RunController, ThePostProcessingButtonTogglesTheScenesEffect) {
    Ride r;
    GameManager& gm = r.start();
    auto* fx = r.h.world().FindObjectOfType<render::PostProcessing>();
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->enabled());
    // Two calls have to lead back to the first state, so the method must flip the effect's current
    // state and not just switch it off.
    gm.TestOnButtonPostProcessing();
    EXPECT_FALSE(fx->enabled());
    gm.TestOnButtonPostProcessing();
    EXPECT_TRUE(fx->enabled());
}

TEST(RunController, PauseStopsTheLevelTimerAndTheSkyAndResumeGoesOn) {
    Ride r;
    GameManager& gm = r.start();
    r.h.seconds(1.f);
    ASSERT_TRUE(r.h.click("Canvas/GamePlayPanel/Pause"));
    EXPECT_TRUE(gm.IsGamePause);
    EXPECT_TRUE(r.shown("Canvas/PausePanel"));
    EXPECT_EQ(r.h.world().time().timeScale, 0.f);
    // Both values are read after the pause click and compared exactly below: even one frame's
    // worth of progress during the pause fails the test.
    const float timer = gm.HiddenTimer, sky = skyAngle();
    EXPECT_GT(sky, 0.f);
    r.h.seconds(2.f);
    EXPECT_EQ(gm.HiddenTimer, timer);
    EXPECT_EQ(skyAngle(), sky);
    ASSERT_TRUE(r.h.click("Canvas/PausePanel/Resume"));
    EXPECT_EQ(r.h.world().time().timeScale, 1.f);
    r.h.seconds(1.f);
    // Only the second after Resume is added. The two paused seconds, if merely postponed, would
    // show up here as about timer + 3.
    EXPECT_NEAR(gm.HiddenTimer, timer + 1.f, 0.05f);
    EXPECT_NEAR(skyAngle(), sky + 0.5f, 0.05f);  // half a degree per second, from where it stopped
    // Unseen, the sky is left as it is; seen again, it is where the clock has it.
    r.h.world().setPresenting(false);
    const float unseen = skyAngle();
    r.h.seconds(1.f);
    EXPECT_EQ(skyAngle(), unseen);
    r.h.world().setPresenting(true);
    r.h.frames(1);
    // The second spent unseen is caught up in a single frame: 1 s at half a degree per second
    // gives 0.5. A sky that just added one frame's step would still stand almost at the unseen
    // angle.
    EXPECT_NEAR(skyAngle(), unseen + 0.5f, 0.05f);
}

// The button knows two stored volumes, 0 and 0.5, and swaps them together with the picture. Other
// values, such as 0.2 or 0.7, pass through a click with both volume and picture untouched.
TEST(RunController, MusicToggleSwitchesOnlyBetweenOnAndOff) {
    struct Case {
        float stored, after;
        const char* sprite;  // empty: the sprite is left as it was
    };
    const Case cases[] = {{0.f, 0.5f, "sprites/music_on.png"},
                          {0.5f, 0.f, "sprites/music_off.png"},
                          {0.2f, 0.2f, "left"},
                          {0.7f, 0.7f, "left"}};
    for (const auto& c : cases) {
        Ride r;
        r.start();
        // Written after the start on purpose: a start raises a stored 0.2 to 0.5 (see the next
        // test), which would turn the third case into the second.
        r.h.prefs().SetFloat("GameMusic", c.stored);
        auto* img = r.h.component<ui::Image>("Canvas/PausePanel/Sound");
        // A marker that is no picture path, so a sprite the click left alone can be told from one
        // that was set again.
        img->sprite = "left";
        r.h.click("Canvas/GamePlayPanel/Pause");
        ASSERT_TRUE(r.h.click("Canvas/PausePanel/Sound"));
        EXPECT_EQ(r.h.prefs().GetFloat("GameMusic"), c.after) << c.stored;
        EXPECT_EQ(img->sprite, c.sprite) << c.stored;
    }
}

TEST(RunController, AStartRestoresLoweredMusicAndTheControlToggleFlipsKnownModesOnly) {
    Ride r;
    r.h.prefs().SetFloat("GameMusic", 0.2f);
    r.h.prefs().SetString("BikeControl", "Tilt");
    r.start();
    EXPECT_EQ(r.h.prefs().GetFloat("GameMusic"), 0.5f);
    EXPECT_EQ(r.h.component<ui::Image>("Canvas/PausePanel/Control")->sprite, "sprites/control_tilt.png");
    r.h.click("Canvas/GamePlayPanel/Pause");
    r.h.click("Canvas/PausePanel/Control");
    EXPECT_EQ(r.h.prefs().GetString("BikeControl"), "Buttons");
    EXPECT_EQ(r.h.component<ui::Image>("Canvas/PausePanel/Control")->sprite,
              "sprites/control_buttons.png");
    // Set with the pause panel already open, so the toggle alone meets the unknown mode and no
    // start has a chance to replace it first.
    r.h.prefs().SetString("BikeControl", "Joystick");
    r.h.click("Canvas/PausePanel/Control");
    EXPECT_EQ(r.h.prefs().GetString("BikeControl"), "Joystick");
}

TEST(RunController, RevivalForCashWithExactlyThePriceLeavesNothingAndRidesOn) {
    Ride r;
    GameManager& gm = r.start();
    // The price is read from the running manager, which is why the cash is stored after the start
    // and not before it.
    r.h.prefs().SetInt("TotalCash", gm.RevivalDiamondLimit);
    r.h.seconds(1.f);
    ASSERT_TRUE(r.fallToOffer());
    EXPECT_TRUE(r.h.component<ui::Button>("Canvas/RevivalPanel/RevivalOnDiamond")->interactable);
    EXPECT_EQ(r.h.text("Canvas/RevivalPanel/Cash"), "500");
    // The offer does not count towards the level time.
    const float timer = gm.HiddenTimer;
    r.h.seconds(2.f);
    EXPECT_EQ(gm.HiddenTimer, timer);
    ASSERT_TRUE(r.h.click("Canvas/RevivalPanel/RevivalOnDiamond"));
    // The balance equals the price, the edge of what can be paid: the purchase has to accept "at
    // least the price", and 500 - 500 leaves 0.
    EXPECT_EQ(r.h.prefs().GetInt("TotalCash"), 0);
    EXPECT_FALSE(r.shown("Canvas/RevivalPanel"));
    ASSERT_TRUE(r.backToRiding());
    // The 5 s timeout was called off with the revival.
    r.h.seconds(6.f);
    EXPECT_FALSE(gm.IsLevelFail);
    EXPECT_FALSE(r.shown("Canvas/CompletePanel"));
    EXPECT_GT(gm.HiddenTimer, timer);
}

TEST(RunController, AnOfferNotTakenFailsTheRunAfterFiveSeconds) {
    Ride r;
    GameManager& gm = r.start();
    // One below the price is the largest balance that must still be refused.
    r.h.prefs().SetInt("TotalCash", gm.RevivalDiamondLimit - 1);
    ASSERT_TRUE(r.fallToOffer());
    auto* buy = r.h.component<ui::Button>("Canvas/RevivalPanel/RevivalOnDiamond");
    EXPECT_FALSE(buy->interactable);
    gm.OnButtonRevivalOnDiamond();  // even if called: no payment, no revival
    EXPECT_EQ(r.h.prefs().GetInt("TotalCash"), gm.RevivalDiamondLimit - 1);
    EXPECT_TRUE(r.shown("Canvas/RevivalPanel"));
    // 4.9 s and then 0.2 s more put the two checks on either side of the 5 s timeout, so an offer
    // that ends too early fails as surely as one that lingers.
    r.h.seconds(4.9f);
    EXPECT_FALSE(gm.IsLevelFail);
    r.h.seconds(0.2f);
    EXPECT_TRUE(gm.IsLevelFail);
    EXPECT_FALSE(r.shown("Canvas/RevivalPanel"));
    EXPECT_TRUE(r.shown("Canvas/CompletePanel"));
    EXPECT_EQ(r.h.text("Canvas/CompletePanel/BlueTitle"), "Level Fail");
    // The result builds up step by step, and its buttons may not be up yet at this moment. Both
    // states pass, but once the button group is visible, Continue has to be in it.
    EXPECT_TRUE(r.shown("Canvas/CompletePanel/Buttons/Continue") ||
                !r.shown("Canvas/CompletePanel/Buttons"));
    EXPECT_EQ(r.h.text("Canvas/CompletePanel/Bonus/SavePointBonus"), "0");
}

TEST(RunController, RevivalByVideoGrantedOrRefused) {
    for (bool grant : {true, false}) {
        Ride r;
        GameManager& gm = r.start();
        // The scripted ad provider is told its answer before the fall, so it is in place by the
        // time the video is asked for.
        r.h.world().system<sdk::AdSystem>().scripted()->script.rewardedFill = grant;
        ASSERT_TRUE(r.fallToOffer());
        ASSERT_TRUE(r.h.click("Canvas/RevivalPanel/WatchVideo"));
        r.h.frames(2);
        if (grant) {
            EXPECT_EQ(gm.VideoStr, "life");
            EXPECT_TRUE(r.backToRiding());
            // Six seconds outlast the 5 s timeout, which shows that a revival by video calls it
            // off just as a paid one does.
            r.h.seconds(6.f);
            EXPECT_FALSE(gm.IsLevelFail);
        } else {
            EXPECT_EQ(r.h.world().system<sdk::AdSystem>().scripted()->rewardedShows, 0);
            EXPECT_EQ(IrsAdManager::Instance->RewardType, "");
            // The offer has been open since before the click, so these five seconds on top of the
            // two frames carry the run past the timeout: a refused video does not extend the
            // offer.
            r.h.seconds(5.f);
            EXPECT_TRUE(gm.IsLevelFail);
        }
    }
}

TEST(RunController, ASecondFallWhileOneRunsChangesNothing) {
    Ride r;
    GameManager& gm = r.start();
    gm.OnButtonFade();
    r.h.seconds(0.3f);
    // This call comes while the first fall is still fading, before its offer is up. A second
    // routine started here would bring its own offer and its own timeout.
    gm.OnButtonFade();
    ASSERT_TRUE(r.h.runUntil([&] { return r.shown("Canvas/RevivalPanel"); }, 5.f));
    // One offer, one timeout: the run fails once and no second fade starts.
    r.h.seconds(6.f);
    EXPECT_TRUE(gm.IsLevelFail);
    EXPECT_FALSE(r.shown("Canvas/RevivalPanel"));
}

// A finish line placed in the scene for the tests that do not ride a course.
LevelComplete& finishLine(Ride& r) {
    // No collider is added, since the tests call playerEntered() themselves. The world owns the
    // object, so the returned reference is good only while this scene is loaded.
    auto* go = r.h.world().CreateGameObject("TestFinish");
    auto* lc = go->AddComponent<LevelComplete>();
    // A component added from code has no scene references, so the object to show for the fireworks
    // is assigned by hand.
    lc->FireWorksAndCamere = r.h.find("FireWorks");
    return *lc;
}

TEST(RunController, SkippingTheFireworksCompletesOnce) {
    Ride r;
    GameManager& gm = r.start();
    r.h.seconds(2.f);
    LevelComplete& finish = finishLine(r);
    finish.playerEntered();
    EXPECT_TRUE(gm.IsLevelComplete);
    EXPECT_FALSE(r.shown("Canvas/GamePlayPanel"));
    finish.playerEntered();  // a second entry does nothing
    // 3.9 s and then 0.2 s more bracket the 4 s between crossing the line and the fireworks.
    r.h.seconds(3.9f);
    EXPECT_FALSE(r.shown("Canvas/FireworksPanel"));
    r.h.seconds(0.2f);
    EXPECT_TRUE(r.shown("Canvas/FireworksPanel"));
    EXPECT_TRUE(r.shown("FireWorks"));
    EXPECT_FALSE(r.shown("PlayerCamera"));
    ASSERT_TRUE(r.h.click("Canvas/FireworksPanel/Skip"));
    EXPECT_TRUE(r.shown("Canvas/CompletePanel"));
    EXPECT_TRUE(r.shown("PlayerCamera"));
    // The skip pays the 10 stars at once. The long wait below outlasts the routine that would
    // otherwise complete the level by itself; if it still ran, the reward could be paid a second
    // time.
    EXPECT_EQ(r.h.prefs().GetInt("stars"), 10);
    r.h.seconds(12.f);
    EXPECT_EQ(r.h.prefs().GetInt("stars"), 10);  // the 10 s routine was stopped
}

// The unlocked number grows by one when the finished course equals it and it is below 16. So 3 of
// 3 gives 4, replaying 2 with 3 unlocked leaves 3, and 16 of 16 stays at 16.
TEST(RunController, CareerProgressGrowsOnlyFromTheNewestCourse) {
    struct Case {
        int course, unlocked, after;
    };
    const Case cases[] = {{3, 3, 4}, {2, 3, 3}, {15, 15, 16}, {16, 16, 16}, {0, 0, 1}};
    for (const auto& c : cases) {
        Ride r;
        r.h.prefs().SetInt("level_number", c.course);
        r.h.prefs().SetInt("GtTrackNo", c.unlocked);
        GameManager& gm = r.start();
        // The flag is set by hand in place of a crossed finish line, and LevelComplete() is called
        // directly, which leaves out the wait and the fireworks.
        gm.IsLevelComplete = true;
        gm.LevelComplete();
        EXPECT_EQ(r.h.prefs().GetInt("GtTrackNo"), c.after) << c.course << "/" << c.unlocked;
    }
}

TEST(RunController, RestartAndHomeSaveThePlayedTime) {
    Ride r;
    r.start();
    // A known total is stored once the run is going; the 3 s ridden next make it 103, and the 1 s
    // of the second run makes it 104.
    r.h.prefs().SetFloat("totalTimePlayed", 100.f);
    r.h.seconds(3.f);
    r.h.click("Canvas/GamePlayPanel/Pause");
    ASSERT_TRUE(r.h.click("Canvas/PausePanel/Restart"));
    r.h.frames(1);
    EXPECT_EQ(r.h.activeScene(), "GamePlay");
    EXPECT_NEAR(r.h.prefs().GetFloat("totalTimePlayed"), 103.f, 0.1f);
    // The pause's time scale is not reset by a restart; the new run's start does it.
    EXPECT_EQ(r.h.world().time().timeScale, 0.f);
    r.h.frames(1);
    EXPECT_EQ(r.h.world().time().timeScale, 1.f);
    r.h.seconds(1.f);
    r.h.click("Canvas/GamePlayPanel/Pause");
    ASSERT_TRUE(r.h.click("Canvas/PausePanel/Home"));
    // Unlike Restart, Home puts the time scale back within the click itself: no frame has passed
    // yet, and the menu must not open with time standing still.
    EXPECT_EQ(r.h.world().time().timeScale, 1.f);
    r.h.frames(1);
    EXPECT_EQ(r.h.activeScene(), "MainMenu");
    EXPECT_NEAR(r.h.prefs().GetFloat("totalTimePlayed"), 104.f, 0.1f);
    // Leaving the ride ends its manager, and the global handle has to read as null afterwards
    // instead of pointing at the old one.
    EXPECT_EQ(GameManager::_instance.get(), nullptr);
}

TEST(Checkpoints, TheFirstEntrySetsTheRespawnPointAndSavesOnlyAfterThreeSeconds) {
    for (bool late : {false, true}) {
        Ride r;
        GameManager& gm = r.start();
        // 3.2 s is just past the three seconds a run must last before a checkpoint saves. In the
        // other case the entry comes almost at once.
        if (late) r.h.seconds(3.2f);
        auto* go = r.h.world().CreateGameObject("TestCheckpoint");
        go->transform().setPosition({10.f, 2.f, 30.f});
        go->transform().setEulerAngles({0.f, 90.f, 0.f});
        auto* block = r.h.world().CreateGameObject("Block");
        auto* cp = go->AddComponent<CheckPoint>();
        cp->IsSavePostion = cp->IsShowSavePostionPopUp = true;
        cp->BlockObject = block;
        // One frame lets the new component start before it is entered.
        r.h.frames(1);
        cp->playerEntered();
        cp->playerEntered();  // the bike's second collider: ignored
        // The respawn point and the opened block do not depend on the time; the counter, the
        // stored flag and the pop-up below do.
        EXPECT_EQ(gm.TempPlayerPosition, engine::Vec3(10.f, 2.f, 30.f));
        EXPECT_NEAR(gm.TempPlayerRotation.y, 90.f, 1e-3f);
        EXPECT_FALSE(block->activeSelf());
        EXPECT_EQ(gm.SavePointCounter, late ? 1 : 0);
        EXPECT_EQ(r.h.prefs().GetInt("load_data0"), late ? 1 : 0);
        EXPECT_EQ(r.shown("Canvas/SavePositionPopUp"), late);
        r.h.seconds(0.3f);
        // The checkpoint's own object is looked at 0.3 s later, so it may go a moment after the
        // entry, while the block has to be gone immediately.
        EXPECT_FALSE(go->activeSelf());
        if (late) {
            r.h.seconds(3.f);
            EXPECT_FALSE(r.shown("Canvas/SavePositionPopUp"));
        }
    }
}

TEST(SavedPosition, CareerStartResumesAndRestartIgnoresIt) {
    Ride r;
    auto& p = r.h.prefs();
    // The record and both flags must be stored before r.start(), because the start is what reads
    // them.
    p.SetInt("load_data0", 1);
    p.SetString("level_data0", R"({"_Position": {"x": 5, "y": 1, "z": 40},
        "_Rotation": {"x": 0, "y": 0, "z": 0}, "CheckPointCounter": 2, "LevelTime": 30})");
    p.SetInt("from_main_menu", 1);
    GameManager& gm = r.start();
    // The timer continues from the record's LevelTime of 30 rather than from 0.
    EXPECT_NEAR(gm.HiddenTimer, 30.f, 0.1f);
    EXPECT_EQ(gm.SavePointCounter, 2);
    // The start uses up the menu flag. That is what makes the later Restart ignore the record: it
    // finds 0 here and begins afresh, though load_data0 is still 1.
    EXPECT_EQ(p.GetInt("from_main_menu", -1), 0);
    EXPECT_TRUE(r.shown("Canvas/PositionIndicator"));
    r.h.seconds(4.2f);
    EXPECT_FALSE(r.shown("Canvas/PositionIndicator"));
    r.h.click("Canvas/GamePlayPanel/Pause");
    r.h.click("Canvas/PausePanel/Restart");
    // The first frame changes the scene, the second runs the new manager's start.
    r.h.frames(2);
    EXPECT_LT(r.gm().HiddenTimer, 1.f);
    EXPECT_EQ(r.gm().SavePointCounter, 0);
    EXPECT_EQ(p.GetInt("load_data0"), 1);  // still there for the next career start
}

TEST(SavedPosition, TheNoticeWaitsForTheTutorialsPlayButton) {
    Ride r;
    auto& p = r.h.prefs();
    p.SetInt("load_data0", 1);
    p.SetString("level_data0", R"({"CheckPointCounter": 1, "LevelTime": 12})");
    p.SetInt("from_main_menu", 1);
    r.start(/*tutorialSeen=*/false);
    EXPECT_FALSE(r.shown("Canvas/PositionIndicator"));
    // With the tutorial in front, the wish to show the notice is kept in this flag until Play is
    // pressed.
    EXPECT_TRUE(r.gm().IsShowPostionIndicator);
    r.h.click("Canvas/TutorialPanel/Play");
    EXPECT_TRUE(r.shown("Canvas/PositionIndicator"));
}

TEST(SavedPosition, AnUnreadableRecordStartsAtTheCourseStart) {
    Ride r;
    auto& p = r.h.prefs();
    // The flag promises a record, so the start does try to read it; text that cannot be parsed
    // must then count as no record, with the timer near 0 and no notice.
    p.SetInt("load_data0", 1);
    p.SetString("level_data0", "{broken");
    p.SetInt("from_main_menu", 1);
    GameManager& gm = r.start();
    EXPECT_LT(gm.HiddenTimer, 1.f);
    EXPECT_FALSE(r.shown("Canvas/PositionIndicator"));
    EXPECT_EQ(p.GetString("level_data0"), "{broken");  // nothing deleted
}

}  // namespace

namespace {

TEST(RunController, AFallAfterTheFinishKeepsTheResult) {
    Ride r;
    GameManager& gm = r.start();
    // Only the flag is set, without a finish line, so nothing but this check can hold the fall
    // back.
    gm.IsLevelComplete = true;
    gm.OnButtonFade();
    r.h.seconds(3.f);
    EXPECT_FALSE(r.shown("Canvas/FadePanel"));
    EXPECT_FALSE(r.shown("Canvas/RevivalPanel"));
    EXPECT_FALSE(gm.fallOffRunning());
}

}  // namespace

namespace {

TEST(RunController, TheRidePlaysARandomTrackAndTheTrackButtonChangesIt) {
    Ride r;
    r.start();
    // Held by reference, so each call of music() also sees the clips added since the last one.
    // One-shot sounds are filtered out, or the button's own click could pass for music.
    auto& played = audio::AudioSystem::get().played;
    auto music = [&] {
        std::vector<std::string> out;
        for (auto& e : played)
            if (!e.oneShot) out.push_back(e.clip);
        return out;
    };
    ASSERT_FALSE(music().empty());
    EXPECT_TRUE(music().front().starts_with("track")) << music().front();
    ASSERT_TRUE(r.h.click("Canvas/GamePlayPanel/ChangeMusic"));
    EXPECT_EQ(music().back(), "radio");
}

}  // namespace
