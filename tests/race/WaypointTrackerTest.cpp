// The waypoint and lap tracker on a small loop built here: a ring of
// waypoints 100 apart, each facing along the ring, and a bike placed by hand
// (its controller is switched off, so only the fields the tracker reads
// matter).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "engine/World.h"
#include "foundation/GameTypes.h"
#include "foundation/PrefKeys.h"
#include "prefs/PrefsStore.h"
#include "race/distance_between_player_position_and_waypoints.h"
#include "support/LogCapture.h"
#include "testing/Harness.h"
#include "ui/Text.h"
#include "vehicle/player_movement.h"

using engine::Vec3;
using engine::testing::Harness;
using Tracker = distance_between_player_position_and_waypoints;

namespace {

Harness::Options opts() {
    Harness::Options o;
    o.assetsDir = TEST_ASSETS_DIR;  // its build list has empty "Level_1".."Level_4" scenes
    o.registerTypes = registerGameTypes;
    return o;
}

constexpr float kSpacing = 100.f;

struct Loop {
    Harness h{opts()};
    int n = 0;
    float radius = 0;
    engine::GameObject* route = nullptr;
    engine::GameObject* bike = nullptr;
    engine::GameObject* wrongWay = nullptr;
    // left 45, right 45, left 90, right 90, left 180, right 180
    std::array<engine::GameObject*, 6> signs{};
    Tracker* tracker = nullptr;
    player_movement* pm = nullptr;
    ui::Text* lapText = nullptr;

    struct Setup {
        int waypoints = 24;
        std::string scene;  // empty: no scene loaded
        bool withRoute = true;
        bool withController = true;
    };
    explicit Loop(int waypoints, std::string scene = "") : Loop(Setup{waypoints, std::move(scene)}) {}
    explicit Loop(const Setup& s) : n(s.waypoints) {
        if (!s.scene.empty()) {
            EXPECT_TRUE(h.loadScene(s.scene));
        }
        engine::World& w = h.world();
        radius = static_cast<float>(n) * kSpacing / (2.f * static_cast<float>(M_PI));
        if (s.withRoute) {
            route = w.CreateGameObject("Route");
            for (int i = 0; i < n; ++i) {
                auto* wp = w.CreateGameObject("WP" + std::to_string(i), &route->transform());
                wp->transform().setPosition(point(i));
                wp->transform().setEulerAngles({0, yaw(i), 0});
            }
        }
        wrongWay = w.CreateGameObject("WrongWay");
        const char* names[] = {"Left45", "Right45", "Left90", "Right90", "Left180", "Right180"};
        for (size_t i = 0; i < signs.size(); ++i) signs[i] = w.CreateGameObject(names[i]);
        lapText = w.CreateGameObject("Lap")->AddComponent<ui::Text>();
        bike = w.CreateGameObject("Bike");
        if (s.withController) {
            pm = bike->AddComponent<player_movement>();
            pm->setEnabled(false);  // held still: the tracker only reads its fields
        }
        tracker = bike->AddComponent<Tracker>();
        tracker->waypoint_parent = route;
        tracker->wrong_way = wrongWay;
        tracker->left_turn_45 = signs[0];
        tracker->right_turn_45 = signs[1];
        tracker->left_turn_90 = signs[2];
        tracker->right_turn_90 = signs[3];
        tracker->left_turn_180 = signs[4];
        tracker->right_turn_180 = signs[5];
        tracker->current_lap_text = lapText;
        park();
    }

    // Waypoint 1 sits at yaw 0; the ring runs clockwise seen from above.
    float theta(int i) const { return static_cast<float>(i - 1) * 360.f / static_cast<float>(n) - 90.f; }
    float yaw(int i) const { return theta(i) + 90.f; }
    Vec3 point(int i) const {
        const float t = glm::radians(theta(i));
        return {radius * std::sin(t), 0.f, radius * std::cos(t)};
    }
    Vec3 forward(int i) const {
        const float y = glm::radians(yaw(i));
        return {std::sin(y), 0.f, std::cos(y)};
    }
    // The bike at waypoint i, moved `along` its forward and `up`, turned by `turn`.
    void place(int i, float along = 0, float up = 0, float turn = 0) {
        bike->transform().setPosition(point(i) + forward(i) * along + Vec3(0, up, 0));
        bike->transform().setEulerAngles({0, yaw(i) + turn, 0});
    }
    // In the middle of the ring facing against waypoint 1: far from every
    // waypoint, so a frame there changes nothing (a search at speed 0 finds nothing).
    void park() {
        bike->transform().setPosition({0, 0, 0});
        bike->transform().setEulerAngles({0, 180, 0});
    }
    void frame() { h.frames(1); }
    // Reaches each waypoint from `from` to `to` in turn.
    void ride(int from, int to) {
        for (int i = from; i <= to; ++i) {
            place(i % n);
            frame();
        }
    }
    bool warning() const { return wrongWay->activeSelf(); }
};

TEST(WaypointTracker, AWaypointCountsAsReachedOnlyInsideTheThresholdHeadingTheRouteWay) {
    const struct {
        float turn, up;
        bool reached;
    } cases[] = {{0, 0, true},     {88, 0, true},     {-88, 0, true}, {89, 0, false},
                 {180, 0, false},  {0, 34.9f, true},  {0, 35, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "turn " << c.turn << ", " << c.up << " away");
        Loop loop(24);
        loop.frame();
        loop.place(1, 0, c.up, c.turn);
        loop.frame();
        EXPECT_EQ(loop.tracker->get_waypoint(), c.reached ? 2 : 1);
        EXPECT_EQ(loop.tracker->direction(), c.reached);
        EXPECT_EQ(loop.warning(), !c.reached);
    }
}

TEST(WaypointTracker, AwayFromTheWaypointTheHeadingDecidesBetweenWaitingSteppingBackAndSearching) {
    // 50 away is outside the threshold (35) but inside twice it; 70 is twice it.
    const struct {
        float turn, up;
        int current;
        bool searchPending;
    } cases[] = {{0, 50, 1, true},  {90, 50, 1, true},  {91, 50, 0, false},
                 {180, 50, 0, false}, {180, 69.9f, 0, false}, {180, 70, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "turn " << c.turn << ", " << c.up << " away");
        Loop loop(24);
        loop.frame();
        loop.place(1, 0, c.up, c.turn);
        loop.frame();
        EXPECT_EQ(loop.tracker->get_waypoint(), c.current);
        EXPECT_EQ(loop.tracker->invoked_one_time, c.searchPending);
        EXPECT_EQ(loop.tracker->IsInvoking("invoked_func_to_calculate_distance"), c.searchPending);
    }
}

TEST(WaypointTracker, TheWideThresholdHoldsFromWaypoint69To92) {
    const struct {
        int current, threshold;
    } cases[] = {{68, 35}, {69, 150}, {80, 150}, {92, 150}, {93, 35}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        Loop loop(100);
        loop.frame();
        loop.tracker->current = c.current;
        loop.place(c.current, 0, 100);  // 100 away: reached only inside the wide threshold
        loop.frame();
        EXPECT_EQ(loop.tracker->threshold, c.threshold);
        EXPECT_EQ(loop.tracker->get_waypoint(), c.threshold == 150 ? c.current + 1 : c.current);
    }
}

TEST(WaypointTracker, TheRouteWrapsRoundAtBothEnds) {
    Loop loop(12);
    loop.frame();
    loop.tracker->current = 11;
    loop.place(11);
    loop.frame();
    EXPECT_EQ(loop.tracker->get_waypoint(), 0);
    EXPECT_TRUE(loop.tracker->direction());
    EXPECT_EQ(loop.tracker->get_position(), loop.route->transform().GetChild(0)->position());
    // Facing against the route 50 short of waypoint 0: a step back to the last one.
    loop.place(0, 0, 50, 180);
    loop.frame();
    EXPECT_EQ(loop.tracker->get_waypoint(), 11);
    EXPECT_FALSE(loop.tracker->direction());
    EXPECT_EQ(loop.tracker->get_rotation(), loop.route->transform().GetChild(11)->localEulerAngles());
}

TEST(WaypointTracker, TheWarningShowsUntilTheFirstReachAndAgainAfterTurningRound) {
    Loop loop(24);
    loop.frame();
    EXPECT_TRUE(loop.warning());  // from the first frame
    loop.ride(1, 3);
    EXPECT_FALSE(loop.warning());
    EXPECT_EQ(loop.tracker->get_waypoint(), 4);
    // Turned round halfway to waypoint 4: stepping back, the warning is up.
    loop.place(3, 50, 0, 180);
    loop.frame();
    EXPECT_EQ(loop.tracker->get_waypoint(), 3);
    EXPECT_FALSE(loop.tracker->direction());
    EXPECT_TRUE(loop.warning());
    // Back on the route the warning goes with the next reach.
    loop.ride(3, 3);
    EXPECT_FALSE(loop.warning());
    // A dead rider who ends up facing the wrong way keeps the warning as it was ...
    loop.pm->current_state = player_movement::state::death;
    loop.place(3, 50, 0, 180);
    loop.frame();
    EXPECT_FALSE(loop.tracker->direction());
    EXPECT_FALSE(loop.warning());
    // ... until the rider is back.
    loop.pm->current_state = player_movement::state::alive;
    loop.frame();
    EXPECT_TRUE(loop.warning());
}

TEST(WaypointTracker, AStrayBikeFindsTheNearestWaypoint15SecondsLaterWhenFasterThan5) {
    const struct {
        float speed;
        int after;
    } cases[] = {{20.f, 6}, {5.1f, 6}, {5.f, 4}, {0.f, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        Loop loop(24);
        loop.ride(1, 3);
        loop.pm->current_speed = c.speed;
        // Jumped ahead, heading the route's way, 40 short of waypoint 6.
        loop.place(6, -40);
        loop.frame();
        EXPECT_FALSE(loop.warning());
        loop.h.seconds(1.4f);
        EXPECT_EQ(loop.tracker->get_waypoint(), 4);
        loop.h.seconds(0.2f);
        EXPECT_EQ(loop.tracker->get_waypoint(), c.after);
        // The search leaves its flag set: nothing more is looked up until a reach.
        loop.pm->current_speed = 20.f;
        loop.place(9, -40);
        loop.h.seconds(3.f);
        EXPECT_EQ(loop.tracker->get_waypoint(), c.after);
    }
}

TEST(WaypointTracker, AReachCancelsThePendingSearch) {
    Loop loop(24);
    loop.ride(1, 3);
    loop.pm->current_speed = 20.f;
    loop.place(6, -40);
    loop.frame();  // a search is due 1.5 s from here
    loop.h.seconds(1.f);
    loop.ride(4, 4);  // back on the route in time
    EXPECT_FALSE(loop.tracker->IsInvoking("invoked_func_to_calculate_distance"));
    // Hanging back above waypoint 4 while heading for 5: a fresh wait starts.
    loop.place(4, 0, 50);
    loop.h.seconds(1.f);  // past the cancelled search's time
    EXPECT_EQ(loop.tracker->get_waypoint(), 5);
    loop.h.seconds(0.6f);  // past the fresh one's
    EXPECT_EQ(loop.tracker->get_waypoint(), 4);
}

TEST(WaypointTracker, FacingAgainstTheRouteFarFromTheWaypointSearchesAtOnce) {
    Loop loop(24);
    loop.ride(1, 3);
    loop.pm->current_speed = 20.f;
    // Across the ring, turned against waypoint 4's way.
    loop.bike->transform().setPosition(loop.point(15) + Vec3(0, 40, 0));
    loop.bike->transform().setEulerAngles({0, loop.yaw(4) + 180.f, 0});
    loop.frame();
    EXPECT_EQ(loop.tracker->get_waypoint(), 15);
}

TEST(WaypointTracker, PointsCoveredCountOnlyInTheLevelScenesPastTheirStartStretch) {
    const int n = 24;
    const struct {
        const char* scene;
        int lapStarts, reach, points;
    } cases[] = {
        {"Level_1", 1, 7, 0},  {"Level_1", 1, 8, 8},   {"Level_2", 1, 8, 8},
        {"Level_3", 1, 10, 0}, {"Level_3", 1, 11, 11}, {"Level_4", 1, 8, 0},
        {"Level_4", 1, 9, 9},  {"Level_1", 2, 8, 8 + n}, {"Level_1", 0, 8, 8 - n},  // before the start
        {"Plain", 1, 20, 0},   {"", 1, 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scene << " lap starts " << c.lapStarts << " reach " << c.reach);
        Loop loop(n, c.scene);
        loop.frame();
        for (int i = 0; i < c.lapStarts; ++i) loop.tracker->race_start();
        loop.tracker->current = c.reach;
        loop.ride(c.reach, c.reach);
        EXPECT_EQ(loop.tracker->get_points_covered(), c.points);
    }
}

TEST(WaypointTracker, ALapCountsAsCompletedPastNinetyPercentAndEachStepBackTakesOneOff) {
    for (const char* scene : {"Level_1", "Plain"}) {
        SCOPED_TRACE(scene);
        const bool counts = std::string(scene) == "Level_1";
        Loop loop(24, scene);
        loop.frame();
        EXPECT_EQ(loop.tracker->points_to_cover, 21);  // 90 % of 24, truncated
        loop.tracker->race_start();
        loop.ride(1, 21);
        EXPECT_FALSE(loop.tracker->is_lap_completed());  // 21 is not above 21
        loop.ride(22, 22);
        EXPECT_EQ(loop.tracker->is_lap_completed(), counts);
        loop.place(22, 50, 0, 180);
        loop.frame();
        EXPECT_EQ(loop.tracker->get_points_covered(), counts ? 21 : 0);
        EXPECT_FALSE(loop.tracker->is_lap_completed());
    }
}

TEST(WaypointTracker, LapsToRideAreTheStoredLapsOfTheModeWithTwoByDefault) {
    const struct {
        const char* mode;  // null: no mode stored
        const char* key;   // null: no laps stored
        int laps, expected;
    } cases[] = {{nullptr, nullptr, 0, 2},
                 {"Quick Race", "LapsQuick Race", 5, 5},
                 {"Quick Race", "LapsTime Attack", 4, 2},
                 {nullptr, "Laps", 3, 3},
                 {"KnockOut", "LapsKnockOut", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "no laps");
        Loop loop(24);
        if (c.mode) loop.h.prefs().SetString(keys::ModeSel, c.mode);
        if (c.key) loop.h.prefs().SetInt(c.key, c.laps);
        loop.frame();
        EXPECT_EQ(loop.tracker->total_laps, c.expected);
    }
}

TEST(WaypointTracker, TheLapOperationsCountLapsAndShowTheLapNumber) {
    Loop loop(24);
    loop.frame();
    auto call = [&](const char* op) {
        const engine::OpInfo* info = loop.tracker->typeInfo()->findOp(op);
        ASSERT_NE(info, nullptr) << op;
        info->call(*loop.tracker, {});
    };
    EXPECT_EQ(loop.tracker->return_current_lap(), 0);
    call("race_start");
    EXPECT_EQ(loop.tracker->return_current_lap(), 1);
    call("lap_completed");
    EXPECT_EQ(loop.tracker->return_current_lap(), 2);
    EXPECT_EQ(loop.lapText->text, "2");
    EXPECT_FALSE(loop.tracker->either_covered_all_laps());
    call("moving_wrong_way");
    call("moving_wrong_way");
    EXPECT_EQ(loop.tracker->return_current_lap(), 0);
    EXPECT_EQ(loop.lapText->text, "2");  // only lap_completed writes the label
    call("lap_completed");
    EXPECT_EQ(loop.lapText->text, "1");
    EXPECT_EQ(loop.tracker->laps_completed, 2);
    EXPECT_TRUE(loop.tracker->either_covered_all_laps());
}

TEST(WaypointTracker, ALoopTooShortOrNotWiredStaysIdleWithOneLogLine) {
    const struct {
        const char* what;
        Loop::Setup setup;
        const char* why;
    } cases[] = {// waypoints, scene, route, controller
                 {"no waypoints", {0, "", true, true}, "fewer than two"},
                 {"one waypoint", {1, "", true, true}, "fewer than two"},
                 {"no route", {24, "", false, true}, "no waypoint parent"},
                 {"no controller", {24, "", true, false}, "no player_movement"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::LogCapture log;
        Loop loop(c.setup);
        loop.wrongWay->SetActive(false);
        if (loop.n > 0 && loop.route) loop.place(0);
        loop.h.seconds(2.f);
        EXPECT_TRUE(loop.tracker->idle());
        EXPECT_EQ(loop.tracker->get_waypoint(), 1);
        EXPECT_FALSE(loop.warning());
        if (loop.n < 2) {
            EXPECT_EQ(loop.tracker->get_position(), Vec3(0.f));
        }
        EXPECT_EQ(log.count(spdlog::level::warn, {"stays idle", c.why}), 1);
    }
    // Two waypoints are a loop.
    Loop two(2);
    two.frame();
    two.ride(1, 1);
    EXPECT_FALSE(two.tracker->idle());
    EXPECT_EQ(two.tracker->get_waypoint(), 0);
}

TEST(WaypointTracker, TurnSignsFollowTheirStretchesAndAllGoWhenRidingTheWrongWay) {
    // Stretches of the route below 46 (the sign table), in the order of `signs`.
    auto expected = [](int c) {
        auto in = [c](int a, int b) { return c >= a && c <= b; };
        return std::array<bool, 6>{in(33, 34),              // left 45
                                   in(12, 21),              // right 45
                                   in(28, 30),              // left 90
                                   in(41, 44),              // right 90
                                   false, false};           // 180s start at 101 and 113
    };
    {
    Loop loop(46);
    loop.tracker->show_turn_indigator = true;
    loop.frame();
    for (auto* s : loop.signs) EXPECT_FALSE(s->activeSelf());  // no reach yet: all hidden
    for (int i = 1; i <= 45; ++i) {
        loop.ride(i, i);
        const int c = loop.tracker->get_waypoint();
        const auto want = expected(c);
        for (size_t k = 0; k < want.size(); ++k)
            EXPECT_EQ(loop.signs[k]->activeSelf(), want[k]) << "sign " << k << " at waypoint " << c;
    }
    EXPECT_EQ(loop.tracker->get_waypoint(), 0);
    // Ride into a 90-degree stretch, then turn round.
    loop.tracker->current = 41;
    loop.ride(41, 41);
    EXPECT_TRUE(loop.signs[3]->activeSelf());
    EXPECT_TRUE(loop.tracker->in_90dgree_turn_right);
    loop.place(41, 50, 0, 180);
    loop.frame();
    for (auto* s : loop.signs) EXPECT_FALSE(s->activeSelf());
    EXPECT_FALSE(loop.tracker->in_90dgree_turn_right);
    }
    // Without show_turn_indigator the signs are left alone.
    Loop quiet(46);
    quiet.frame();
    quiet.tracker->current = 12;
    quiet.ride(12, 12);
    for (auto* s : quiet.signs) EXPECT_TRUE(s->activeSelf());
}

}  // namespace
