// The course zones and moving obstacles, acting on a real bike from its template.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "support/GameOptions.h"
#include "engine/Assets.h"
#include "foundation/GameTypes.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "testing/Harness.h"
#include "vehicle/TrackZones.h"
#include "vehicle_kit/VehicleController.h"

using engine::Vec3;
using engine::testing::Harness;
using vehicle_kit::VehicleController;

namespace {

// Exercises the zones and obstacles by calling their enter, leave and collision handlers by hand,
// or by stepping frames, and then reads the state they leave on the bike or on themselves. Tests
// that need a world build a fresh Course, whose constructor lays the ground, spawns the bike and
// runs one frame before any zone is added. The zone helper adds no collider of its own, so a test
// decides exactly when the bike is in or out. Two tests need no world and feed plain values to
// static functions.
Harness::Options opts() { return testsupport::gameOptions(); }

struct Course {
    Harness h{opts()};
    engine::GameObject* bike = nullptr;
    VehicleController* vc = nullptr;

    Course() {
        auto* g = h.world().CreateGameObject("Ground");
        // The box is 1 high and centred at -0.5, so its top lies at y = 0 and the bike, placed at
        // 0.75, starts above it.
        g->transform().setPosition({0, -0.5f, 0});
        g->AddComponent<physics::BoxCollider>()->size = {400, 1, 400};
        std::string err;
        auto t = h.world().assets().load<engine::Template>("templates/bikes/bike0.json", err);
        EXPECT_TRUE(t) << err;
        // The quaternion takes w first, so this is the identity: the bike faces along +z with a
        // yaw of 0.
        bike = h.world().Instantiate(*t, Vec3(0, 0.75f, 0), engine::Quat(1, 0, 0, 0));
        vc = bike->GetComponent<VehicleController>();
        // The tests write throttleInput themselves, so device input must not drive it as well.
        vc->useDeviceInput = false;
        h.frames(1);
    }
    // Makes a zone turned to a yaw in degrees, optionally under a parent. The world owns the
    // object, so the pointer is good only as long as the Course.
    template <class Z>
    Z* zone(float yaw = 0.f, engine::Transform* parent = nullptr) {
        auto* go = h.world().CreateGameObject("Zone", parent);
        go->transform().setEulerAngles({0, yaw, 0});
        return go->AddComponent<Z>();
    }
    void face(float yaw) { bike->transform().setEulerAngles({0, yaw, 0}); }
};

// The difference has to be taken round the circle: 350 in a zone at 10 is 20 degrees apart, not
// 340. Exactly 90 is already outside, as 100 in 10 shows, while 99 in 10 is 89 apart and counts.
TEST(DriftApproach, HeadingAlongIsWithinNinetyDegreesEitherWay) {
    const struct {
        float bike, zone;
        bool along;
    } cases[] = {{0, 0, true},     {89, 0, true},   {90, 0, false},  {180, 0, false},
                 {270, 0, false},  {271, 0, true},  {350, 10, true}, {10, 350, true},
                 {99, 10, true},   {100, 10, false}};
    for (auto& c : cases)
        EXPECT_EQ(AdjutSpeedAndTorqueForDrift::headingAlong(c.bike, c.zone), c.along)
            << c.bike << " in " << c.zone;
}

TEST(DriftApproach, CapsWhileInsideAndEveryExitRestoresTheWakeValues) {
    Course c;
    auto* first = c.zone<AdjutSpeedAndTorqueForDrift>(10.f);
    auto* second = c.zone<AdjutSpeedAndTorqueForDrift>(10.f);
    // 350 against the zones' 10 is 20 degrees apart across the wrap, so both zones take the bike
    // as heading along.
    c.face(350.f);
    first->playerEntered(*c.bike);
    EXPECT_EQ(c.vc->topSpeed, 60.f);
    EXPECT_EQ(c.vc->maxEngineTorque, 2500.f);
    EXPECT_TRUE(c.vc->nitroDisabled && c.vc->controlTaken);
    EXPECT_NEAR(c.vc->zoneHeading, 10.f, 1e-3f);
    second->playerEntered(*c.bike);
    // Zones keep no count of how many the bike is in, so the first exit undoes the cap even where
    // two overlap.
    first->playerLeft(*c.bike);  // still inside the second: the wake values are back anyway
    EXPECT_EQ(c.vc->topSpeed, c.vc->wakeTopSpeed);
    EXPECT_EQ(c.vc->maxEngineTorque, c.vc->wakeMaxEngineTorque);
    EXPECT_FALSE(c.vc->controlTaken);
    EXPECT_EQ(c.vc->zoneHeading, 0.f);
    // Across the zone: no cap, but the exit still restores.
    c.vc->topSpeed = 77.f;
    // 100 degrees against a zone at 0 is past the ninety-degree limit. The 77 set before it
    // differs from the cap of 60, so an unwanted cap would show.
    c.face(100.f);
    auto* across = c.zone<AdjutSpeedAndTorqueForDrift>(0.f);
    across->playerEntered(*c.bike);
    EXPECT_EQ(c.vc->topSpeed, 77.f);
    across->playerLeft(*c.bike);
    EXPECT_EQ(c.vc->topSpeed, c.vc->wakeTopSpeed);
    // Only "Player" counts.
    c.bike->tag = "Untagged";
    // Facing 0 in a zone at 0 would pass the heading check, which leaves the tag as the only
    // reason for the zone to ignore the bike.
    c.face(0.f);
    across->playerEntered(*c.bike);
    EXPECT_EQ(c.vc->topSpeed, c.vc->wakeTopSpeed);
}

TEST(DriftOut, SpinsTheBikeDownAndLeavesTheControlsOff) {
    Course c;
    c.vc->throttleInput = 1.f;
    // 120 frames are two seconds of full throttle, enough to be well above the speed at which the
    // drift ends.
    for (int i = 0; i < 120; ++i) {
        c.vc->throttleInput = 1.f;
        c.h.frames(1);
    }
    ASSERT_GT(c.vc->speed(), 20.f);
    auto* drift = c.zone<ManualPlayerDrift>();
    c.vc->throttleInput = 1.f;
    c.h.frames(1);
    drift->playerEntered(*c.bike);
    EXPECT_TRUE(drift->isPlayerIn);
    EXPECT_TRUE(c.vc->autoDrift);
    EXPECT_FALSE(c.vc->canControl);
    // Nobody calls playerLeft here: the zone clears isPlayerIn itself once the bike has slowed
    // down, and 20 seconds is the limit for that.
    ASSERT_TRUE(c.h.runUntil([&] { return !drift->isPlayerIn; }, 20.f));
    EXPECT_LE(c.vc->speed(), 2.f);
    EXPECT_FALSE(c.vc->autoDrift);
    EXPECT_FALSE(c.vc->canControl);  // stays off after the drift
    EXPECT_EQ(c.vc->topSpeed, c.vc->wakeTopSpeed);
}

TEST(DriftOut, ABikeBackingInOrStandingStillIsNotDrifted) {
    Course c;
    // The bike faces +z, so a velocity of -5 along z rolls it backwards into the zone.
    c.bike->GetComponent<physics::Rigidbody>()->setVelocity({0, 0, -5.f});
    c.h.frames(1);
    auto* drift = c.zone<ManualPlayerDrift>();
    c.h.frames(1);
    drift->playerEntered(*c.bike);
    EXPECT_FALSE(drift->isPlayerIn);
    EXPECT_TRUE(c.vc->canControl);
}

TEST(Carrier, TheBikeRidesAlongWithTheZonesParentWhileInside) {
    Course c;
    auto* platform = c.h.world().CreateGameObject("Platform");
    auto* tyre = c.zone<Tyre>(0.f, &platform->transform());
    tyre->playerEntered(*c.bike);
    // The bike is hung on the zone's parent, not on the zone, so it follows whatever moves the
    // platform. Leaving puts it back at the root of the scene, where it was spawned.
    EXPECT_EQ(c.bike->transform().parent(), &platform->transform());
    tyre->playerLeft(*c.bike);
    EXPECT_EQ(c.bike->transform().parent(), nullptr);
}

TEST(Lifter, GoesUpAndDownOrStopsForGoodWhereItsThresholdCannotBeReached) {
    // Each way turns half a unit before its end (towards zero), so a lifter
    // whose threshold lies beyond where it can go stops there for good.
    const struct {
        // For example, -1..2 turns at -0.5 and 1.5, while -2..0.5 turns at -1.5 and 0. In the
        // resting cases hi is not read.
        float min, max;
        bool cycles;
        float lo, hi;  // the turning heights, or where it rests (lo)
    } cases[] = {{-1.f, 2.f, true, -0.5f, 1.5f},
                 {-2.f, 0.5f, true, -1.5f, 0.f},
                 {0.f, 2.f, false, 0.f, 0.f},     // Min at 0 or above: rests at Min
                 {1.f, 3.f, false, 1.f, 1.f},
                 {-3.f, -1.f, false, -1.f, -1.f}};  // negative Max: rests at Max
    for (auto& k : cases) {
        Course c;
        auto* lift = c.zone<CarLifter>();
        lift->Min = k.min;
        lift->Max = k.max;
        lift->Speed = 2.f;
        lift->IsUp = true;
        // Lets the lifter get from its starting height into its cycle, or to its resting place,
        // before heights are recorded. The cycling cases span at most 2 units, about a second each
        // way at speed 2, so the next six seconds hold several turns.
        c.h.seconds(6.f);
        float lo = 1e9f, hi = -1e9f;
        for (int i = 0; i < 60 * 6; ++i) {
            c.h.frames(1);
            const float y = lift->transform().localPosition().y;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        SCOPED_TRACE(testing::Message() << k.min << ".." << k.max);
        // One frame's travel at speed 2. The lifter moves in whole frames, so it can pass a
        // turning height by up to this much.
        const float step = 2.f / 60.f;
        if (k.cycles) {
            EXPECT_NEAR(lo, k.lo, step);
            EXPECT_NEAR(hi, k.hi, step);
        } else {
            EXPECT_NEAR(lo, k.lo, 1e-4f);
            // The highest point is held against lo as well: a resting lifter must not have moved
            // at all during the recording.
            EXPECT_NEAR(hi, k.lo, 1e-4f);
        }
    }
}

TEST(Swing, StaysBetweenItsLimitsAndTurnsBack) {
    Course c;
    auto* s = c.zone<Limit_rotation>();
    s->Z = true;
    s->MinRotationValue = -30.f;
    s->MaxRotationValue = 30.f;
    s->SpeedValue = 2.f;
    // The swing turns back once it is within this many degrees of a limit, here past 28 or -28. It
    // eases towards the limit by a share of what is left, so it would not arrive there without
    // this margin.
    s->wait = 2.f;
    bool wentRight = false;
    for (int i = 0; i < 600; ++i) {
        c.h.frames(1);
        float z = s->transform().localEulerAngles().z;
        // Brings angles above 180 to their negative form, so 350 is compared as -10.
        if (z > 180.f) z -= 360.f;
        EXPECT_GT(z, -30.f);
        EXPECT_LT(z, 30.f);
        wentRight = wentRight || s->isRotateRight;
    }
    EXPECT_TRUE(wentRight);
}

// The swing's own short way to the angles it holds is the engine's
// conversion to the bit: on turns about z alone, zeros of either sign
// included; anything else is left to the engine.
TEST(Swing, ShortAnglesAboutZAreTheEnginesToTheBit) {
    // Comparing bit patterns tells -0 from 0, which float equality treats as the same.
    auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    std::vector<engine::Quat> aboutZ;
    for (float z = -180.f; z <= 180.f; z += 0.37f) {
        aboutZ.push_back(engine::quatFromEuler({0.f, 0.f, z}));
        aboutZ.push_back(engine::quatFromEuler({-0.f, -0.f, z}));
        aboutZ.push_back(engine::quatFromEuler({0.f, -0.f, z}));
        // Built from the axis directly, so that x and y can be given each pairing of zero signs
        // whatever quatFromEuler would yield.
        const engine::Quat a = glm::angleAxis(glm::radians(z), Vec3(0, 0, 1));
        for (float sx : {0.f, -0.f})
            for (float sy : {0.f, -0.f}) aboutZ.push_back(engine::Quat(a.w, sx, sy, a.z));
        aboutZ.push_back(engine::Quat(1.0004f * a.w, 0.f, -0.f, 1.0004f * a.z));  // not quite unit
    }
    for (const engine::Quat& q : aboutZ) {
        SCOPED_TRACE(testing::Message() << q.w << " " << q.x << " " << q.y << " " << q.z);
        const Vec3 full = engine::eulerFromQuat(q);
        // The 7 is a marker: anglesAboutZ fills in x and y only, and z has to come back untouched.
        Vec3 quick(7.f);
        ASSERT_TRUE(Limit_rotation::anglesAboutZ(q, quick));
        EXPECT_EQ(bits(quick.x), bits(full.x));
        EXPECT_EQ(bits(quick.y), bits(full.y));
        EXPECT_EQ(quick.z, 7.f);
    }
    // Turns about x or with a yaw, the zero quaternion, a NaN, and an x of 1e-30: even a part that
    // tiny is not a zero, so the short way must refuse it.
    const engine::Quat others[] = {engine::quatFromEuler({10.f, 0.f, 5.f}), engine::quatFromEuler({0.f, 30.f, -54.f}),
                                   engine::Quat(0.f, 0.f, 0.f, 0.f), engine::Quat(NAN, 0.f, 0.f, 0.f),
                                   engine::Quat(1.f, 1e-30f, 0.f, 0.f)};
    for (const engine::Quat& q : others) {
        Vec3 a(7.f);
        EXPECT_FALSE(Limit_rotation::anglesAboutZ(q, a)) << q.w << " " << q.x << " " << q.y << " " << q.z;
        // A refusal must leave the output as it was, so the caller can still fill it the full way.
        EXPECT_EQ(a, Vec3(7.f));
    }
}

// Frame by frame, a swing turns as the plain round trip through the engine's
// Euler angles turns it (read the angles, set one, write them back), to the
// bit of its rotation and of the angles it keeps: about z from rest and from
// a course's start angle, under a yaw, and about x.
TEST(Swing, TurnsToTheBitAsTheFullRoundTripWould) {
    auto bits = [](const engine::Quat& q) {
        return std::array<uint32_t, 4>{std::bit_cast<uint32_t>(q.w), std::bit_cast<uint32_t>(q.x),
                                       std::bit_cast<uint32_t>(q.y), std::bit_cast<uint32_t>(q.z)};
    };
    auto vbits = [](const Vec3& v) {
        return std::array<uint32_t, 3>{std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y),
                                       std::bit_cast<uint32_t>(v.z)};
    };
    const struct {
        Vec3 start;
        bool x, z;
    } cases[] = {{{0, 0, 0}, false, true}, {{0, 0, -54}, false, true}, {{-0.f, 0, 12}, false, true},
                 {{0, 30, -54}, false, true}, {{20, 0, 0}, true, false}, {{0, 0, 10}, true, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.start.x << " " << k.start.y << " " << k.start.z << " x " << k.x);
        Course c;
        auto* go = c.h.world().CreateGameObject("Swing");
        go->transform().setLocalEulerAngles(k.start);
        auto* s = go->AddComponent<Limit_rotation>();
        s->X = k.x;
        s->Z = k.z;
        s->MinRotationValue = -25.f;
        s->MaxRotationValue = 25.f;
        s->SpeedValue = 1.2f;
        s->wait = 2.f;
        c.h.frames(1);  // Start, and the first turn
        // The round trip, on a copy.
        engine::Quat q = go->transform().localRotation();
        // The copy takes over the swing's own state after its first frame, so both start level and
        // any later difference comes from the turning itself.
        float value = s->tempZValue;
        bool right = s->isRotateRight;
        int turned = 0;
        for (int i = 0; i < 900; ++i) {
            c.h.frames(1);
            Vec3 angles = engine::eulerFromQuat(q);
            // At 60 frames a second this is 1.2 / 60 = 0.02, so a swing at 0 heading for 25 moves
            // 0.5 in its next frame and a little less in each one after.
            const float t = std::clamp(c.h.world().time().deltaTime * s->SpeedValue, 0.f, 1.f);
            if (right) {
                value = value + (s->MinRotationValue - value) * t;
                if (value < s->MinRotationValue + s->wait) right = false;
            } else {
                value = value + (s->MaxRotationValue - value) * t;
                if (value > s->MaxRotationValue - s->wait) right = true;
            }
            // A value outside the limits goes on easing towards them but is not written to the
            // rotation, so such frames do not count as turned.
            if (value > s->MinRotationValue && value < s->MaxRotationValue) {
                if (s->X) angles.x = value;
                if (s->Z) angles.z = value;
                q = engine::quatFromEuler(angles);
                ++turned;
            }
            ASSERT_EQ(bits(go->transform().localRotation()), bits(q)) << "frame " << i;
            // The kept angles are compared on every frame, including those without a turn, where
            // they are simply what the rotation reads as.
            ASSERT_EQ(vbits(s->tempAngle), vbits(angles)) << "frame " << i;
            ASSERT_EQ(s->isRotateRight, right);
        }
        // Guards against a pass in which hardly anything moved. Out of 900 frames it leaves room
        // for those spent outside the limits.
        EXPECT_GT(turned, 800);
    }
}

TEST(Barrel, ExplodesOnceOnTheFirstPlayerHitAndGoesAwayWithItsHolder) {
    Course c;
    auto* holder = c.h.world().CreateGameObject("BarrelHolder");
    // Two units ahead of the bike, well inside the blast radius of 10 set below.
    holder->transform().setPosition({0, 0.5f, 2.f});
    auto* barrelObj = c.h.world().CreateGameObject("Barrel", &holder->transform());
    auto* barrel = barrelObj->AddComponent<BarrelsExplosion>();
    barrel->Force = 3000.f;
    barrel->Radius = 10.f;
    barrel->UpForce = 1.f;
    // The contact is put together by hand and passed straight to the handler, so no real collision
    // is needed.
    engine::Collision hit;
    hit.collider = c.bike->GetComponent<physics::BoxCollider>();
    hit.rigidbody = c.bike->GetComponent<physics::Rigidbody>();
    ASSERT_NE(hit.collider, nullptr);
    const Vec3 before = hit.rigidbody->velocity();
    barrel->OnCollisionEnter(hit);
    EXPECT_TRUE(barrel->isExplode);
    c.h.frames(2);
    EXPECT_GT(glm::length(hit.rigidbody->velocity() - before), 1.f);
    c.h.seconds(0.6f);
    EXPECT_EQ(c.h.find("BarrelHolder"), nullptr);

    // A first "Player" hit without a body uses the barrel up without an explosion.
    auto* other = c.h.world().CreateGameObject("Holder2");
    auto* b2 = c.h.world().CreateGameObject("Barrel2", &other->transform())->AddComponent<BarrelsExplosion>();
    // The collider still belongs to the bike, so the hit counts as the player's, but there is no
    // body to push.
    hit.rigidbody = nullptr;
    b2->OnCollisionEnter(hit);
    EXPECT_TRUE(b2->isExplode);
    c.h.seconds(1.f);
    // isExplode therefore means used up, not that a blast took place. The holder is still there
    // after a full second, longer than it took the first one to vanish.
    EXPECT_NE(c.h.find("Holder2"), nullptr);
}

}  // namespace
