// Each waypoint loop in a window, mid-lap with the arcade autopilot riding:
// the picture shows the sky above, the road under the bike in the middle of
// the lower half, and the HUD's lap and clock panels and pedals where the
// layout puts them.
#include <gtest/gtest.h>

#include "platform/desktop/ScreenshotSupport.h"
#include "testing/Harness.h"

using namespace shots;

namespace {

class LevelScreenshot : public ::testing::TestWithParam<const char*> {};

bool grey(Rgb c) {
    const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
    return hi - lo < 40 && hi > 40 && hi < 200;
}

TEST_P(LevelScreenshot, MidLapTheRoadRunsAheadUnderTheSkyWithTheHudOnTop) {
    const auto dir = engine::testing::makeTempDir("stuntbike-level-shot");
    const auto png = dir / "frame.png";
    // 15 s: the start sequence is over and the race is under way.
    const int rc = runGame(std::string("--autopilot --scene ") + GetParam() + " --frames 900 --width 640 --height 360",
                           png, dir / "data", dir / "log.txt");
    const std::string log = readAll(dir / "log.txt");
    EXPECT_EQ(rc, 1) << log;  // stopped at the picture, before the race was over
    EXPECT_NE(log.find("] race started"), std::string::npos) << log;
    const Picture p = load(png);
    std::filesystem::remove_all(dir);
    ASSERT_EQ(p.w, 640) << log;
    ASSERT_EQ(p.h, 360);
    // Sky: the top rows beside the panels are brighter than the road.
    const int sky = p.count(200, 60, 440, 80, [](Rgb c) { return brightness(c) > 330; });
    EXPECT_GT(sky, 240 * 20 / 3) << "the sky";
    // Road: grey asphalt ahead of and under the bike.
    const int road = p.count(240, 250, 400, 280, grey);
    EXPECT_GT(road, 160 * 30 / 3) << "the road";
    // The clock panel (dark, top centre) and the lap panel (dark, top left).
    EXPECT_LT(brightness(p.at(320 - 55, 20)), 250) << str(p.at(265, 20));
    EXPECT_LT(brightness(p.at(30, 20)), 250) << str(p.at(30, 20));
    // White digits on the clock.
    EXPECT_GT(p.count(280, 18, 360, 40, [](Rgb c) { return brightness(c) > 600; }), 20);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelScreenshot, ::testing::Values("Level_1", "Level_2", "Level_3", "Level_4"));

}  // namespace
