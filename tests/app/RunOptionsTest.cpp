// The run options of the executable: bad values are refused with a reason,
// before anything is written to the saved data.
#include <gtest/gtest.h>

#include <filesystem>

#include "gameplay/PilotRun.h"
#include "support/RunExe.h"
#include "testing/Harness.h"

namespace {

// Each row runs the executable itself in a fresh data directory and checks three things: a
// non-zero exit, the reason in the output, and no prefs.db left behind. The reason is matched as a
// substring, so a row may give just its opening words, or only "excludes" where two options clash.
TEST(RunOptions, BadValuesAreRefusedAndNothingIsWritten) {
    struct Case {
        const char* args;
        const char* says;
    };
    // 1e999 is too large for a double, so it is refused with the same words as inf. -1 is finite
    // but gets that message too, while --frames has wording of its own.
    const Case cases[] = {
        {"--headless --seconds -1", "--seconds: must be a finite number"},
        {"--headless --seconds nan", "--seconds: must be a finite number"},
        {"--headless --seconds inf", "--seconds: must be a finite number"},
        {"--headless --seconds 1e999", "--seconds: must be a finite number"},
        {"--headless --frames -3", "--frames: must be 0 or more"},
        {"--headless --log-level bogus", "--log-level: bogus not in"},
        {"--headless --autopilot --course 99", "--course must be from 0 to "},
        {"--headless --autopilot --course -1", "--course must be from 0 to "},
        {"--headless --autopilot --bike 5", "--bike must be from 0 to 4"},
        {"--headless --autopilot --career 0", "--career"},
        {"--headless --autopilot --career 2 --course 1", "excludes"},
        {"--headless --window 1280", "--window: must be WIDTHxHEIGHT"},
        {"--headless --window 1280x20", "--window: must be WIDTHxHEIGHT"},
        {"--headless --window x720", "--window: must be WIDTHxHEIGHT"},
        {"--headless --window 800x600 --width 900", "excludes"},
        {"--headless --ride-panel bogus", "unknown panel bogus"},
        {"--headless --ride-panel pause --autopilot", "excludes"},
    };
    for (const Case& c : cases) {
        const auto dir = engine::testing::makeTempDir("stuntbike-opts");
        const auto r = testsupport::runExe(std::string(c.args) + " --data-dir " + dir.string());
        EXPECT_NE(r.code, 0) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << "\n" << r.out;
        // This has to be looked at before the directory is removed, or it would pass whatever the
        // run had written.
        EXPECT_FALSE(std::filesystem::exists(dir / "prefs.db")) << c.args;
        std::filesystem::remove_all(dir);
    }
}

TEST(RunOptions, SecondsAndFramesBoundTheAutopilot) {
    const auto dir = engine::testing::makeTempDir("stuntbike-opts");
    // Both runs share this directory, and it is removed only after the second.
    const std::string dd = " --log-level off --data-dir " + dir.string();
    // The ride takes over 30 s: stopped early, it has not completed.
    auto r = testsupport::runExe("--headless --autopilot --course 0 --seconds 3" + dd);
    // A ride cut short is told apart by exit code 1, and the closing line shows which bound ended
    // it: 3.00 s here, 30 frames in the career run below.
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("simulated 3.00 s"), std::string::npos) << r.out;
    r = testsupport::runExe("--headless --autopilot --career 1 --frames 30" + dd);
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("stopped after 30 frames"), std::string::npos) << r.out;
    std::filesystem::remove_all(dir);
}

TEST(RunOptions, TheClockStopsBeforeTheFirstFrameThatIsNotTimed) {
    engine::testing::Harness h;
    // The predicate counts its own calls through this reference: calls 1 to 60 answer true and
    // call 61 is the first false, so 60 frames of 1/60 s are timed.
    int asked = 0;
    // Timed for 60 frames of 120: the closing line's game time is the first 60's.
    PilotLoop loop = runPilotFrames(h.world(), [] { return true; }, 100, 120, [&] { return ++asked <= 60; });
    EXPECT_EQ(loop.frames, 120);
    EXPECT_NEAR(loop.simulatedSeconds, 1.0, 1e-4);
    // The world ran all 120 frames, 2.0 s, although only 1.0 s of it was counted.
    EXPECT_NEAR(h.world().time().unscaledTime, 2.0, 1e-4);
    EXPECT_GT(loop.wallSeconds, 0.0);
    // Without it the clock runs to the end.
    loop = runPilotFrames(h.world(), [] { return true; }, 100, 30);
    // The second call goes on in the same world, so the figure is the world's total, 2.0 + 30/60 =
    // 2.5 s, and not the 0.5 s of this call alone.
    EXPECT_EQ(loop.simulatedSeconds, h.world().time().unscaledTime);
    EXPECT_NEAR(loop.simulatedSeconds, 2.5, 1e-4);
}

TEST(RunOptions, WallClockToThreeSignificantDigits) {
    const std::pair<double, const char*> cases[] = {
        {1234.0, "1230"}, {31.24, "31.2"}, {0.4567, "0.457"}, {999.6, "1000"},
        {9.996, "10.0"},  {5.0, "5.00"},   {0.0, "0"},
    };
    for (auto [v, want] : cases) EXPECT_EQ(threeSignificant(v), want) << v;
    // 46.8 / 0.0312 = 1500, and 0.0312 s is written in milliseconds.
    EXPECT_EQ(pilotTimes(46.8, 0.0312), "simulated 46.80 s, wall-clock 31.2 ms (1500x real time)");
}

}  // namespace
