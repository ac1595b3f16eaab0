// Every course of the ride's list on every bike, in the real "GamePlay" scene,
// ridden by the autopilot through the player's controls: it completes, needs
// no revival, finishes within reach of the course's par time, and after the
// finish the drift-out brings the bike to rest on the course with its engine off.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "course/CourseBuilder.h"
#include "engine/GameObject.h"
#include "gameplay/Autopilot.h"
#include "gameplay/RideFixture.h"
#include "gameplay/Spawner.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/BulletMath.h"
#include "physics/Rigidbody.h"
#include "vehicle_kit/MobileInput.h"
#include "vehicle_kit/VehicleController.h"

namespace {

using vehicle_kit::VehicleController;

constexpr int kCourses = 19;  // 17 career courses, then the yard and the barrel run

// Under the sanitizers a ride runs many times slower: there the slowest and
// the fastest bike stand for all five.
#if defined(__SANITIZE_ADDRESS__)
const std::vector<int> kBikes = {0, 4};
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
const std::vector<int> kBikes = {0, 4};
#else
const std::vector<int> kBikes = {0, 1, 2, 3, 4};
#endif
#else
const std::vector<int> kBikes = {0, 1, 2, 3, 4};
#endif

// A par is a good time, not the slowest bike's: every bike stays within this share of it.
constexpr float kParSlack = 1.6f;

struct Outcome {
    bool done = false, completed = false, fell = false;
    float levelTime = 0.f, par = 0.f;
    bool stopped = false;        // the drift-out ended and the engine is off
    bool onTheCourse = false;    // resting on one of the course's solid pieces
    engine::Vec3 rest{0.f};
    std::string log;
};

Outcome rideOne(int course, int bikeNo) {
    ridetest::Ride r;
    vehicle_kit::MobileInput::releaseAll();
    std::ostringstream log;
    Autopilot pilot(r.h.world(), log);
    r.h.prefs().SetInt("level_number", course);
    r.h.prefs().SetInt("BikeCostume", bikeNo);
    r.h.prefs().SetInt("TotalCash", 5000);  // a fall is seen, not the end of the ride
    GameManager& gm = r.start();
    Outcome o;
    if (auto* c = r.h.world().FindObjectOfType<course::Course>(); c && c->data) o.par = c->data->par;
    auto* v = dynamic_cast<VehicleController*>(gm.PlyScript.get());
    if (!v) return o;
    engine::Ref<VehicleController> bike(v);
    for (int i = 0; i < 60 * 400 && !pilot.done(); ++i) {
        pilot.beforeFrame();
        r.h.frames(1);
        if (!GameManager::_instance || !bike) continue;
        GameManager& g = *GameManager::_instance;
        if (g.IsLevelComplete && o.levelTime == 0.f) o.levelTime = g.HiddenTimer;
        if (g.IsLevelComplete && !o.stopped && !bike->autoDrift && !bike->engineRunning) {
            o.stopped = true;
            o.rest = bike->transform().position();
            // What the bike stands on: a solid piece of the built course.
            physics::RaycastHit hit;
            physics::RayQuery q;
            q.ignore = bike->rigidbody() ? bike->rigidbody()->bulletBody() : nullptr;
            if (physics::PhysicsWorld::of(r.h.world()).Raycast(o.rest + engine::Vec3(0, 1.f, 0), {0, -1, 0},
                                                                4.f, hit, q) &&
                hit.collider && !hit.collider->isTrigger) {
                const engine::GameObject* built = ChangePlayerInGamePlayTest::_instance
                                                      ? ChangePlayerInGamePlayTest::_instance->spawnedCourse()
                                                      : nullptr;
                for (const engine::Transform* t = &hit.collider->gameObject().transform(); t; t = t->parent())
                    if (built && &t->gameObject() == built) o.onTheCourse = true;
            }
        }
    }
    o.done = pilot.done();
    o.completed = pilot.completed();
    o.log = log.str();
    o.fell = o.log.find("] falling") != std::string::npos;
    return o;
}

class AllCourses : public ::testing::TestWithParam<int> {};

TEST_P(AllCourses, EveryBikeFinishesWithoutAFallNearParAndComesToRestOnTheRunOut) {
    const int course = GetParam();
    for (int bikeNo : kBikes) {
        SCOPED_TRACE(testing::Message() << "course " << course << ", bike " << bikeNo);
        const Outcome o = rideOne(course, bikeNo);
        ASSERT_TRUE(o.done) << o.log;
        EXPECT_TRUE(o.completed) << o.log;
        EXPECT_FALSE(o.fell) << o.log;
        if (o.par > 0.f) {
            EXPECT_LE(o.levelTime, o.par * kParSlack) << "par " << o.par;
        }
        EXPECT_TRUE(o.stopped) << "the drift-out never stopped the engine\n" << o.log;
        EXPECT_TRUE(o.onTheCourse) << "at rest at (" << o.rest.x << ", " << o.rest.y << ", " << o.rest.z << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Courses, AllCourses, ::testing::Range(0, kCourses),
                         [](const testing::TestParamInfo<int>& i) {
                             return i.param < 17 ? "Course" + std::to_string(i.param + 1)
                                                 : std::string(i.param == 17 ? "Yard" : "BarrelRun");
                         });

}  // namespace
