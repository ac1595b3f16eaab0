#include <gtest/gtest.h>

#include <cstring>

#include "BikeRig.h"
#include "course/CourseBuilder.h"
#include "course/ScriptedRider.h"
#include "engine/Input.h"
#include "physics/Rigidbody.h"
#include "vehicle_kit/MobileInput.h"

namespace {

using engine::Vec3;
using testsupport::BikeRig;
using vehicle_kit::MobileInput;
using vehicle_kit::MobileInputMode;

TEST(Bike, FullThrottleOnFlatGroundReachesAndHoldsTopSpeedUpright) {
    BikeRig r;
    const float top = r.vc->topSpeed;
    float minUp = 1.f, lowest = 1e9f, highest = 0.f;
    for (int s = 0; s < 30; ++s) {
        r.drive(1, 0, 0, 0, 0.5f);
        minUp = std::min(minUp, r.upDot());
        if (s >= 20) {  // from 10 s on
            lowest = std::min(lowest, r.vc->speed());
            highest = std::max(highest, r.vc->speed());
        }
    }
    EXPECT_GT(minUp, 0.99f);  // no wheelie, no tip-over
    EXPECT_GT(lowest, top - 3.f);
    EXPECT_LT(highest, top + 1.f);
    EXPECT_TRUE(r.vc->wheel(0).grounded && r.vc->wheel(1).grounded);
}

// Zones change the top speed while the bike rides: it follows both ways.
TEST(Bike, FollowsARaisedAndALoweredTopSpeed) {
    BikeRig r;
    r.drive(1, 0, 0, 0, 10.f);
    const float top = r.vc->topSpeed;
    struct Step {
        float top;
    };
    for (float wanted : {top + 20.f, top - 40.f, top}) {
        SCOPED_TRACE(wanted);
        r.vc->topSpeed = wanted;
        r.drive(1, 0, 0, 0, 12.f);
        EXPECT_NEAR(r.vc->speed(), wanted, 3.f);
    }
}

TEST(Bike, MoreTorquePullsHarder) {
    auto speedAfter = [](float torque) {
        BikeRig r;
        r.vc->maxEngineTorque = torque;
        r.drive(1, 0, 0, 0, 2.f);
        return r.vc->speed();
    };
    EXPECT_GT(speedAfter(3000.f), speedAfter(1500.f) + 5.f);
}

TEST(Bike, TheHandbrakeBringsItToRest) {
    BikeRig r;
    r.drive(1, 0, 0, 0, 8.f);
    ASSERT_GT(r.vc->speed(), 80.f);
    r.drive(0, 0, 0, 1, 10.f);
    EXPECT_LT(r.vc->speed(), 0.5f);
    const Vec3 p = r.bike->transform().position();
    r.drive(0, 0, 0, 1, 2.f);  // and stays there
    EXPECT_LT(glm::length(r.bike->transform().position() - p), 0.05f);
    EXPECT_GT(r.upDot(), 0.99f);
}

TEST(Bike, CountsTouchdownsAfterAFlightWithTheirImpact) {
    BikeRig r;
    r.drive(0, 0, 0, 0, 1.f);  // settle on the ground (it spawns a little above it)
    const int before = r.vc->landings();
    EXPECT_EQ(r.vc->airTime(), 0.f);
    float impact[2] = {};
    for (int i = 0; i < 2; ++i) {
        const float drop = i == 0 ? 1.f : 4.f;
        r.vc->ResetEuler(r.bike->transform().position() + Vec3(0, drop, 0), Vec3(0));
        r.drive(0, 0, 0, 0, 0.1f);
        EXPECT_GT(r.vc->airTime(), 0.05f);
        r.drive(0, 0, 0, 0, 2.f);
        EXPECT_EQ(r.vc->landings(), before + i + 1);
        EXPECT_EQ(r.vc->airTime(), 0.f);
        impact[i] = r.vc->lastLandingImpact();
        // Free fall from the drop: v = sqrt(2 g h), a little less for the drag.
        EXPECT_NEAR(impact[i], std::sqrt(2.f * 9.81f * drop), 1.2f) << drop;
    }
    EXPECT_GT(impact[1], impact[0] * 1.6f);
    // Bumps shorter than a flight are no touchdowns.
    r.vc->ResetEuler(r.bike->transform().position() + Vec3(0, 0.02f, 0), Vec3(0));
    r.drive(0, 0, 0, 0, 1.f);
    EXPECT_EQ(r.vc->landings(), before + 2);
}

TEST(Bike, TurnsTheWayItIsSteeredAndLeansIntoTheTurn) {
    for (float steer : {1.f, -1.f}) {
        SCOPED_TRACE(steer);
        BikeRig r;
        r.drive(1, 0, 0, 0, 4.f);
        r.drive(1, steer, 0, 0, 1.5f);
        const Vec3 fwd = r.bike->transform().forward();
        EXPECT_GT(fwd.x * steer, 0.3f);                  // heading turned towards the steer
        EXPECT_GT(r.vc->leanAngle() * steer, 10.f);      // leaning into it
        EXPECT_GT(r.bike->transform().right().y * -steer, 0.05f);  // the body too, a little
        EXPECT_GT(r.upDot(), 0.9f);
    }
}

TEST(Bike, WithPlayerControlOffItIgnoresThePlayerAndHoldsTheHandbrake) {
    BikeRig r;
    r.vc->useDeviceInput = true;
    MobileInput::releaseAll();
    r.h.holdKey(engine::Key::Up);
    r.h.seconds(4.f);
    const float riding = r.vc->speed();
    ASSERT_GT(riding, 30.f);  // the player's throttle works while in control
    r.vc->canControl = false;
    MobileInput::throttle = true;
    MobileInput::right = true;
    r.h.seconds(8.f);
    EXPECT_LT(r.vc->speed(), 0.5f);
    EXPECT_EQ(r.vc->throttleInput, 0.f);
    EXPECT_EQ(r.vc->steerInput, 0.f);
    EXPECT_EQ(r.vc->handbrakeInput, 1.f);
    MobileInput::releaseAll();
    r.h.releaseKey(engine::Key::Up);
}

TEST(Bike, PedalsAndTiltSteer) {
    BikeRig r;
    r.vc->useDeviceInput = true;
    MobileInput::releaseAll();
    MobileInput::mode = MobileInputMode::Buttons;
    r.vc->ThrottlePress();
    r.vc->RightPress();
    r.h.seconds(1.f);
    EXPECT_EQ(r.vc->throttleInput, 1.f);
    EXPECT_GT(r.vc->steerInput, 0.9f);
    r.vc->RightRelease();
    r.vc->LeftPress();
    r.h.seconds(1.f);
    EXPECT_LT(r.vc->steerInput, -0.9f);
    r.vc->LeftRelease();
    // Tilt: the phone's sideways tilt is the handlebar.
    MobileInput::mode = MobileInputMode::Tilt;
    r.h.world().input().setAcceleration({-MobileInput::tiltFullLock * 0.5f, -1, 0});
    r.h.frames(1);
    EXPECT_NEAR(r.vc->steerInput, -0.5f, 1e-4f);
    r.vc->ThrottleRelease();
    r.h.frames(1);
    EXPECT_EQ(r.vc->throttleInput, 0.f);
    MobileInput::mode = MobileInputMode::Buttons;
    MobileInput::releaseAll();
}

// The state of a ride, bit for bit.
uint64_t stateHash(BikeRig& r) {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const float* f, int n) {
        for (int i = 0; i < n; ++i) {
            uint32_t u;
            std::memcpy(&u, &f[i], 4);
            h = (h ^ u) * 1099511628211ull;
        }
    };
    const Vec3 p = r.bike->transform().position();
    const engine::Quat q = r.bike->transform().rotation();
    const Vec3 v = r.rb().velocity(), w = r.rb().angularVelocity();
    mix(&p.x, 3);
    mix(&q.x, 4);
    mix(&v.x, 3);
    mix(&w.x, 3);
    for (int i = 0; i < 2; ++i) mix(&r.vc->wheel(i).compression, 1);
    return h;
}

void script(BikeRig& r) {
    r.drive(1, 0, 0, 0, 3.f);
    r.drive(1, 0.6f, 0, 0, 1.5f);
    r.drive(0.5f, -0.4f, 0, 0, 1.f);
    r.drive(0, 0, 1, 0, 1.f);
    r.drive(1, 0, 0, 1, 1.f);
    r.drive(1, 0.2f, 0, 0, 2.f);
}

TEST(Bike, SameInputsGiveTheSameRideFreshAndAfterAReset) {
    const Vec3 start(0, 0.75f, -900.f);
    const engine::Quat facing(1, 0, 0, 0);
    auto freshRide = [&] {
        BikeRig r;
        r.vc->Reset(start, facing);
        script(r);
        return stateHash(r);
    };
    const uint64_t fresh = freshRide();
    EXPECT_EQ(freshRide(), fresh);
    BikeRig r;
    // Ride somewhere else first, crash into the ground at speed, then respawn.
    r.drive(1, 0.8f, 0, 0, 6.f);
    r.rb().setAngularVelocity({3, 1, 2});
    r.drive(1, -1, 0, 1, 2.f);
    r.vc->Reset(start, facing);
    EXPECT_EQ(r.rb().velocity(), Vec3(0));
    EXPECT_FALSE(r.vc->wheel(0).grounded);
    script(r);
    EXPECT_EQ(stateHash(r), fresh);
}

TEST(Bike, ClimbsTheRampsOfACourse) {
    // Course 2 starts with a long 5 m climb.
    engine::testing::Harness h;
    std::string err;
    auto* root = course::BuildCourse(h.world(), "courses/course2.json", nullptr, err);
    ASSERT_NE(root, nullptr) << err;
    auto* c = root->GetComponent<course::Course>();
    auto t = h.world().assets().load<engine::Template>("templates/bikes/bike0.json", err);
    auto* go = h.world().Instantiate(*t, c->spawn->transform().position(), c->spawn->transform().rotation());
    auto* vc = go->GetComponent<vehicle_kit::VehicleController>();
    course::ScriptedRider rider(*c, *vc);
    float highest = -1e9f;
    for (int i = 0; i < 60 * 8; ++i) {
        rider.step();
        h.frames(1);
        highest = std::max(highest, go->transform().position().y);
    }
    EXPECT_GT(highest, 5.f);
    EXPECT_GT(glm::dot(go->transform().up(), Vec3(0, 1, 0)), 0.9f);
}

}  // namespace

namespace {

using vehicle_kit::VehicleController;

// The drift-out: handbrake and full lock one way until the bike has all but
// stopped, then everything the zones changed goes back to its wake-time value.
TEST(BikeDrift, SpinsDownAndRestoresTheWakeTimeSetup) {
    struct Case {
        int bikeNumber;
        bool runComplete;
    };
    for (Case c : {Case{0, false}, Case{1, false}, Case{0, true}, Case{1, true}}) {
        SCOPED_TRACE(c.bikeNumber * 10 + c.runComplete);
        VehicleController::currentBikeNumber = [&] { return c.bikeNumber; };
        VehicleController::runCompleted = [&] { return c.runComplete; };
        testsupport::BikeRig r;
        VehicleController& v = *r.vc;
        const Vec3 com = v.centerOfMass->transform().localPosition();
        r.drive(1, 0, 0, 0, 4.f);
        // What a drift approach zone and a drift-out zone leave behind.
        v.topSpeed = 60.f;
        v.maxEngineTorque = 2500.f;
        v.controlTaken = true;
        v.zoneHeading = 30.f;
        v.steeringCorrection = 0.4f;
        v.centerOfMass->transform().setLocalPosition(com + Vec3(0, -0.1f, 0));
        v.autoDrift = true;
        v.canControl = false;
        bool sawAssistOff = false;
        int frames = 0;
        while (v.autoDrift && frames++ < 60 * 20) {
            v.DriftStep();
            if (v.autoDrift) {
                EXPECT_EQ(v.handbrakeInput, 1.f);
                EXPECT_EQ(std::fabs(v.steerInput), 1.f);
                EXPECT_EQ(v.steerInput > 0, v.driftDirectionValue > 0.5f);
                EXPECT_EQ(v.throttleInput, 0.f);
                sawAssistOff = sawAssistOff || !v.steeringHelper;
            }
            r.h.frames(1);
        }
        ASSERT_FALSE(v.autoDrift) << "still drifting at " << v.speed();
        EXPECT_LE(v.speed(), 2.f);
        EXPECT_EQ(sawAssistOff, c.bikeNumber == 1);
        EXPECT_TRUE(v.steeringHelper);
        EXPECT_FALSE(v.driftDirectionChosen);
        EXPECT_EQ(v.topSpeed, v.wakeTopSpeed);
        EXPECT_EQ(v.maxEngineTorque, v.wakeMaxEngineTorque);
        EXPECT_EQ(v.centerOfMass->transform().localPosition(), v.wakeCenterOfMass);
        EXPECT_EQ(v.zoneHeading, 0.f);
        EXPECT_EQ(v.steeringCorrection, 0.f);
        EXPECT_FALSE(v.controlTaken);
        EXPECT_EQ(v.engineRunning, !c.runComplete);
        EXPECT_FALSE(v.canControl);  // stays with the zone's choice
        // Without the drift switch the step does nothing.
        v.throttleInput = 0.3f;
        v.DriftStep();
        EXPECT_EQ(v.throttleInput, 0.3f);
    }
    VehicleController::currentBikeNumber = nullptr;
    VehicleController::runCompleted = nullptr;
}

// The drift-out must bring every bike to rest, from any speed it reaches, on
// a short stretch of road: it is what ends a completed run.
TEST(BikeDrift, EveryBikeSpinsDownFromTopSpeedWithinAShortRunOut) {
    for (int bikeNo = 0; bikeNo < 5; ++bikeNo)
        for (float steer : {0.2f, 0.8f}) {  // the random direction: either way
            SCOPED_TRACE(testing::Message() << "bike " << bikeNo << ", direction " << steer);
            testsupport::BikeRig r("templates/bikes/bike" + std::to_string(bikeNo) + ".json");
            VehicleController& v = *r.vc;
            r.drive(1, 0, 0, 0, 14.f);
            ASSERT_GT(v.speed(), v.topSpeed - 5.f);
            const Vec3 start = r.bike->transform().position();
            v.autoDrift = true;
            v.canControl = false;
            v.driftDirectionChosen = true;
            v.driftDirectionValue = steer;
            int frames = 0;
            float minUp = 1.f;
            while (v.autoDrift && frames++ < 60 * 12) {
                v.DriftStep();
                // The drift's own inputs, untouched by whatever slows it down.
                if (v.autoDrift) {
                    EXPECT_EQ(v.handbrakeInput, 1.f);
                    EXPECT_EQ(v.brakeInput, 0.f);
                    EXPECT_EQ(v.throttleInput, 0.f);
                }
                r.h.frames(1);
                minUp = std::min(minUp, r.upDot());
            }
            ASSERT_FALSE(v.autoDrift) << "still drifting at " << v.speed() << " km/h";
            EXPECT_LT(frames, 60 * 5) << "took " << frames / 60.f << " s";
            const Vec3 moved = r.bike->transform().position() - start;
            EXPECT_LT(glm::length(moved), 85.f);  // along the run-out
            EXPECT_LT(std::fabs(moved.x), 25.f);  // and not far off to the side
            EXPECT_GT(minUp, 0.7f);               // on its wheels throughout
        }
}

TEST(BikeDrift, WithoutTheGameHooksItStillEnds) {
    testsupport::BikeRig r;
    r.vc->autoDrift = true;
    r.vc->canControl = false;
    for (int i = 0; i < 10 && r.vc->autoDrift; ++i) {
        r.vc->DriftStep();
        r.h.frames(1);
    }
    EXPECT_FALSE(r.vc->autoDrift);  // at rest: over in the first step
    EXPECT_TRUE(r.vc->engineRunning);
}

}  // namespace

namespace {

using engine::Vec3;
using testsupport::BikeRig;

// The centre of mass follows its marker on the bike, and only the marker:
// far from the origin, where world positions are coarse, riding does not
// shake it (each change would rebuild the body).
TEST(VehicleController, TheCentreOfMassFollowsItsMarkerNotTheRidesRoundingFarOut) {
    BikeRig r("templates/bikes/bike0.json", false);
    auto* g = r.h.world().CreateGameObject("FarGround");
    g->transform().setPosition({0, -0.5f, 6000.f});
    g->AddComponent<physics::BoxCollider>()->size = {60, 1, 3000};
    r.vc->Reset({0, 0.75f, 4800.f}, engine::Quat(1, 0, 0, 0));
    r.drive(0.f, 0.f, 0.f, 0.f, 0.5f);
    const Vec3 com = r.rb().centerOfMass;
    for (int i = 0; i < 20; ++i) {
        r.drive(1.f, 0.3f * std::sin(float(i)), 0.f, 0.f, 0.5f);
        ASSERT_EQ(r.rb().centerOfMass, com) << "after " << (i + 1) * 0.5f << " s at z " << r.bike->transform().position().z;
    }
    EXPECT_GT(r.bike->transform().position().z, 4900.f);
    // Moving the marker moves it.
    engine::GameObject* marker = r.vc->centerOfMass.get();
    ASSERT_NE(marker, nullptr);
    marker->transform().setLocalPosition(marker->transform().localPosition() + Vec3(0, -0.1f, 0));
    r.drive(1.f, 0.f, 0.f, 0.f, 0.1f);
    EXPECT_NEAR(r.rb().centerOfMass.y, com.y - 0.1f, 1e-3f);
}

}  // namespace
