// Determinism on every course of the ride's list: the autopilot's ride on
// bike 0 is recorded, kept as the best run, and replayed in a fresh game; the
// replay ends with the same level time to the bit, the same checkpoints, the
// same number of physics steps, and the bike on the recorded poses all the
// way. A change that makes the same inputs ride differently fails here.
#include <gtest/gtest.h>

#include "gameplay/ReplayFixture.h"

namespace {

constexpr int kCourses = 19;  // 17 career courses, then the yard and the barrel run

class ReplayAllCourses : public ::testing::TestWithParam<int> {};

TEST_P(ReplayAllCourses, TheAutopilotsRideReplaysToTheBit) {
    const replaytest::Recorded rec = replaytest::record({.course = GetParam(), .meddle = {}});
    ASSERT_TRUE(rec.completed) << rec.log;
    ASSERT_TRUE(rec.best.has_value()) << rec.log;
    EXPECT_GT(rec.best->poses.size(), 10u);
    replaytest::expectSameRide(*rec.best, replaytest::play(*rec.best));
}

INSTANTIATE_TEST_SUITE_P(Courses, ReplayAllCourses, ::testing::Range(0, kCourses),
                         [](const testing::TestParamInfo<int>& i) {
                             return i.param < 17 ? "Course" + std::to_string(i.param + 1)
                                                 : std::string(i.param == 17 ? "Yard" : "BarrelRun");
                         });

}  // namespace
