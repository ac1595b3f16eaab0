// The waypoint-loop scenes "Level_1".."Level_4" as a player meets them: the
// real scenes in the harness, ridden by the arcade autopilot or held on their
// controls by the test.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "gameplay/ArcadePilot.h"
#include "race/LapLine.h"
#include "race/RaceClock.h"
#include "race/distance_between_player_position_and_waypoints.h"
#include "support/GameOptions.h"
#include "testing/Harness.h"
#include "ui/Button.h"
#include "render/MeshRenderer.h"
#include "ui/UiLayout.h"
#include "vehicle/player_movement.h"

namespace {

using engine::Vec3;
using State = player_movement::state;
using Tracker = distance_between_player_position_and_waypoints;

struct Level {
    engine::testing::Harness h{testsupport::gameOptions()};
    std::ostringstream log;

    explicit Level(const std::string& scene) {
        std::string err;
        EXPECT_TRUE(h.loadScene(scene, &err)) << err;
        h.frames(1);
    }
    player_movement& bike() { return *h.component<player_movement>("Player"); }
    Tracker& tracker() { return *h.component<Tracker>("Player"); }
    engine::GameObject& player() { return *h.find("Player"); }
    ui::Button& button(const std::string& name) { return *h.component<ui::Button>("Canvas/HUD/" + name); }
    // Rides with the autopilot until `until` holds or it is done; true if it held.
    bool ride(ArcadePilot& pilot, const std::function<bool()>& until, float seconds) {
        return h.runUntil(
            [&] {
                if (until()) return true;
                if (pilot.done()) return true;
                pilot.beforeFrame();
                return false;
            },
            seconds) &&
               until();
    }
    // Puts the bike on waypoint `k` facing `turn` degrees right of the route.
    void placeAt(int k, float turn = 0.f, float up = 0.f) {
        engine::Transform* wp = h.find("Waypoints")->transform().GetChild(k);
        Vec3 e = wp->eulerAngles();
        e.y -= turn;
        player().transform().setPosition(wp->position() + Vec3(0, up - 0.9f, 0));
        player().transform().setEulerAngles({0, e.y, 0});
    }
    Vec3 routeRight(int k) { return -h.find("Waypoints")->transform().GetChild(k)->right(); }
};

class LevelScene : public ::testing::TestWithParam<const char*> {};

TEST_P(LevelScene, TheAutopilotRidesItsLapsHeadlessFromTheStartSequenceToTheFinish) {
    Level lv(GetParam());
    ArcadePilot pilot(lv.h.world(), lv.log);
    // The start sequence: three start cameras, then the rider's own.
    EXPECT_TRUE(lv.h.active("Cam1"));
    EXPECT_FALSE(lv.h.active("PlayerCamera"));
    ASSERT_TRUE(lv.ride(pilot, [&] { return pilot.done(); }, 400.f)) << lv.log.str();
    EXPECT_TRUE(pilot.completed()) << lv.log.str();
    EXPECT_EQ(pilot.lapsRidden(), 2) << lv.log.str();
    EXPECT_EQ(pilot.wrongWayEvents(), 0) << lv.log.str();
    EXPECT_EQ(lv.tracker().laps_completed, 2);
    // The race is over (the bike coasting on may scrape a rail since).
    EXPECT_TRUE(lv.h.component<LapLine>("LapLine")->finished());
    EXPECT_NE(lv.bike().current_state, State::alive);
    EXPECT_TRUE(lv.h.active("Canvas/Finish"));
    EXPECT_EQ(lv.h.text("Canvas/HUD/Lap/Number"), "2");
    EXPECT_EQ(lv.h.text("Canvas/HUD/Lap/Total"), "/2");
    // The clock counted the race: its text is the finish time, minutes and seconds.
    const std::string time = lv.h.text("Canvas/HUD/Clock/Time");
    EXPECT_EQ(lv.h.text("Canvas/Finish/Time"), time);
    ASSERT_EQ(time.size(), 7u) << time;
    const int shown = std::stoi(time.substr(0, 2)) * 60 + std::stoi(time.substr(5, 2));
    const double raced = pilot.lapTimes()[0] + pilot.lapTimes()[1];
    EXPECT_NEAR(shown, raced, 2.5) << lv.log.str();
    for (const char* line : {"] riding", "] race started", "] lap 1: ", "] lap 2: ", "] race complete: "})
        EXPECT_NE(lv.log.str().find(line), std::string::npos) << line << "\n" << lv.log.str();
}

TEST_P(LevelScene, TheHudFitsWideAndFourByThreeWindows) {
    Level lv(GetParam());
    for (auto [w, h] : {std::pair{1280.f, 720.f}, std::pair{1024.f, 768.f}, std::pair{800.f, 600.f}}) {
        SCOPED_TRACE(std::to_string(int(w)) + "x" + std::to_string(int(h)));
        const ui::UiLayout layout = ui::layoutUi(lv.h.world(), w, h);
        std::vector<ui::RectTransform::Rect> panels;
        for (const char* p : {"Lap", "Clock", "Speedo", "Brake", "Skid", "Gas", "Signs/Right90", "WrongWay",
                              "TurnGuider"}) {
            engine::GameObject* go = lv.h.find(std::string("Canvas/HUD/") + p);
            ASSERT_NE(go, nullptr) << p;
            const bool was = go->activeSelf();
            go->SetActive(true);
            const ui::UiLayout shown = ui::layoutUi(lv.h.world(), w, h);
            const ui::UiElement* e = shown.find(go);
            ASSERT_NE(e, nullptr) << p;
            EXPECT_GE(e->rect.x, 0.f) << p;
            EXPECT_GE(e->rect.y, 0.f) << p;
            EXPECT_LE(e->rect.x + e->rect.w, w + 0.5f) << p;
            EXPECT_LE(e->rect.y + e->rect.h, h + 0.5f) << p;
            go->SetActive(was);
            panels.push_back(e->rect);
        }
        // The corner panels and the pedals keep apart.
        for (size_t i = 0; i < 6; ++i)
            for (size_t j = i + 1; j < 6; ++j) {
                const auto& a = panels[i];
                const auto& b = panels[j];
                const bool overlap = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
                EXPECT_FALSE(overlap) << i << " and " << j;
            }
        (void)layout;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelScene, ::testing::Values("Level_1", "Level_2", "Level_3", "Level_4"));

TEST(LevelScenes, TheGasPedalTakesTheBikeTowardsTopSpeedOnTheRoadAndTheBrakeStopsIt) {
    Level lv("Level_1");
    lv.h.seconds(5.f);  // the start sequence
    player_movement& pm = lv.bike();
    lv.button("Gas").press();
    EXPECT_TRUE(lv.h.active("Canvas/HUD/Speedo/ThrottleLamp"));
    // Full acceleration up to 40 % of the top speed: a straight line in time.
    lv.h.seconds(2.f);
    EXPECT_NEAR(pm.current_speed, 2.f * pm.max_acceleration, 1.f);
    EXPECT_FALSE(pm.at_grass);
    EXPECT_FALSE(pm.at_stones);
    // Then ever more slowly towards the top: round the loop, steered by the pilot's hand
    // (the gas held throughout), one speed a second while on the road.
    ArcadePilot steer(lv.h.world(), lv.log);
    std::vector<float> speeds{pm.current_speed};
    double next = lv.h.world().time().time + 1.0;
    lv.h.runUntil([&] {
        steer.beforeFrame();
        if (!lv.button("Gas").pressed()) lv.button("Gas").press();
        if (lv.button("Brake").pressed()) lv.button("Brake").release();
        if (pm.at_grass || pm.at_stones) return true;
        if (lv.h.world().time().time >= next) {
            speeds.push_back(pm.current_speed);
            next += 1.0;
        }
        return pm.current_speed > 0.78f * pm.max_speed;
    }, 30.f);
    ASSERT_GE(speeds.size(), 3u);
    EXPECT_GT(pm.current_speed, 0.78f * pm.max_speed);
    EXPECT_LE(pm.current_speed, pm.max_speed);
    // Near the top a second adds less than half of what it added at the start.
    const float late = speeds.back() - speeds[speeds.size() - 2];
    EXPECT_GT(late, 0.f);
    EXPECT_LT(late, pm.max_acceleration / 2.f);
    lv.button("Gas").release();
    lv.button("Brake").press();
    EXPECT_TRUE(lv.h.active("Canvas/HUD/Speedo/BrakeLamp"));
    const float from = pm.current_speed;
    lv.h.seconds(1.f);
    EXPECT_NEAR(pm.current_speed, from - 0.5f * pm.break_power, 2.f);
    EXPECT_TRUE(lv.h.runUntil([&] { return pm.current_speed <= 0.f; }, 5.f));
    lv.button("Brake").release();
}

TEST(LevelScenes, GrassAndStonesBesideTheRoadCapTheSpeed) {
    Level lv("Level_3");
    lv.h.seconds(5.f);
    player_movement& pm = lv.bike();
    // Out on the grass, far from the road: the throttle rises only to the grass cap.
    const Vec3 centre = lv.h.find("Ground")->transform().position();
    lv.player().transform().setPosition({centre.x - 700.f, 0.05f, centre.z});
    lv.player().transform().setEulerAngles({0, -90.f, 0});  // heading away from the loop
    lv.button("Gas").press();
    float top = 0.f;
    lv.h.runUntil([&] {
        top = std::max(top, pm.current_speed);
        return false;
    }, 8.f);
    EXPECT_TRUE(pm.at_grass);
    EXPECT_GT(top, pm.max_speed_at_grass - 3.f);
    EXPECT_LE(top, pm.max_speed_at_grass + 1.f);
    // Onto a stone patch fast: the stones brake it down towards their cap.
    engine::GameObject* stones = lv.h.find("Track/Stones_0");
    ASSERT_NE(stones, nullptr);
    EXPECT_EQ(stones->tag, "stones");
    // A point of the patch: the middle of its first box's top.
    auto* mesh = stones->GetComponent<render::MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    // The corners of the first box's top face are the mesh's 17th and 19th points.
    const auto& pts = mesh->mesh.mesh->positions;
    const Vec3 p0 = pts[16], p1 = pts[18], along = pts[16] - pts[19];
    lv.player().transform().setPosition((p0 + p1) * 0.5f + Vec3(0, 0.3f, 0));
    lv.player().transform().setEulerAngles({0, glm::degrees(std::atan2(along.x, along.z)), 0});
    pm.current_speed = pm.max_speed_at_stones + 15.f;
    lv.h.frames(3);
    EXPECT_TRUE(pm.at_stones);
    EXPECT_FALSE(pm.at_grass);
    const float before = pm.current_speed;
    lv.h.seconds(0.5f);
    EXPECT_TRUE(pm.at_stones);
    EXPECT_NEAR(pm.current_speed, before - 0.5f * 0.2f * pm.break_power, 1.5f);
    lv.button("Gas").release();
}

TEST(LevelScenes, TheRailsScrapeTheBikeAndLetItGoAgain) {
    Level lv("Level_4");
    lv.h.seconds(5.f);
    player_movement& pm = lv.bike();
    // On a straight, turned towards the right-hand rail.
    lv.placeAt(10, 60.f);
    lv.h.frames(2);
    lv.button("Gas").press();
    ASSERT_TRUE(lv.h.runUntil([&] { return pm.current_state == State::colliding_with_safety_rails; }, 4.f));
    // The rail holds the bike on the road.
    lv.h.seconds(1.f);
    const Vec3 at = lv.player().transform().position();
    const Vec3 wp = lv.h.find("Waypoints")->transform().GetChild(10)->position();
    const float side = glm::dot(at - wp, lv.routeRight(10));
    EXPECT_LT(side, 6.5f);
    // Steered away from it: free again.
    lv.player().transform().setEulerAngles({0, lv.h.find("Waypoints")->transform().GetChild(10)->eulerAngles().y + 50.f, 0});
    EXPECT_TRUE(lv.h.runUntil([&] { return pm.current_state == State::alive; }, 3.f));
    lv.button("Gas").release();
}

TEST(LevelScenes, AFastKnockOnABoulderKillsTheRiderWhoComesBackOnTheRoad) {
    Level lv("Level_3");
    lv.h.seconds(5.f);
    player_movement& pm = lv.bike();
    engine::GameObject* boulder = lv.h.find("Track/Boulder_0");
    ASSERT_NE(boulder, nullptr);
    // 25 m before it, heading for it, at speed.
    const Vec3 b = boulder->transform().position();
    Vec3 from = b + Vec3(25.f, 0, 0);
    from.y = 0.1f;
    lv.player().transform().setPosition(from);
    lv.player().transform().setEulerAngles({0, -90.f, 0});  // facing -x
    lv.h.frames(1);
    lv.button("Gas").press();
    pm.set_speed_as_being_hit_by_opponent(80);
    ASSERT_TRUE(lv.h.runUntil([&] { return pm.current_state == State::death; }, 2.f));
    lv.button("Gas").release();
    EXPECT_TRUE(lv.h.runUntil([&] { return pm.current_state == State::alive; }, 5.f));
    lv.h.seconds(0.5f);
    EXPECT_FALSE(pm.at_grass);  // back on the road
    EXPECT_LT(pm.current_speed, 1.f);
}

TEST(LevelScenes, TheTurnSignsShowOnTheirStretchesOnly) {
    Level lv("Level_4");
    ArcadePilot pilot(lv.h.world(), lv.log);
    Tracker& t = lv.tracker();
    struct Sign {
        const char* path;
        std::vector<std::pair<int, int>> stretches;
        bool seen = false;
    };
    std::vector<Sign> signs = {
        {"Canvas/HUD/Signs/Right45", {{12, 21}, {68, 71}}},
        {"Canvas/HUD/Signs/Left45", {{33, 34}, {54, 55}, {62, 63}, {161, 162}}},
        {"Canvas/HUD/Signs/Right90", {{41, 44}, {47, 51}, {82, 88}, {158, 159}}},
        {"Canvas/HUD/Signs/Left90", {{28, 30}, {75, 76}, {135, 137}, {141, 143}, {168, 177}}},
        {"Canvas/HUD/Signs/Right180", {{101, 107}, {147, 153}, {189, 200}}},
        {"Canvas/HUD/Signs/Left180", {{113, 116}}},
    };
    int checked = 0;
    int before = t.get_waypoint();
    lv.ride(pilot, [&] {
        if (t.laps_completed >= 1) return true;
        // The nearest-waypoint search may move the waypoint after the signs
        // were set in a frame: where the waypoint moved, either may hold.
        const int now = t.get_waypoint();
        const int was = before;
        before = now;
        if (!t.direction()) return false;
        for (Sign& s : signs) {
            auto in = [&](int k) {
                for (auto [lo, hi] : s.stretches)
                    if (k >= lo && k <= hi) return true;
                return false;
            };
            const bool shown = lv.h.active(s.path);
            s.seen = s.seen || shown;
            if (in(now) != in(was)) continue;
            EXPECT_EQ(shown, in(now)) << s.path << " at waypoint " << now;
            if (shown != in(now)) return true;
        }
        ++checked;
        return false;
    }, 200.f);
    EXPECT_GT(checked, 1000);
    for (const Sign& s : signs) EXPECT_TRUE(s.seen) << s.path;
}

TEST(LevelScenes, RidingBackwardsMidLapShowsTheWarningAndTheLapStillCounts) {
    Level lv("Level_1");
    ArcadePilot::Options o;
    o.turnBackAt = 60;
    o.wrongWaySeconds = 3.f;
    ArcadePilot pilot(lv.h.world(), lv.log, o);
    bool warned = false;
    lv.ride(pilot, [&] {
        warned = warned || lv.h.active("Canvas/HUD/WrongWay");
        return false;
    }, 300.f);
    const std::string out = lv.log.str();
    EXPECT_TRUE(warned);
    EXPECT_GE(pilot.wrongWayEvents(), 1) << out;
    EXPECT_NE(out.find("] turning round at waypoint 60"), std::string::npos) << out;
    EXPECT_NE(out.find("] wrong way at waypoint"), std::string::npos) << out;
    EXPECT_NE(out.find("] right way again at waypoint"), std::string::npos) << out;
    EXPECT_TRUE(pilot.completed()) << out;
    EXPECT_EQ(lv.tracker().laps_completed, 2);
    EXPECT_FALSE(lv.h.active("Canvas/HUD/WrongWay"));
}

TEST(LevelScenes, CrossingTheLineAgainBeforeTheLapIsCoveredCountsNothing) {
    Level lv("Level_2");
    ArcadePilot::Options o;
    o.turnBackAt = 12;  // soon after the line: back over it and forwards again
    o.wrongWaySeconds = 2.5f;
    ArcadePilot pilot(lv.h.world(), lv.log, o);
    auto* line = lv.h.component<LapLine>("LapLine");
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(lv.ride(pilot, [&] { return lv.log.str().find("back on the route") != std::string::npos; }, 60.f))
        << lv.log.str();
    lv.ride(pilot, [&] { return lv.tracker().get_waypoint() > 30; }, 30.f);
    EXPECT_TRUE(line->started());
    EXPECT_EQ(lv.tracker().laps_completed, 0);
    EXPECT_EQ(lv.tracker().return_current_lap(), 1);
    lv.ride(pilot, [&] { return pilot.done(); }, 300.f);
    EXPECT_EQ(lv.tracker().laps_completed, 2) << lv.log.str();
}

TEST(LevelScenes, TheNameTagAboveTheRiderFacesTheCamera) {
    Level lv("Level_1");
    ArcadePilot pilot(lv.h.world(), lv.log);
    lv.ride(pilot, [&] { return lv.h.world().time().time > 12.0; }, 20.f);
    ASSERT_TRUE(lv.h.active("Player/Canvas"));
    engine::GameObject* tag = lv.h.find("Player/Canvas/NameTag");
    engine::GameObject* cam = lv.h.find("PlayerCamera");
    ASSERT_TRUE(cam->activeInHierarchy());
    const Vec3 to = glm::normalize(cam->transform().position() - tag->transform().position());
    EXPECT_GT(glm::dot(tag->transform().forward(), to), 0.99f);
    EXPECT_EQ(lv.h.text("Player/Canvas/NameTag/Name"), "Player");
    EXPECT_EQ(lv.h.text("Player/Canvas/NameTag/Pos"), "1");
}

TEST(LevelScenes, TheStartSequenceShowsTheThreeStartCamerasThenTheRidersOwn) {
    Level lv("Level_2");
    auto only = [&](const char* on) {
        for (const char* c : {"Cam0", "Cam1", "Cam2", "Cam3", "PlayerCamera"})
            if (lv.h.active(c) != (std::string(c) == on)) return false;
        return true;
    };
    lv.h.seconds(0.5f);
    EXPECT_TRUE(only("Cam1"));
    lv.h.seconds(1.5f);
    EXPECT_TRUE(only("Cam2"));
    lv.h.seconds(1.6f);
    EXPECT_TRUE(only("Cam3"));
    lv.h.seconds(1.6f);
    EXPECT_TRUE(only("PlayerCamera"));
}

}  // namespace
