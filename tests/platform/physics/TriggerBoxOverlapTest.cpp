#include <gtest/gtest.h>

#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <btBulletDynamicsCommon.h>
#include <random>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "physics/BulletMath.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "physics/TriggerBoxOverlap.h"
#include "testing/Harness.h"

namespace {

using engine::Vec3;

// Whether Bullet's own box-box test finds the two boxes touching.
bool bulletTouches(const btVector3& ha, const btTransform& a, const btVector3& hb, const btTransform& b) {
    btBoxShape sa(ha), sb(hb);
    btBoxBoxDetector detector(&sa, &sb);
    btDiscreteCollisionDetectorInterface::ClosestPointInput in;
    in.m_transformA = a;
    in.m_transformB = b;
    struct Result : btDiscreteCollisionDetectorInterface::Result {
        bool touched = false;
        void setShapeIdentifiersA(int, int) override {}
        void setShapeIdentifiersB(int, int) override {}
        void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
            touched = touched || depth <= 0;
        }
    } out;
    detector.getClosestPoints(in, out, nullptr);
    return out.touched;
}

// Random boxes near each other, turned every way, many of them just
// touching or just apart: the overlap test agrees with Bullet's contacts.
TEST(TriggerBoxOverlap, AgreesWithBulletsBoxBoxTest) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> size(0.1f, 3.f), pos(-4.f, 4.f), angle(-3.2f, 3.2f);
    auto pose = [&] {
        btQuaternion q;
        q.setEulerZYX(angle(rng), angle(rng), angle(rng));
        return btTransform(q, btVector3(pos(rng), pos(rng), pos(rng)));
    };
    int overlaps = 0, apart = 0;
    for (int i = 0; i < 20000; ++i) {
        const btVector3 ha(size(rng), size(rng), size(rng)), hb(size(rng), size(rng), size(rng));
        // Some pairs square to each other, as course pieces often are.
        const btTransform a = i % 4 == 0 ? btTransform(btQuaternion::getIdentity(), btVector3(pos(rng), 0, 0)) : pose();
        const btTransform b = i % 4 == 0 ? btTransform(btQuaternion::getIdentity(), btVector3(0, pos(rng), 0)) : pose();
        const bool ours = physics::TriggerBoxOverlap::overlap(ha, a, hb, b);
        ASSERT_EQ(ours, bulletTouches(ha, a, hb, b)) << "case " << i;
        ASSERT_EQ(ours, physics::TriggerBoxOverlap::overlap(hb, b, ha, a)) << "case " << i;
        (ours ? overlaps : apart)++;
    }
    EXPECT_GT(overlaps, 2000);
    EXPECT_GT(apart, 2000);
}

class Log : public engine::Component {
public:
    std::vector<std::string>* log = nullptr;
    int* frame = nullptr;
    void OnTriggerEnter(engine::Collider& o) override { log->push_back(gameObject().name + " enter:" + o.gameObject().name + "@" + std::to_string(*frame)); }
    void OnTriggerExit(engine::Collider& o) override { log->push_back(gameObject().name + " exit:" + o.gameObject().name + "@" + std::to_string(*frame)); }
};

// A kinematic lifter (turned, so the boxes meet at an angle) moved through
// static triggers of the trigger set: each enters on the first step their
// boxes overlap and leaves on the first step they no longer do, once.
TEST(TriggerBoxOverlap, AKinematicBodyEntersAndLeavesSetTriggersWhereTheBoxesMeet) {
    engine::testing::Harness h;
    std::vector<std::string> log;
    int frame = 0;
    auto listen = [&](engine::GameObject& go) {
        auto* l = go.AddComponent<Log>();
        l->log = &log;
        l->frame = &frame;
    };
    const Vec3 zoneAt[2] = {{0, 0, 10}, {0.5f, 1, 20}};
    for (int i = 0; i < 2; ++i) {
        auto* zone = h.world().CreateGameObject("Zone" + std::to_string(i));
        zone->transform().setPosition(zoneAt[i]);
        auto* b = zone->AddComponent<physics::BoxCollider>();
        b->size = {4, 4, 4};
        b->isTrigger = true;
        listen(*zone);
    }
    auto* lifter = h.world().CreateGameObject("Lifter");
    const engine::Quat turn = glm::angleAxis(0.6f, glm::normalize(Vec3(1, 1, 0)));
    lifter->transform().setRotation(turn);
    lifter->AddComponent<physics::BoxCollider>()->size = {2, 1, 3};
    auto* rb = lifter->AddComponent<physics::Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    listen(*lifter);
    h.frames(3);
    ASSERT_EQ(physics::PhysicsWorld::of(h.world()).setTriggers(), 2u);

    // Where the boxes overlap, frame by frame, from the boxes themselves.
    const btVector3 zoneHalf(2, 2, 2), lifterHalf(1, 0.5f, 1.5f);
    auto overlapAt = [&](int i, float z) {
        return physics::TriggerBoxOverlap::overlap(
            zoneHalf, btTransform(btQuaternion::getIdentity(), physics::toBt(zoneAt[i])), lifterHalf,
            btTransform(physics::toBt(turn), btVector3(0, 0, z)));
    };
    std::vector<std::string> expected;
    bool inside[2] = {false, false};
    const int frames = 300;
    for (frame = 1; frame <= frames; ++frame) {
        const float z = 30.f * float(frame) / frames;
        lifter->transform().setPosition({0, 0, z});
        h.frames(1);
        for (int i = 0; i < 2; ++i) {
            const bool now = overlapAt(i, z);
            if (now == inside[i]) continue;
            inside[i] = now;
            const std::string zone = "Zone" + std::to_string(i), at = "@" + std::to_string(frame);
            const char* what = now ? " enter:" : " exit:";
            expected.push_back(zone + what + "Lifter" + at);
            expected.push_back("Lifter" + std::string(what) + zone + at);
        }
    }
    ASSERT_EQ(expected.size(), 8u);
    // Exits come before enters within a step; the two zones never overlap
    // each other's turn here, so the order above is the order of events.
    EXPECT_EQ(log, expected);
}

}  // namespace
