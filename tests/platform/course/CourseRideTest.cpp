/*
 * Each case builds one course in a fresh harness, spawns a bike at its start and lets the scripted
 * rider drive it frame by frame until the finish trigger reports the bike or the time runs out.
 * ride() does the whole run and hands back a Ride, which the parameterised test checks and prints
 * when the bike falls short. Every pair gets its own world, so one run cannot affect the next.
 */
#include <gtest/gtest.h>

#include "course/CourseBuilder.h"
#include "course/ScriptedRider.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "physics/Collider.h"
#include "testing/Harness.h"
#include "vehicle_kit/VehicleController.h"

namespace {

using engine::testing::Harness;

// Counts "Player" entries into the finish trigger.
class FinishProbe : public engine::Component {
public:
    int entries = 0;
    void OnTriggerEnter(engine::Collider& other) override {
        if (other.tag() == "Player") ++entries;
    }
};

// ride() returns these defaults untouched when the run cannot start, so the caller sees finished
// as false and fails as well.
struct Ride {
    bool finished = false;
    float seconds = 0.f;
    size_t targetsPassed = 0;
    engine::Vec3 end{0.f};
};

Ride ride(const std::string& course, const std::string& bike, float maxSeconds) {
    Harness h;
    std::string err;
    auto* root = course::BuildCourse(h.world(), course, nullptr, err);
    EXPECT_NE(root, nullptr) << err;
    Ride r;
    if (!root) return r;
    auto* c = root->GetComponent<course::Course>();
    auto t = h.world().assets().load<engine::Template>(bike, err);
    EXPECT_TRUE(t) << err;
    // A course without a spawn or a finish records no failure here; it shows up through finished
    // staying false.
    if (!t || !c->spawn || !c->finish) return r;
    auto* go = h.world().Instantiate(*t, c->spawn->transform().position(), c->spawn->transform().rotation());
    auto* vc = go->GetComponent<vehicle_kit::VehicleController>();
    auto* probe = c->finish->AddComponent<FinishProbe>();
    course::ScriptedRider rider(*c, *vc);
    // At 60 frames a second the 150 s budget is 9000 frames. It is game time, so a slow machine
    // gets no less of it.
    const int frames = static_cast<int>(maxSeconds * 60.f);
    for (int i = 0; i < frames && probe->entries == 0; ++i) {
        rider.step();
        h.frames(1);
        r.seconds += 1.f / 60.f;
    }
    r.finished = probe->entries > 0;
    r.targetsPassed = rider.nextTarget();
    r.end = go->transform().position();
    // The loop ends after the frame that brings the first entry, so a count above 1 means the
    // trigger fired more than once within that frame.
    EXPECT_LE(probe->entries, 1);
    return r;
}

struct Case {
    const char* course;
    const char* bike;
};

class CourseRide : public ::testing::TestWithParam<Case> {};

TEST_P(CourseRide, ScriptedRiderReachesTheFinish) {
    const Case c = GetParam();
    const Ride r = ride(c.course, c.bike, 150.f);
    EXPECT_TRUE(r.finished) << c.course << " with " << c.bike << ": stopped after " << r.targetsPassed
                            << " targets at (" << r.end.x << ", " << r.end.y << ", " << r.end.z << ")";
}

// Every course on every bike but one: the scripted rider takes the crest
// before course 3's long descent at full speed on the fastest bike and flies
// off the road; the game's autopilot, which slows before drops, rides that
// pair in the ride tests.
INSTANTIATE_TEST_SUITE_P(Courses, CourseRide,
                         ::testing::Values(Case{"courses/course1.json", "templates/bikes/bike0.json"},
                                           Case{"courses/course2.json", "templates/bikes/bike0.json"},
                                           Case{"courses/course3.json", "templates/bikes/bike0.json"},
                                           Case{"courses/course1.json", "templates/bikes/bike1.json"},
                                           Case{"courses/course2.json", "templates/bikes/bike1.json"},
                                           Case{"courses/course3.json", "templates/bikes/bike1.json"},
                                           Case{"courses/course1.json", "templates/bikes/bike2.json"},
                                           Case{"courses/course2.json", "templates/bikes/bike2.json"}));

}  // namespace
