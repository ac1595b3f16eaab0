#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "BikeRig.h"
#include "physics/Rigidbody.h"
#include "render/MeshRenderer.h"
#include "vehicle_kit/BikeFrontEnd.h"
#include "vehicle_kit/RiderCrash.h"
#include "vehicle_kit/RiderPose.h"

namespace {

using engine::Vec3;
using testsupport::BikeRig;
using vehicle_kit::RiderCrash;
using vehicle_kit::RiderPose;

engine::GameObject* riderOf(BikeRig& r) { return r.h.world().FindByPath(r.bike->name + "/Body/Rider"); }

// The rider's head, in the bike's own space.
Vec3 headOnBike(BikeRig& r) {
    engine::GameObject* head = r.h.world().FindByPath(r.bike->name + "/Body/Rider/Head");
    return r.bike->transform().InverseTransformPoint(head->transform().position());
}

// Leaning follows the steering: the head goes to the side the bike turns
// to, further than the bike's own lean takes it; throttle slides the rider
// forward and tucks it, the brake sits it back; every change eases in.
TEST(RiderPose, LeansIntoTheTurnAndShiftsWithThePedals) {
    for (float steer : {1.f, -1.f}) {
        SCOPED_TRACE(steer);
        BikeRig r;
        r.drive(1, 0, 0, 0, 3.f);
        const float upright = headOnBike(r).x;
        r.drive(0.4f, steer, 0, 0, 1.5f);
        RiderPose* pose = r.bike->GetComponent<RiderPose>();
        ASSERT_NE(pose, nullptr);
        EXPECT_GT(r.vc->leanAngle() * steer, 5.f);
        EXPECT_GT(pose->lean() * steer, 2.f);
        EXPECT_GT((headOnBike(r).x - upright) * steer, 0.1f) << "the head leans into the turn";
    }
    struct Case {
        const char* name;
        float throttle, brake;
        int shiftSign, pitchSign;
    };
    const Case cases[] = {{"throttle", 1, 0, 1, 1}, {"brake", 0, 1, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BikeRig r;
        r.drive(0.5f, 0, 0, 0, 3.f);
        RiderPose* pose = r.bike->GetComponent<RiderPose>();
        r.drive(0, 0, 0, 0, 1.f);  // coasting: the pose settles near its rest
        const float restZ = riderOf(r)->transform().localPosition().z - pose->shift();
        r.drive(c.throttle, 0, c.brake, 0, 1.f / 60.f);
        const float firstStep = pose->shift() * static_cast<float>(c.shiftSign);
        r.drive(c.throttle, 0, c.brake, 0, 0.8f);
        EXPECT_GT(pose->shift() * static_cast<float>(c.shiftSign), 0.05f);
        EXPECT_LT(firstStep, pose->shift() * static_cast<float>(c.shiftSign) * 0.3f) << "eases in";
        EXPECT_GT(pose->pitch() * static_cast<float>(c.pitchSign), 5.f);
        EXPECT_NEAR(riderOf(r)->transform().localPosition().z - restZ, pose->shift(), 1e-4f);
    }
}

// The fork turns with the front wheel, and the wheels lean with the body.
TEST(BikeFrontEnd, TheForkSteersWithTheFrontWheelAndTheWheelsLeanWithTheBody) {
    BikeRig r;
    r.drive(0.4f, 0, 0, 0, 2.f);
    r.drive(0.4f, 1, 0, 0, 1.f);
    engine::GameObject* fork = r.h.world().FindByPath(r.bike->name + "/Body/Fork");
    engine::GameObject* wheel = r.h.world().FindByPath(r.bike->name + "/FrontWheel");
    engine::GameObject* body = r.h.world().FindByPath(r.bike->name + "/Body");
    ASSERT_TRUE(fork && wheel && body);
    const auto along = [](engine::GameObject* o, Vec3 axis) { return o->transform().rotation() * axis; };
    // Seen from above, fork and wheel point the same way, turned right.
    const Vec3 fwdFork = along(fork, {0, 0, 1}), fwdWheel = along(wheel, {1, 0, 0});
    const Vec3 bikeFwd = r.bike->transform().forward();
    EXPECT_GT(r.vc->wheel(0).steer, 0.02f);
    EXPECT_NEAR(glm::dot(glm::cross(bikeFwd, fwdFork), body->transform().up()),
                std::sin(r.vc->wheel(0).steer), 0.02f);
    EXPECT_NEAR(std::fabs(glm::dot(fwdFork, fwdWheel)), 0.f, 0.03f) << "the wheel's axle is square to the fork";
    // The wheels' axles are square to the leaning body's up.
    for (const char* w : {"/FrontWheel", "/RearWheel"}) {
        engine::GameObject* o = r.h.world().FindByPath(r.bike->name + w);
        EXPECT_NEAR(glm::dot(along(o, {1, 0, 0}), body->transform().up()), 0.f, 0.02f) << w;
    }
}

struct Crashed {
    BikeRig r;
    RiderCrash* crash = nullptr;
    explicit Crashed(bool ground) : r("templates/bikes/bike0.json", ground) {
        crash = r.bike->GetComponent<RiderCrash>();
    }
};

// A crash: the rider's parts leave the bike with its speed, fall and lie on
// the ground, still in one piece; the restore puts the rider back as it sat.
TEST(RiderCrash, TheRiderFliesOffTheBikeFallsAndComesBack) {
    Crashed c(true);
    BikeRig& r = c.r;
    ASSERT_NE(c.crash, nullptr);
    engine::GameObject* rider = riderOf(r);
    const Vec3 restPos = rider->transform().localPosition();
    r.drive(1, 0, 0, 0, 3.f);
    const Vec3 bikeVel = r.rb().velocity();
    ASSERT_GT(glm::length(bikeVel), 8.f);
    c.crash->Crash();
    r.drive(0, 0, 0, 0, 1.f / 60.f);
    auto doll = c.crash->ragdoll();
    ASSERT_EQ(doll.size(), 10u);
    EXPECT_FALSE(rider->activeSelf());
    for (engine::GameObject* p : doll) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->transform().parent(), nullptr);
        EXPECT_EQ(p->tag, "Untagged");
        ASSERT_NE(p->GetComponent<physics::Rigidbody>(), nullptr);
        EXPECT_GT(glm::dot(p->GetComponent<physics::Rigidbody>()->velocity(), glm::normalize(bikeVel)),
                  glm::length(bikeVel) * 0.8f)
            << p->name << " flies on with the bike";
        EXPECT_FALSE(p->GetComponentsInChildren<render::MeshRenderer>().empty()) << p->name;
    }
    const float startY = doll[0]->transform().position().y;
    r.drive(0, 0, 0, 1, 2.5f);
    doll = c.crash->ragdoll();
    const Vec3 torso = doll[0]->transform().position(), head = doll[1]->transform().position();
    EXPECT_LT(torso.y, startY - 0.25f) << "the torso fell";
    EXPECT_LT(torso.y, 0.45f) << "and lies on the ground";
    EXPECT_GT(glm::length(torso - r.bike->transform().position()), 0.8f) << "away from the bike";
    EXPECT_LT(glm::length(head - torso), 0.9f) << "the head stays on";
    for (size_t i = 1; i < doll.size(); ++i) EXPECT_LT(glm::length(doll[i]->transform().position() - torso), 1.6f);
    // The rider is back, as it sat, and the doll goes.
    c.crash->Restore();
    r.h.frames(1);
    EXPECT_TRUE(rider->activeSelf());
    EXPECT_FALSE(c.crash->crashed());
    EXPECT_TRUE(c.crash->ragdoll().empty());
    EXPECT_EQ(r.h.world().FindByPath("RagdollRider"), nullptr);
    EXPECT_NEAR(glm::length(rider->transform().localPosition() - restPos), 0.f, 0.02f);
}

// Bits of where an object is and how it is turned, in the world and locally.
std::vector<uint32_t> placeBits(engine::GameObject& o) {
    const engine::Transform& t = o.transform();
    const Vec3 p = t.position(), lp = t.localPosition();
    const engine::Quat q = t.rotation(), lq = t.localRotation();
    std::vector<uint32_t> b;
    for (float f : {p.x, p.y, p.z, q.w, q.x, q.y, q.z, lp.x, lp.y, lp.z, lq.w, lq.x, lq.y, lq.z})
        b.push_back(std::bit_cast<uint32_t>(f));
    return b;
}

// A ride turning and braking, then one more frame (seen or not as `lastSeen`),
// then, unless `crash` is off, a crash: the bike's pictures after that frame,
// the doll's parts a frame and 0.7 s after the crash, and the bike then.
struct PosedRide {
    std::vector<std::vector<uint32_t>> pictures, doll, dollLater, bike;
};
PosedRide posedRide(bool seen, bool lastSeen, bool crash) {
    Crashed c(true);
    BikeRig& r = c.r;
    r.h.world().setPresenting(seen);
    r.drive(1, 0, 0, 0, 1.5f);
    r.drive(0.6f, 0.8f, 0, 0, 1.f);  // leaning into a turn
    r.drive(0, -0.5f, 0.7f, 0, 0.4f);  // braking out of it
    r.h.world().setPresenting(lastSeen);
    r.drive(0, -0.5f, 0.7f, 0, 1.f / 60.f);
    PosedRide out;
    for (const char* p : {"/Body/Rider", "/Body/Rider/Head", "/Body/Rider/ShinL", "/Body/Fork", "/Body/Fork/Sliders",
                          "/Body/SwingArm", "/FrontWheel", "/RearWheel"}) {
        engine::GameObject* o = r.h.world().FindByPath(r.bike->name + p);
        EXPECT_NE(o, nullptr) << p;
        if (o) out.pictures.push_back(placeBits(*o));
    }
    if (!crash) return out;
    c.crash->Crash();
    r.drive(0, -0.5f, 0.7f, 0, 1.f / 60.f);  // still turning: the body still leans
    for (engine::GameObject* p : c.crash->ragdoll())
        if (p) out.doll.push_back(placeBits(*p));
    r.drive(0, 0, 0, 0, 0.7f);
    for (engine::GameObject* p : c.crash->ragdoll())
        if (p) out.dollLater.push_back(placeBits(*p));
    out.bike.push_back(placeBits(*r.bike));
    return out;
}

// Nobody seeing the ride (the rider's pose, the leaning body and the wheels
// left off the pictures, the front end not placed) changes nothing that moves: the same inputs throw the same rider
// parts from the same places to the bit. Seen again, the very next frame
// shows the rider and the bike as a ride seen throughout does.
TEST(RiderCrash, AnUnseenRideThrowsTheRiderFromTheSamePoseToTheBit) {
    const PosedRide seen = posedRide(true, true, true);
    const PosedRide unseen = posedRide(false, false, true);
    ASSERT_EQ(seen.doll.size(), 10u);
    EXPECT_TRUE(seen.doll == unseen.doll) << "the doll is thrown from elsewhere";
    EXPECT_TRUE(seen.dollLater == unseen.dollLater) << "the doll falls elsewhere";
    EXPECT_TRUE(seen.bike == unseen.bike);
    const PosedRide shownAgain = posedRide(false, true, false);
    ASSERT_EQ(seen.pictures.size(), 8u);
    for (size_t i = 0; i < seen.pictures.size(); ++i)
        EXPECT_EQ(seen.pictures[i], shownAgain.pictures[i]) << "picture " << i;
}

// In free fall the doll falls under gravity like the bike does.
TEST(RiderCrash, TheDollFallsUnderGravity) {
    Crashed c(false);
    c.r.h.frames(1);
    c.crash->Crash();
    c.r.h.frames(1);
    auto doll = c.crash->ragdoll();
    ASSERT_FALSE(doll.empty());
    const float y0 = doll[0]->transform().position().y;
    const float v0 = doll[0]->GetComponent<physics::Rigidbody>()->velocity().y;
    c.r.h.seconds(1.f);
    const float fell = y0 - doll[0]->transform().position().y;
    EXPECT_NEAR(fell, 4.9f - v0, 0.6f);
}

// A bike that lands on its back throws its rider by itself and says so
// once; a bike riding upright, turning and jumping never does.
TEST(RiderCrash, ABikeLandingUpsideDownThrowsItsRiderAndAnUprightOneNever) {
    int told = 0;
    RiderCrash::crashedBySelf = [&] { ++told; };
    {
        Crashed c(true);
        c.r.drive(1, 0.5f, 0, 0, 4.f);
        c.r.drive(1, -0.8f, 0, 0, 3.f);
        // A drop on the wheels from 1.5 m.
        c.r.vc->ResetEuler(c.r.bike->transform().position() + Vec3(0, 1.5f, 0), {0, 0, 0});
        c.r.drive(0, 0, 0, 0, 2.f);
        EXPECT_FALSE(c.crash->crashed());
        EXPECT_EQ(told, 0);
        // On its back, just above the ground.
        c.r.vc->ResetEuler(c.r.bike->transform().position() * Vec3(1, 0, 1) + Vec3(0, 0.46f, 0), {0, 0, 180});
        c.r.drive(0, 0, 0, 0, 0.2f);
        EXPECT_TRUE(c.crash->crashed());
        c.r.drive(0, 0, 0, 0, 1.f);
        EXPECT_EQ(c.crash->ragdoll().size(), 10u);
    }
    RiderCrash::crashedBySelf = nullptr;
    EXPECT_EQ(told, 1);
}

}  // namespace
