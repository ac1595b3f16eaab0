#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "render/FollowCamera.h"
#include "render/InterpolatedPose.h"
#include "testing/Harness.h"

using engine::Vec3;
using engine::testing::Harness;

namespace {

struct Follow : ::testing::Test {
    Harness h;
    engine::GameObject* bike = nullptr;
    render::FollowCamera* cam = nullptr;
    void SetUp() override {
        bike = h.world().CreateGameObject("Bike");
        cam = h.world().CreateGameObject("Camera")->AddComponent<render::FollowCamera>();
        cam->target = bike;
        cam->offset = {0.f, 2.f, -6.f};
        cam->lookOffset = {0.f, 1.f, 0.f};
    }
    Vec3 camPos() { return cam->transform().position(); }
};

TEST_F(Follow, StartsBehindTheTargetLookingAtIt) {
    h.frames(1);
    EXPECT_NEAR(glm::distance(camPos(), Vec3(0, 2, -6)), 0.f, 1e-4f);
    const Vec3 toAim = glm::normalize(Vec3(0, 1, 0) - camPos());
    EXPECT_NEAR(glm::dot(cam->transform().forward(), toAim), 1.f, 1e-4f);
}

TEST_F(Follow, UnseenItStaysWhereItIsAndSnapsBackOnceSeen) {
    h.world().setPresenting(false);
    h.frames(1);
    // The target's drawn pose is kept as when seen (others read it).
    EXPECT_NE(bike->GetComponent<render::InterpolatedPose>(), nullptr);
    const Vec3 start = camPos();
    bike->transform().setPosition({0, 0, 20});
    h.frames(10);
    EXPECT_EQ(camPos(), start);
    h.world().setPresenting(true);
    h.frames(1);
    EXPECT_NEAR(glm::distance(camPos(), Vec3(0, 2, 14)), 0.f, 1e-3f);  // at its resting place at once
}

TEST_F(Follow, OffsetFollowsHeadingButNotPitchOrRoll) {
    struct Case {
        Vec3 euler;  // the target's rotation
        Vec3 expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 2, -6}},
        {{0, 90, 0}, {-6, 2, 0}},   // facing +X: the camera sits at -X
        {{0, 180, 0}, {0, 2, 6}},
        {{-40, 0, 0}, {0, 2, -6}},  // nose up on a ramp: the camera stays level behind
        {{0, 0, 70}, {0, 2, -6}},   // leaning over
        {{-90, 0, 0}, {0, 2, -6}},  // straight up: keeps a heading instead of collapsing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<float>{c.euler.x, c.euler.y, c.euler.z}));
        const Vec3 want = cam->desiredPosition(Vec3(0), engine::quatFromEuler(c.euler) * Vec3(0, 0, 1));
        EXPECT_NEAR(glm::distance(want, c.expected), 0.f, 1e-3f);
    }
}

TEST_F(Follow, EasesTowardsAMovingTargetWithoutOvershoot) {
    h.frames(1);
    bike->transform().setPosition({0, 0, 20});
    float last = glm::distance(camPos(), Vec3(0, 2, 14));
    const float first = last;
    h.frames(1);
    // One frame in: on its way, not there (no jump).
    const float d1 = glm::distance(camPos(), Vec3(0, 2, 14));
    EXPECT_LT(d1, first * 0.98f);
    EXPECT_GT(d1, first * 0.8f);
    last = d1;
    for (int i = 0; i < 120; ++i) {
        h.frames(1);
        const float d = glm::distance(camPos(), Vec3(0, 2, 14));
        EXPECT_LE(d, last + 1e-5f);
        EXPECT_LE(camPos().z, 14.f + 1e-4f);  // never passes its resting place
        last = d;
    }
    EXPECT_LT(last, first * 0.01f);  // settled after two seconds
    // The aim settles on the point above the target.
    const Vec3 toAim = glm::normalize(Vec3(0, 1, 20) - camPos());
    EXPECT_NEAR(glm::dot(cam->transform().forward(), toAim), 1.f, 1e-3f);
}

}  // namespace

// ---- on a physics body, with the course in the way ----

#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "render/Camera.h"
#include "render/InterpolatedPose.h"

namespace {

struct FollowBody : ::testing::Test {
    Harness h;
    engine::GameObject* bike = nullptr;
    physics::Rigidbody* body = nullptr;
    render::FollowCamera* cam = nullptr;
    render::Camera* lens = nullptr;
    void SetUp() override {
        bike = h.world().CreateGameObject("Bike");
        bike->tag = "Player";
        bike->AddComponent<physics::BoxCollider>()->size = {0.5f, 0.6f, 1.6f};
        body = bike->AddComponent<physics::Rigidbody>();
        body->useGravity = false;
        body->mass = 180.f;
        auto* go = h.world().CreateGameObject("Camera");
        lens = go->AddComponent<render::Camera>();
        cam = go->AddComponent<render::FollowCamera>();
        cam->target = bike;
        cam->offset = {0.f, 2.5f, -6.5f};
        cam->lookOffset = {0.f, 1.f, 0.f};
        cam->topFovSpeed = 30.f;
    }
    engine::GameObject* wall(const Vec3& at, const Vec3& size) {
        auto* w = h.world().CreateGameObject("Wall");
        w->transform().setPosition(at);
        w->AddComponent<physics::BoxCollider>()->size = size;
        return w;
    }
    Vec3 camPos() { return cam->transform().position(); }
};

TEST_F(FollowBody, SmoothAtSpeedWhateverTheFrameTimes) {
    // 30 m/s straight on, frames from 7 ms to 40 ms in no pattern against the
    // 20 ms physics steps: the bike as drawn and the camera both move the
    // same distance per second of every frame, and the bike stays put in view.
    h.frames(2);
    body->setVelocity({0, 0, 30});
    const float frames[] = {1 / 60.f, 1 / 144.f, 0.04f, 1 / 60.f, 1 / 75.f, 0.031f, 1 / 60.f, 0.007f, 0.022f};
    auto& pose = render::InterpolatedPose::on(*bike);
    for (int i = 0; i < 120; ++i) h.world().step(frames[i % 9]);  // settle into the chase
    Vec3 lastCam = camPos(), lastBike = pose.position();
    const Vec3 gap = lastCam - lastBike;
    for (int i = 0; i < 300; ++i) {
        const float dt = frames[(i * 7) % 9];
        h.world().step(dt);
        const Vec3 c = camPos(), b = pose.position();
        ASSERT_NEAR((c.z - lastCam.z) / dt, 30.f, 0.05f) << "camera, frame " << i << " dt " << dt << " bike " << (b.z - lastBike.z) / dt << " body " << body->velocity().z;
        ASSERT_NEAR((b.z - lastBike.z) / dt, 30.f, 0.05f) << "bike as drawn, frame " << i;
        ASSERT_NEAR(glm::distance(c - b, gap), 0.f, 2e-3f) << "frame " << i;
        lastCam = c, lastBike = b;
    }
    // The drawn bike runs at most one physics step behind the body.
    EXPECT_LE(bike->transform().position().z - pose.position().z, 30.f * 0.02f + 1e-3f);
    EXPECT_GE(bike->transform().position().z - pose.position().z, 0.f);
    // A respawn is drawn where it put the bike at once, not slid to.
    body->ResetAt({0, 0, -50}, engine::Quat(1, 0, 0, 0));
    h.world().step(0.005f);
    EXPECT_EQ(pose.position(), bike->transform().position());
}

TEST_F(FollowBody, WidensItsViewWithSpeed) {
    h.frames(2);
    EXPECT_NEAR(lens->fieldOfView, 60.f, 0.01f);
    body->setVelocity({0, 0, 15});  // half way: half way along an eased curve
    h.seconds(3.f);
    EXPECT_NEAR(lens->fieldOfView, 67.5f, 0.3f);
    body->setVelocity({0, 0, 45});  // beyond the top: no wider
    h.frames(1);
    const float step = lens->fieldOfView - 67.5f;
    EXPECT_GT(step, 0.f);
    EXPECT_LT(step, 1.f);  // eased, not a jump
    h.seconds(3.f);
    EXPECT_NEAR(lens->fieldOfView, 75.f, 0.1f);
    body->setVelocity({0, 0, 0});
    h.seconds(4.f);
    EXPECT_NEAR(lens->fieldOfView, 60.f, 0.1f);
}

TEST_F(FollowBody, ComesInFrontOfAWallBehindAndEasesBackOut) {
    h.frames(2);
    const float free = glm::distance(camPos(), cam->aim());
    ASSERT_NEAR(free, glm::length(Vec3(0, 1.5f, -6.5f)), 0.01f);
    // A wall 3 m behind the bike: the camera is never inside or behind it.
    engine::GameObject* w = wall({0, 2, -3.5f}, {10, 6, 1});  // faces at z -4 and -3
    for (int i = 0; i < 30; ++i) {
        h.frames(1);
        EXPECT_GT(camPos().z, -3.f + cam->clipRadius - 0.02f) << i;
    }
    EXPECT_LT(glm::distance(camPos(), cam->aim()), free * 0.6f);
    // Wall gone: back out gently, then all the way.
    h.world().DestroyImmediate(w);
    h.frames(1);
    const float d1 = glm::distance(camPos(), cam->aim());
    EXPECT_LT(d1, free * 0.7f);
    h.seconds(4.f);
    EXPECT_NEAR(glm::distance(camPos(), cam->aim()), free, 0.02f);
    // Its own body and trigger volumes are not in the way.
    auto* zone = wall({0, 2, -3.5f}, {10, 6, 1});
    zone->GetComponent<physics::BoxCollider>()->isTrigger = true;
    h.seconds(1.f);
    EXPECT_NEAR(glm::distance(camPos(), cam->aim()), free, 0.02f);
}

TEST_F(FollowBody, DoesNotSinkIntoARampBehind) {
    // Backing down towards a ramp that rises behind the bike: the sweep
    // catches the slope before the camera reaches it.
    h.frames(2);
    auto* ramp = wall({0, 0, -7}, {8, 0.5f, 8});
    ramp->transform().setEulerAngles({-30, 0, 0});  // rises towards -Z
    for (int i = 0; i < 60; ++i) {
        h.frames(1);
        physics::RaycastHit hit;
        // Straight down from the camera there is air above the slope, never slope above the camera.
        const bool above = physics::Physics::Raycast(camPos() + Vec3(0, 20, 0), {0, -1, 0}, hit, 40.f);
        if (above) {
            EXPECT_GT(camPos().y, hit.point.y + cam->clipRadius * 0.5f) << i;
        }
    }
}

TEST_F(FollowBody, ShakesShortlyThenSettles) {
    h.frames(2);
    const Vec3 rest = camPos();
    cam->shake(0.2f, 0.5f);
    cam->shake(0.05f, 2.f);  // weaker: does not stretch the stronger one
    float most = 0.f;
    for (int i = 0; i < 20; ++i) {
        h.frames(1);
        most = std::max(most, glm::distance(camPos(), rest));
        EXPECT_LE(glm::distance(camPos(), rest), 0.2f * 1.75f);
    }
    EXPECT_GT(most, 0.05f);
    h.seconds(0.2f);
    EXPECT_EQ(cam->shakeAmount(), 0.f);
    EXPECT_NEAR(glm::distance(camPos(), rest), 0.f, 1e-4f);
}

}  // namespace
