// The track scenes' glue on small hand-made worlds: contact volumes that call
// bindings (alone and as a group), the start timeline and the obstacles.
#include <gtest/gtest.h>

#include "engine/Binding.h"
#include "engine/GameObject.h"
#include "physics/CharacterController.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "race/RaceObstacle.h"
#include "race/RaceTimeline.h"
#include "race/RaceTrigger.h"
#include "support/GameOptions.h"
#include "testing/Harness.h"
#include "vehicle/player_movement.h"

namespace {

using engine::Vec3;
using State = player_movement::state;

// Builds a binding by hand from "type.op", split at the first dot: "GameObject.SetActive" gives
// type "GameObject" and op "SetActive". The dot must be there; without one, type and op would both
// be the whole string.
engine::Binding call(engine::GameObject* target, const std::string& typeOp, engine::Arg arg = {}) {
    engine::Binding b;
    b.hasTarget = true;
    b.target = target;
    const size_t dot = typeOp.find('.');
    b.type = typeOp.substr(0, dot);
    b.op = typeOp.substr(dot + 1);
    b.arg = arg;
    return b;
}

// A minimal world for one rider. The ground's top face lies at y = 0 (centre -0.5, height 1), and
// the rider starts at z = -20, outside the strips that the tests lay later. The constructor runs
// one frame, so strips are added to a world that is already running.
struct Glue {
    engine::testing::Harness h{testsupport::gameOptions()};
    engine::GameObject* rider = nullptr;
    player_movement* pm = nullptr;

    Glue() {
        auto* ground = h.world().CreateGameObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->AddComponent<physics::BoxCollider>()->size = {200, 1, 200};
        rider = h.world().CreateGameObject("Player");
        rider->tag = "Player";
        rider->transform().setPosition({0, 1.f, -20.f});
        auto* cc = rider->AddComponent<physics::CharacterController>();
        cc->radius = 0.5f;
        cc->height = 1.8f;
        auto* rb = rider->AddComponent<physics::Rigidbody>();
        rb->useGravity = false;
        pm = rider->AddComponent<player_movement>();
        pm->break_power = 50.f;
        h.frames(1);
    }
    // A rail's contact strip along z from z0 to z1, at x.
    RaceTrigger* strip(const std::string& name, float x, float z0, float z1, const std::string& group) {
        // The box is centred between its ends: z0 = -10 and z1 = 2 give centre -4 and length 12.
        // z0 must be the smaller, or the size comes out negative. In height it spans -0.5 to 2.5,
        // around the rider's y of 1.
        auto* go = h.world().CreateGameObject(name);
        go->transform().setPosition({x, 1.f, (z0 + z1) * 0.5f});
        auto* box = go->AddComponent<physics::BoxCollider>();
        box->isTrigger = true;
        box->size = {2.f, 3.f, z1 - z0};
        auto* t = go->AddComponent<RaceTrigger>();
        t->group = group;
        // Both bindings target the rider, so strips write to the same current_state and the last
        // call made decides what a test reads.
        t->onEnter = {call(rider, "player_movement.colliding_with_safety_guard")};
        t->onLeave = {call(rider, "player_movement.no_more_colliding_with_safety_guard")};
        return t;
    }
    // Jumps the rider along x = 0 and runs two frames before the test looks at the state. Nothing
    // between the old and the new z is ridden through.
    void at(float z) {
        rider->transform().setPosition({0, 1.f, z});
        h.frames(2);
    }
};

// Along a row of overlapping strips: the state follows the row, not the strip.
TEST(RaceTrigger, AGroupOfStripsScrapesFromTheFirstEntryToTheLastExit) {
    // A covers z -10 to 2 and B covers 0 to 12, so they share 0 to 2. Ungrouped, A's leave call
    // sets the rider alive although B still holds it; grouped, that call has to wait for B's exit.
    for (bool grouped : {true, false}) {
        SCOPED_TRACE(grouped ? "one group" : "separate strips");
        Glue g;
        g.strip("A", 0, -10, 2, grouped ? "rails" : "");
        g.strip("B", 0, 0, 12, grouped ? "rails" : "");
        g.at(-15);
        EXPECT_EQ(g.pm->current_state, State::alive);
        g.at(-5);  // in A
        EXPECT_EQ(g.pm->current_state, State::colliding_with_safety_rails);
        g.at(1);  // in both
        g.at(6);  // out of A, still in B
        EXPECT_EQ(g.pm->current_state, grouped ? State::colliding_with_safety_rails : State::alive);
        g.at(20);  // out of both
        EXPECT_EQ(g.pm->current_state, State::alive);
    }
}

// The crate has a character controller like the rider but is not given the "Player" tag. It starts
// outside the strip and is then moved in, so a missing entry is due to the tag and not to a
// missing move.
TEST(RaceTrigger, OnlyObjectsWithItsTagCountAndAnObjectCountsOnce) {
    Glue g;
    RaceTrigger* t = g.strip("A", 0, -10, 10, "");
    auto* other = g.h.world().CreateGameObject("Crate");
    other->transform().setPosition({0, 1, -20});
    other->AddComponent<physics::CharacterController>();
    g.h.frames(1);
    other->transform().setPosition({0, 1, 0});
    g.h.frames(2);
    EXPECT_EQ(g.pm->current_state, State::alive);
    EXPECT_EQ(t->contacts(*other), 0);
    // A second collider on the rider: still one entry, and it leaves when both are out.
    auto* seat = g.h.world().CreateGameObject("Seat", &g.rider->transform());
    // The seat is a child of the rider, so at() carries both colliders in and out together.
    seat->AddComponent<physics::SphereCollider>()->radius = 0.4f;
    g.h.frames(1);
    g.at(0);
    EXPECT_EQ(g.pm->current_state, State::colliding_with_safety_rails);
    // Set back by hand, so the last check reads alive unless another entry call is left standing
    // after the move.
    g.pm->current_state = State::alive;
    g.at(20);
    EXPECT_EQ(g.pm->current_state, State::alive);
}

// Entries of times and calls pair up by index. The checks fall at about 0.4, 0.6 and 1.1 s, each
// 0.1 s clear of a due time, so frame steps do not decide the result.
TEST(RaceTimeline, CallsEachBindingAtItsTimeInOrder) {
    engine::testing::Harness h{testsupport::gameOptions()};
    auto* a = h.world().CreateGameObject("A");
    auto* b = h.world().CreateGameObject("B");
    a->SetActive(false);
    b->SetActive(false);
    auto* tl = h.world().CreateGameObject("Timeline")->AddComponent<RaceTimeline>();
    tl->times = {0.5f, 1.0f, 1.0f};
    tl->calls = {call(a, "GameObject.SetActive", true), call(b, "GameObject.SetActive", true),
                 call(a, "GameObject.SetActive", false)};
    h.seconds(0.4f);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(tl->made(), 0u);
    h.seconds(0.2f);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    h.seconds(0.5f);
    EXPECT_TRUE(b->activeSelf());
    EXPECT_FALSE(a->activeSelf());  // the later call at the same time came after
    EXPECT_EQ(tl->made(), 3u);
}

// Calls hit() directly, so no collider or real collision is involved and the speed at impact is
// exactly the one set. The route's waypoints stand at x = 0, 50 and 100, each turned 90 degrees to
// face +x.
TEST(RaceObstacle, ASlowKnockSlowsTheBikeAFastOneCrashesItAndTheRiderComesBackOnTheRoute) {
    Glue g;
    auto* route = g.h.world().CreateGameObject("Waypoints");
    for (int i = 0; i < 3; ++i) {
        auto* w = g.h.world().CreateGameObject("WP", &route->transform());
        w->transform().setPosition({50.f * static_cast<float>(i), 1.f, 0.f});
        w->transform().setEulerAngles({0, 90, 0});
    }
    auto* boulder = g.h.world().CreateGameObject("Boulder")->AddComponent<RaceObstacle>();
    boulder->slowDown = 20;
    boulder->reviveAfter = 2.f;
    boulder->waypoints = route;
    g.h.frames(1);

    // Below the crash speed a hit takes slowDown off: 50 - 20 = 30.
    g.pm->current_speed = 50.f;
    boulder->hit(*g.pm);
    EXPECT_NEAR(g.pm->current_speed, 30.f, 1e-4f);
    EXPECT_EQ(g.pm->current_state, State::alive);
    EXPECT_EQ(boulder->bumps(), 1);

    // From (60, 10) the waypoint at x = 50 is about 14 away, against 41 for x = 100 and 61 for x =
    // 0, so the revival must land on the middle one.
    g.rider->transform().setPosition({60, 1, 10});
    g.pm->current_speed = 70.f;  // fast enough to crash
    boulder->hit(*g.pm);
    EXPECT_EQ(g.pm->current_state, State::death);
    boulder->hit(*g.pm);  // a dead rider does not crash again
    EXPECT_EQ(boulder->crashes(), 1);
    // 1.5 s is still short of reviveAfter = 2; the further second allowed below takes in the
    // moment of revival.
    g.h.seconds(1.5f);
    EXPECT_EQ(g.pm->current_state, State::death);
    ASSERT_TRUE(g.h.runUntil([&] { return g.pm->current_state == State::alive; }, 1.f));
    // At the nearest waypoint, facing along the route, standing.
    EXPECT_NEAR(g.rider->transform().position().x, 50.f, 0.5f);
    EXPECT_NEAR(g.rider->transform().forward().x, 1.f, 1e-3f);
    EXPECT_EQ(g.pm->current_speed, 0.f);
}

}  // namespace
