// The headless autopilot through the executable, as the play script runs it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/RunExe.h"
#include "testing/Harness.h"

namespace {

using CliRun = testsupport::ExeResult;

CliRun run(const std::string& args) { return testsupport::runHeadlessInTempData(args, "stuntbike-autopilot"); }

TEST(AutopilotCli, RidesACourseToTheEndAndReportsItsPhasesAndTimes) {
    const CliRun r = run("--autopilot --course 1 --bike 2");
    EXPECT_EQ(r.code, 0) << r.out;
    for (const char* line : {"] riding", "] checkpoint saved (1)", "] finish", "] fireworks",
                             "] result: completed", "title: Level Complete", "total: ", "] next",
                             "simulated "})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // The times come last.
    EXPECT_EQ(r.out.rfind("simulated "), r.out.rfind('\n', r.out.size() - 2) + 1) << r.out;
}

TEST(AutopilotCli, ACourseThatDoesNotLoadEndsTheRunAtOnceWithItsReason) {
    namespace fs = std::filesystem;
    const fs::path assets = engine::testing::makeTempDir("stuntbike-broken-assets");
    // The damage is done to a copy, so the assets the other tests read stay whole.
    fs::copy(STUNTBIKE_ASSETS_DIR, assets, fs::copy_options::recursive);
    // The option counts courses from 0 and the files from 1, so course 1 reads course2.json. The
    // text stops inside an open array and cannot parse. The temporary stream closes at the end of
    // this statement, so the file is complete before the executable starts.
    std::ofstream(assets / "courses" / "course2.json") << "{ \"pieces\": [";
    const CliRun r = run("--autopilot --course 1 --assets-dir '" + assets.string() + "'");
    // Removed ahead of the checks, so a failed assertion leaves no folder behind.
    fs::remove_all(assets);
    EXPECT_NE(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("the ride cannot start: "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("] riding"), std::string::npos) << r.out;
    // At once: within the first frames, not after the autopilot's time limit.
    EXPECT_EQ(r.out.find("gave up"), std::string::npos) << r.out;
    // The marker is ten characters long, so the number starts at sim + 10. The assertion below
    // must come first, since substr needs a real position. At 60 frames a second, 0.5 is 30
    // frames.
    const size_t sim = r.out.find("simulated ");
    ASSERT_NE(sim, std::string::npos) << r.out;
    EXPECT_LT(std::stod(r.out.substr(sim + 10)), 0.5) << r.out;
}

TEST(AutopilotCli, OptionsOnlyWithTheAutopilot) {
    EXPECT_NE(run("--course 1").code, 0);
}

}  // namespace
