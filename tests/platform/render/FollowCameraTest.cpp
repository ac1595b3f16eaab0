#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "render/FollowCamera.h"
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
