// Whole rides of the real courses in the real "GamePlay" scene, driven through
// the player's controls (the autopilot, or pedals held by the test).
#include <gtest/gtest.h>

#include <sstream>

#include "gameplay/Autopilot.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/RideFixture.h"
#include "menus/MainMenu.h"
#include "menus/mainSceneHandler.h"
#include "vehicle/TrackZones.h"
#include "vehicle_kit/MobileInput.h"
#include "physics/Rigidbody.h"
#include "vehicle_kit/VehicleController.h"

using ridetest::Ride;
using vehicle_kit::VehicleController;

namespace {

// The courses of the scene's list: the seventeen career course files, then
// two courses built as templates whose zones the tests know.
constexpr int kYard = 17;
constexpr int kBarrelRun = 18;

VehicleController& bike(Ride& r) {
    auto* v = dynamic_cast<VehicleController*>(r.gm().PlyScript.get());
    EXPECT_NE(v, nullptr);
    return *v;
}

// Lets the autopilot ride until pred holds (checked after each frame).
bool autopilotUntil(Ride& r, Autopilot& pilot, const std::function<bool()>& pred, float maxSeconds) {
    const int n = static_cast<int>(maxSeconds * 60.f);
    for (int i = 0; i < n; ++i) {
        pilot.beforeFrame();
        r.h.frames(1);
        if (pred()) return true;
    }
    return false;
}

struct Pilot {
    Ride r;
    std::ostringstream log;
    Autopilot pilot{r.h.world(), log};
    Pilot() { vehicle_kit::MobileInput::releaseAll(); }
    ~Pilot() { vehicle_kit::MobileInput::releaseAll(); }
    bool until(const std::function<bool()>& pred, float maxSeconds = 120.f) {
        return autopilotUntil(r, pilot, pred, maxSeconds);
    }
};

TEST(RideEndToEnd, ACompleteRideOfCourseZeroPaysOutAndOpensTheNextCourse) {
    Pilot p;
    auto& prefs = p.r.h.prefs();
    prefs.SetInt("TotalCash", 40);
    MainMenu::isComingFromChamp = false;
    GameManager& gm = p.r.start(/*tutorialSeen=*/false);
    ASSERT_TRUE(p.until([&] { return gm.SavePointCounter >= 1; })) << p.log.str();
    EXPECT_EQ(prefs.GetInt("load_data0"), 1);  // a position was saved on the way
    ASSERT_TRUE(p.until([&] { return p.r.shown("Canvas/CompletePanel"); })) << p.log.str();
    const float levelTime = gm.HiddenTimer;
    EXPECT_GT(levelTime, 5.f);
    EXPECT_EQ(prefs.GetInt("stars"), 10);
    EXPECT_EQ(prefs.GetInt("GtTrackNo"), 1);
    EXPECT_EQ(prefs.GetFloat("time_record0"), levelTime);
    EXPECT_EQ(prefs.GetInt("load_data0", -1), 0);
    EXPECT_FALSE(prefs.HasKey("level_data0"));
    EXPECT_EQ(prefs.GetInt("TotalCash"), 40);  // not yet: paid on leaving
    const int bonus = gm.TotalBonus;
    const int stars = prefs.GetInt("stars");
    EXPECT_EQ(bonus, gm.TimeBonus + gm.StuntBonus + gm.SavePointBonus + gm.AirTimeBonus);
    EXPECT_EQ(gm.SavePointBonus, gm.SavePointCounter * 50);
    ASSERT_TRUE(p.until([&] { return p.pilot.done(); }, 30.f)) << p.log.str();
    EXPECT_TRUE(p.pilot.completed());
    EXPECT_EQ(p.r.h.activeScene(), "MainMenu");
    EXPECT_EQ(prefs.GetInt("stars"), stars) << p.log.str();
    EXPECT_EQ(prefs.GetInt("TotalCash"), 40 + bonus);
    // The menu opens at the career pane and consumes the flag.
    p.r.h.frames(1);
    EXPECT_TRUE(p.r.shown("Canvas/CareerPane"));
    EXPECT_FALSE(MainMenu::isComingFromChamp);
    EXPECT_NE(p.log.str().find("result: completed"), std::string::npos);
}

TEST(RideEndToEnd, TheZonesActOnTheBikeAlongTheWay) {
    Pilot p;
    p.r.h.prefs().SetInt("level_number", kYard);
    GameManager& gm = p.r.start();
    VehicleController& v = bike(p.r);
    const float wakeTop = v.wakeTopSpeed;
    bool boosted = false, capped = false;
    ASSERT_TRUE(p.until([&] {
        boosted = boosted || v.topSpeed == wakeTop + 20.f;
        capped = capped || (v.topSpeed == 60.f && v.maxEngineTorque == 2500.f && v.controlTaken);
        return gm.IsLevelComplete;
    })) << p.log.str();
    EXPECT_TRUE(boosted);  // the speed zone
    EXPECT_TRUE(capped);   // the drift approach
    EXPECT_EQ(v.topSpeed, wakeTop);  // both restored on the way out
    // After the finish the drift-out takes over, stops the bike and, the run
    // being complete, switches the engine off.
    ASSERT_TRUE(p.r.h.runUntil([&] { return v.autoDrift; }, 6.f));
    EXPECT_FALSE(v.canControl);
    ASSERT_TRUE(p.r.h.runUntil([&] { return !v.autoDrift; }, 20.f));
    EXPECT_LE(v.speed(), 2.5f);
    EXPECT_FALSE(v.engineRunning);
}

// Rides off the side of the road with the pedals and waits for the offer.
bool rideOffTheEdge(Ride& r) {
    r.h.pointerDown("Canvas/GamePlayPanel/Throttle");
    r.h.seconds(2.f);
    r.h.pointerDown("Canvas/GamePlayPanel/Right");
    const bool offered = r.h.runUntil([&] { return r.shown("Canvas/RevivalPanel"); }, 30.f);
    r.h.pointerUp("Canvas/GamePlayPanel/Right");
    r.h.pointerUp("Canvas/GamePlayPanel/Throttle");
    return offered;
}

TEST(RideEndToEnd, AFallIntoTheCatchVolumeOffersARevivalForCash) {
    for (bool canPay : {true, false}) {
        Ride r;
        vehicle_kit::MobileInput::releaseAll();
        r.h.prefs().SetInt("TotalCash", canPay ? 500 : 499);
        r.h.prefs().SetInt("level_number", kYard);
        GameManager& gm = r.start();
        SCOPED_TRACE(canPay ? "can pay" : "cannot pay");
        ASSERT_TRUE(rideOffTheEdge(r));
        // Back at the respawn point (the course's first checkpoint), frozen.
        const engine::Vec3 at = gm.PlayerTransform->transform().position();
        EXPECT_NEAR(at.x, 0.f, 0.5f);
        EXPECT_NEAR(at.z, 0.f, 0.5f);
        if (canPay) {
            ASSERT_TRUE(r.h.click("Canvas/RevivalPanel/RevivalOnDiamond"));
            EXPECT_EQ(r.h.prefs().GetInt("TotalCash"), 0);
            ASSERT_TRUE(r.backToRiding());
            r.h.seconds(6.f);
            EXPECT_FALSE(gm.IsLevelFail);
            EXPECT_GT(bike(r).transform().position().y, -1.f);  // on the road again
        } else {
            EXPECT_FALSE(r.h.click("Canvas/RevivalPanel/RevivalOnDiamond"));
            ASSERT_TRUE(r.h.runUntil([&] { return gm.IsLevelFail; }, 5.5f));
            EXPECT_TRUE(r.shown("Canvas/CompletePanel"));
            EXPECT_EQ(r.h.prefs().GetInt("TotalCash"), 499);
        }
    }
}

TEST(RideEndToEnd, ACareerStartResumesAtTheSavedCheckpointAndARestartDoesNot) {
    Pilot p;
    auto& prefs = p.r.h.prefs();
    prefs.SetInt("level_number", kYard);
    GameManager& gm = p.r.start();
    ASSERT_TRUE(p.until([&] { return gm.SavePointCounter >= 1; })) << p.log.str();
    const float savedTime = gm.HiddenTimer;
    // Leave to the menu and start the course again from there (the career start).
    p.r.h.click("Canvas/GamePlayPanel/Pause");
    ASSERT_TRUE(p.r.h.click("Canvas/PausePanel/Home"));
    p.r.h.frames(2);
    ASSERT_EQ(p.r.h.activeScene(), "MainMenu");
    p.r.h.frames(1);
    ASSERT_NE(mainSceneHandler::instance.get(), nullptr);
    mainSceneHandler::instance->openCareerDlg(kYard + 1);
    ASSERT_TRUE(p.r.h.click("Canvas/CarSelectionPanel/Start"));
    ASSERT_TRUE(p.r.h.runUntil([&] { return p.r.h.activeScene() == "GamePlay"; }, 2.f));
    p.r.h.frames(1);
    GameManager& resumed = p.r.gm();
    EXPECT_NEAR(resumed.HiddenTimer, savedTime, 0.1f);
    EXPECT_EQ(resumed.SavePointCounter, 1);
    EXPECT_GT(resumed.PlayerTransform->transform().position().z, 60.f);
    EXPECT_TRUE(p.r.shown("Canvas/PositionIndicator"));
    EXPECT_EQ(prefs.GetInt("from_main_menu", -1), 0);
    // A restart from the pause menu starts at the course start.
    p.r.h.click("Canvas/GamePlayPanel/Pause");
    p.r.h.click("Canvas/PausePanel/Restart");
    p.r.h.frames(2);
    EXPECT_LT(p.r.gm().PlayerTransform->transform().position().z, 5.f);
    EXPECT_EQ(p.r.gm().SavePointCounter, 0);
}

TEST(RideEndToEnd, TheBarrelRunCarriesLiftsSwingsAndBlowsUpABarrelOnTheWay) {
    Pilot p;
    p.r.h.prefs().SetInt("level_number", kBarrelRun);
    GameManager& gm = p.r.start();
    engine::GameObject* lifter = p.r.h.find("LevelSpawn/BarrelRun/Lifter");
    engine::GameObject* swing = p.r.h.find("LevelSpawn/BarrelRun/SwingPivot");
    engine::GameObject* carrier = p.r.h.find("LevelSpawn/BarrelRun/Carrier");
    ASSERT_TRUE(lifter && swing && carrier);
    auto* barrel = p.r.h.component<BarrelsExplosion>("LevelSpawn/BarrelRun/BarrelHolder/Barrel");
    ASSERT_NE(barrel, nullptr);
    const float lift0 = lifter->transform().localPosition().y;
    const float swing0 = swing->transform().localEulerAngles().z;
    bool carried = false, exploded = false;
    ASSERT_TRUE(p.until([&] {
        carried = carried || gm.PlayerTransform->transform().parent() == &carrier->transform();
        exploded = exploded || (barrel = p.r.h.component<BarrelsExplosion>(
                                    "LevelSpawn/BarrelRun/BarrelHolder/Barrel")) == nullptr ||
                   barrel->isExplode;
        return gm.IsLevelComplete;
    })) << p.log.str();
    EXPECT_TRUE(carried);
    EXPECT_TRUE(exploded);
    EXPECT_EQ(p.r.h.find("LevelSpawn/BarrelRun/BarrelHolder"), nullptr);  // gone after the blast
    EXPECT_NE(lifter->transform().localPosition().y, lift0);
    EXPECT_NE(swing->transform().localEulerAngles().z, swing0);
    // Out of the carrier zone the bike is back at the scene's root.
    EXPECT_EQ(gm.PlayerTransform->transform().parent(), nullptr);
}

// Every course on every bike: tests/gameplay/AllCoursesTest.cpp.

TEST(RideEndToEnd, TheAutopilotPaysForARevivalAfterAFallAndStillFinishes) {
    Pilot p;
    p.r.h.prefs().SetInt("level_number", kYard);
    p.r.h.prefs().SetInt("TotalCash", 600);
    GameManager& gm = p.r.start();
    ASSERT_TRUE(p.until([&] { return gm.PlayerTransform->transform().position().z > 30.f; }));
    // A blast from the side throws the bike off the road.
    bike(p.r).rigidbody()->setVelocity({25.f, 6.f, 5.f});
    ASSERT_TRUE(p.until([&] { return p.r.shown("Canvas/CompletePanel"); }, 200.f)) << p.log.str();
    const int bonus = gm.TotalBonus;  // the run controller goes with the scene
    ASSERT_TRUE(p.until([&] { return p.pilot.done(); }, 30.f)) << p.log.str();
    EXPECT_TRUE(p.pilot.completed()) << p.log.str();
    const std::string log = p.log.str();
    for (const char* line : {"] falling", "] revival offer", "] revival for cash", "] reviving",
                             "] result: completed"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(p.r.h.prefs().GetInt("TotalCash"), 100 + bonus);
}

}  // namespace
