#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "physics/CharacterController.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "testing/Harness.h"

namespace {

using engine::Vec3;
using engine::testing::Harness;
using physics::Rigidbody;
using physics::RigidbodyConstraints;

struct World {
    Harness h;
    engine::GameObject* box(const std::string& name, Vec3 pos, Vec3 size) {
        auto* go = h.world().CreateGameObject(name);
        go->transform().setPosition(pos);
        go->AddComponent<physics::BoxCollider>()->size = size;
        return go;
    }
    Rigidbody* body(const std::string& name, Vec3 pos, float mass = 1.f) {
        auto* go = box(name, pos, Vec3(1));
        auto* rb = go->AddComponent<Rigidbody>();
        rb->mass = mass;
        return rb;
    }
};

TEST(Rigidbody, FallsUnderGravityAndRestsOnTheGround) {
    World w;
    w.box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* rb = w.body("Crate", {0, 5, 0});
    w.h.seconds(0.5f);
    EXPECT_LT(rb->velocity().y, -3.f);
    w.h.seconds(3.f);
    EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.05f);
}

// A body that enters the world at rest sleeps 0.4 s after it comes to rest
// in its first second; a sleeping one still moves when something hits it;
// woken later, it sleeps by Bullet's rule (two seconds at rest).
TEST(Rigidbody, APropPlacedAtRestSleepsSoonYetStillMovesWhenHit) {
    World w;
    w.box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* crate = w.body("Crate", {0, 0.5f, 0});
    w.h.seconds(0.7f);
    EXPECT_TRUE(crate->IsSleeping());
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);

    Rigidbody* pusher = w.body("Pusher", {-4, 0.5f, 0}, 5.f);
    pusher->setVelocity({8, 0, 0});
    w.h.seconds(1.f);
    EXPECT_FALSE(crate->IsSleeping());
    EXPECT_GT(crate->transform().position().x, 0.5f);

    w.h.seconds(6.f);  // pushed away and at rest again: asleep by Bullet's rule
    ASSERT_TRUE(crate->IsSleeping());
    crate->WakeUp();
    w.h.seconds(1.f);
    EXPECT_FALSE(crate->IsSleeping());
    w.h.seconds(1.5f);
    EXPECT_TRUE(crate->IsSleeping());
}

TEST(Rigidbody, FreezeAllHoldsItAndReleaseAllLetsItGo) {
    World w;
    Rigidbody* rb = w.body("Crate", {0, 5, 0});
    rb->setVelocity({3, 0, 0});
    rb->setAngularVelocity({0, 2, 0});
    w.h.frames(3);
    rb->setConstraints(RigidbodyConstraints::FreezeAll);
    EXPECT_EQ(rb->velocity(), Vec3(0));
    const Vec3 p = rb->transform().position();
    const engine::Quat q = rb->transform().rotation();
    w.h.seconds(1.f);
    EXPECT_LT(glm::length(rb->transform().position() - p), 1e-4f);
    EXPECT_GT(std::fabs(glm::dot(rb->transform().rotation(), q)), 1.f - 1e-6f);
    // Game code may still move a frozen body (the respawn does).
    rb->transform().setPosition({10, 8, 0});
    w.h.seconds(0.5f);
    EXPECT_LT(glm::length(rb->transform().position() - Vec3(10, 8, 0)), 1e-4f);
    rb->setConstraints(RigidbodyConstraints::None);
    w.h.seconds(0.5f);
    EXPECT_LT(rb->transform().position().y, 7.f);
    EXPECT_LT(rb->velocity().y, -3.f);
}

TEST(Rigidbody, SingleAxisConstraints) {
    struct Case {
        int constraint;
        Vec3 kept;  // 1 where the velocity survives
    };
    const Case cases[] = {{RigidbodyConstraints::FreezePositionX, {0, 1, 1}},
                          {RigidbodyConstraints::FreezePositionY, {1, 0, 1}},
                          {RigidbodyConstraints::FreezePositionZ, {1, 1, 0}},
                          {RigidbodyConstraints::FreezePosition, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.constraint);
        World w;
        Rigidbody* rb = w.body("Crate", {0, 0, 0});
        rb->useGravity = false;
        rb->setConstraints(c.constraint);
        rb->setVelocity({2, 2, 2});
        w.h.seconds(1.f);
        const Vec3 p = rb->transform().position();
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], 2.f * c.kept[i], 0.1f) << i;
    }
}

TEST(Rigidbody, ExplosionPushesInsideItsRadiusOnlyAndFallsOff) {
    struct Case {
        Vec3 at;
        float up;
        bool pushed;
    };
    const Vec3 centre(0, 0, 0);
    const Case cases[] = {
        {{2, 0, 0}, 0, true},   // near: a strong push away
        {{6, 0, 0}, 0, true},   // further: weaker
        {{10.5f, 0, 0}, 0, false},  // outside the radius of 10
        {{3, 0, 0}, 2, true},   // the upward modifier lifts it
    };
    float nearSpeed = 0, farSpeed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.x);
        World w;
        Rigidbody* rb = w.body("Barrel", c.at, 2.f);
        rb->useGravity = false;
        rb->AddExplosionForce(100.f, centre, 10.f, c.up);
        const Vec3 v = rb->velocity();
        if (!c.pushed) {
            EXPECT_EQ(v, Vec3(0));
            continue;
        }
        const float expected = 100.f * (1.f - glm::length(c.at - centre) / 10.f) / 2.f;
        EXPECT_NEAR(glm::length(v), expected, 1e-3f);
        EXPECT_GT(v.x, 0.f);
        if (c.up > 0) EXPECT_GT(v.y, 0.5f);
        else EXPECT_NEAR(v.y, 0.f, 1e-5f);
        if (c.at.x == 2) nearSpeed = glm::length(v);
        if (c.at.x == 6) farSpeed = glm::length(v);
    }
    EXPECT_GT(nearSpeed, farSpeed * 1.5f);
}

TEST(Rigidbody, AKinematicPlatformCarriesWhatRestsOnIt) {
    World w;
    auto* lift = w.box("Lift", {0, 0, 0}, {6, 1, 6});
    auto* lrb = lift->AddComponent<Rigidbody>();
    lrb->isKinematic = true;
    Rigidbody* crate = w.body("Crate", {0, 1.05f, 0});
    w.h.seconds(1.f);
    const float rest = crate->transform().position().y;
    // The lift rises 2 m over two seconds, moved by its transform.
    for (int i = 0; i < 120; ++i) {
        lift->transform().setPosition({0, 2.f * static_cast<float>(i + 1) / 120.f, 0});
        w.h.frames(1);
    }
    w.h.seconds(0.5f);
    EXPECT_NEAR(lift->transform().position().y, 2.f, 1e-5f);  // physics never moves it
    EXPECT_NEAR(crate->transform().position().y, rest + 2.f, 0.1f);
}

// A kinematic body at rest is left alone by Bullet; moving it, or any object
// above it, wakes it with the speed it moves at, and it reports none once it
// stops (the wheels read it to ride along).
TEST(Rigidbody, AKinematicBodyMovesWithItsParentAndHasASpeedOnlyWhileMoving) {
    World w;
    auto* arm = w.h.world().CreateGameObject("Arm");
    auto* lift = w.box("Lift", {0, 0, 0}, {6, 1, 6});
    lift->transform().SetParent(&arm->transform());
    auto* lrb = lift->AddComponent<Rigidbody>();
    lrb->isKinematic = true;
    auto& pw = physics::PhysicsWorld::of(w.h.world());
    auto rayDown = [&](float x) {
        physics::RaycastHit hit;
        EXPECT_TRUE(pw.Raycast({x, 10, 0}, {0, -1, 0}, 20.f, hit));
        return hit;
    };
    w.h.seconds(0.5f);
    EXPECT_TRUE(lrb->IsSleeping());
    EXPECT_EQ(lrb->GetPointVelocity({0, 0.5f, 0}), Vec3(0));
    // The arm carries it 1 m to the side over a second.
    for (int i = 0; i < 60; ++i) {
        arm->transform().setPosition({static_cast<float>(i + 1) / 60.f, 0, 0});
        w.h.frames(1);
        if (i == 30) {
            EXPECT_FALSE(lrb->IsSleeping());
            // 1 m/s, as seen by 0.02 s steps under 1/60 s frames: one or two frames' move a step.
            const float vx = lrb->GetPointVelocity({0.5f, 0.5f, 0}).x;
            EXPECT_GT(vx, 0.8f);
            EXPECT_LT(vx, 1.7f);
        }
    }
    w.h.frames(3);
    EXPECT_EQ(lrb->GetPointVelocity({1, 0.5f, 0}), Vec3(0));
    physics::RaycastHit hit = rayDown(3.8f);  // beyond its old edge, inside the new one
    EXPECT_EQ(hit.rigidbody, lrb);
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-4f);
    EXPECT_FALSE(pw.Raycast({-2.5f, 10, 0}, {0, -1, 0}, 20.f, hit));  // where it no longer is
}

TEST(CharacterController, SlidesAlongWallsStandsOnGroundAndObeysItsSwitch) {
    World w;
    w.box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    w.box("Wall", {0, 1, 5}, {40, 4, 1});
    auto* go = w.h.world().CreateGameObject("Rider");
    go->transform().setPosition({0, 1.05f, 0});
    auto* cc = go->AddComponent<physics::CharacterController>();
    cc->radius = 0.5f;
    cc->height = 2.f;
    w.h.frames(1);
    // Down onto the ground: stops on it, grounded.
    cc->Move({0, -1, 0});
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(go->transform().position().y, 1.f, 0.05f);
    // Diagonally into the wall: stops short of it and slides along it.
    for (int i = 0; i < 20; ++i) cc->Move({0.5f, -0.1f, 0.5f});
    const Vec3 p = go->transform().position();
    EXPECT_LT(p.z, 4.5f - 0.5f + 0.05f);
    EXPECT_GT(p.z, 3.5f);
    EXPECT_GT(p.x, 6.f);
    EXPECT_TRUE(cc->collisionFlags() & physics::CharacterController::Sides);
    // Switched off it does not move.
    cc->setEnabled(false);
    cc->Move({5, 0, 0});
    EXPECT_EQ(go->transform().position(), p);
}

TEST(CharacterController, IsSeenByTriggers) {
    World w;
    auto* zone = w.box("Zone", {0, 1, 0}, {4, 4, 4});
    zone->GetComponent<physics::BoxCollider>()->isTrigger = true;
    struct Count : engine::Component {
        int n = 0;
        void OnTriggerEnter(engine::Collider&) override { ++n; }
    };
    auto* count = zone->AddComponent<Count>();
    auto* go = w.h.world().CreateGameObject("Rider");
    go->transform().setPosition({-10, 1, 0});
    auto* cc = go->AddComponent<physics::CharacterController>();
    w.h.frames(2);
    EXPECT_EQ(count->n, 0);
    cc->Move({10, 0, 0});  // triggers do not stop it
    EXPECT_NEAR(go->transform().position().x, 0.f, 1e-4f);
    w.h.frames(3);
    EXPECT_EQ(count->n, 1);
}

}  // namespace

namespace {
// Holds a body up against gravity from inside the physics step; can leave
// the world's list while it runs.
struct Hover : physics::StepAction {
    physics::PhysicsWorld* pw = nullptr;
    Rigidbody* rb = nullptr;
    int runs = 0;
    bool leaveAfterFirst = false;
    void physicsStep(float) override {
        ++runs;
        rb->AddForce(-pw->gravity() * rb->mass);
        if (leaveAfterFirst) pw->removeStepAction(*this);
    }
};
}  // namespace

// A force applied by a step action acts in that same step; an action that
// leaves during a step stops running, and the others keep theirs.
TEST(PhysicsStepActions, ActInTheirOwnStepAndMayLeaveWhileRunning) {
    World w;
    auto& pw = physics::PhysicsWorld::of(w.h.world());
    Rigidbody* held = w.body("Held", {0, 5, 0}, 3.f);
    Rigidbody* once = w.body("Once", {10, 5, 0}, 2.f);
    Hover keep, leave;
    keep.pw = leave.pw = &pw;
    keep.rb = held;
    leave.rb = once;
    leave.leaveAfterFirst = true;
    pw.addStepAction(leave);
    pw.addStepAction(keep);
    const uint64_t before = pw.steps;
    w.h.seconds(1.f);
    const uint64_t steps = pw.steps - before;
    ASSERT_GT(steps, 10u);
    EXPECT_EQ(keep.runs, static_cast<int>(steps));
    EXPECT_NEAR(held->velocity().y, 0.f, 1e-4f) << "the hover force must cancel gravity in every step";
    EXPECT_NEAR(held->transform().position().y, 5.f, 1e-3f);
    EXPECT_EQ(leave.runs, 1);
    EXPECT_LT(once->velocity().y, -8.f) << "falls once its action has left";
    pw.removeStepAction(keep);
}
