// The arcade autopilot through the executable: `--autopilot --scene Level_N`.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/RunExe.h"
#include "testing/Harness.h"

namespace {

testsupport::ExeResult run(const std::string& args) {
    return testsupport::runHeadlessInTempData(args, "stuntbike-arcade-cli");
}

TEST(ArcadePilotCli, RidesTheLoopsLapsPrintsEachLapAndExitsZero) {
    const auto r = run("--autopilot --scene Level_2");
    EXPECT_EQ(r.code, 0) << r.out;
    // Only the presence of each piece is checked, not the order.
    for (const char* line : {"] riding", "] race started", "] lap 1: 00 : ", "] lap 2: 00 : ", "] race complete: ",
                             "simulated "})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_EQ(r.out.find("wrong way"), std::string::npos) << r.out;
    // The race is two laps long, so a third lap line would mean the ride went on past its end.
    EXPECT_EQ(r.out.find("] lap 3"), std::string::npos) << r.out;
}

TEST(ArcadePilotCli, ATimeOutBeforeTheLastLapExitsNonZeroAndSaysWhere) {
    const auto r = run("--autopilot --scene Level_1 --seconds 30");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("] lap 1: "), std::string::npos) << r.out;
    // The limit is in simulated time at 60 frames a second: 30 seconds give 30 * 60 = 1800 frames.
    EXPECT_NE(r.out.find("gave up after 1800 frames with 1 laps ridden at ("), std::string::npos) << r.out;
}

TEST(ArcadePilotCli, TheStuntCoursesOptionsAreRefusedOnALoop) {
    // Code 2 marks refused options, apart from the 1 that a ride which gave up returns in the test
    // above.
    EXPECT_EQ(run("--autopilot --scene Level_1 --course 2").code, 2);
}

}  // namespace
