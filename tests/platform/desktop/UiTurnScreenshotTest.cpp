// UI images turned about z, drawn by the game in a window: two tall thin red
// bars, each with its pivot at its foot. The left one is not turned and stands
// as laid out; the right one is turned by +90 degrees, so it lies on its side,
// pointing left from its foot (counter-clockwise), and its green child at its
// tip goes round with it. Needs a display (CI runs the suite under xvfb-run -a)
// or SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "platform/desktop/ScreenshotSupport.h"
#include "testing/Harness.h"

using namespace shots;

namespace {

bool red(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool green(Rgb c) { return c.g > 200 && c.r < 60 && c.b < 60; }

TEST(UiTurnScreenshot, ATurnedImageTurnsAboutItsPivotWithItsChildrenAndAnUnturnedOneStaysAsLaidOut) {
    const auto dir = engine::testing::makeTempDir("stuntbike-uiturn-shot");
    const auto assets = dir / "assets";
    std::filesystem::create_directories(assets / "scenes");
    for (const auto& e : std::filesystem::directory_iterator(TEST_ASSETS_DIR))
        if (e.path().filename() != "scenes") std::filesystem::create_directory_symlink(e.path(), assets / e.path().filename());
    std::ofstream(assets / "scenes" / "build.json") << R"({ "scenes": ["Bars"] })";
    // 640 x 360 points, one point a pixel. Each bar is 20 x 120 with its foot
    // 60 below the middle: the left foot at (160, 240) from the top-left, the
    // right one at (480, 240).
    const char* bar = R"(
        { "name": "%s", "rotation": [0, 0, %s], "components": [
            { "type": "RectTransform", "fields": { "anchoredPosition": [%s, -60], "sizeDelta": [20, 120],
                                                   "pivot": [0.5, 0] } },
            { "type": "Image", "fields": { "color": [1, 0, 0, 1] } } ],
          "children": [
            { "name": "Tip", "components": [
                { "type": "RectTransform", "fields": { "anchorMin": [0.5, 1], "anchorMax": [0.5, 1],
                                                       "sizeDelta": [40, 40] } },
                { "type": "Image", "fields": { "color": [0, 1, 0, 1] } } ] } ] })";
    char upright[1024], turned[1024];
    std::snprintf(upright, sizeof upright, bar, "Upright", "0", "-160");
    std::snprintf(turned, sizeof turned, bar, "Turned", "90", "160");
    std::ofstream(assets / "scenes" / "Bars.json") << R"({ "objects": [
        { "name": "Camera", "components": [ { "type": "Camera", "fields": { "clearColor": [0, 0, 0, 1] } } ] },
        { "name": "Canvas", "components": [ { "type": "Canvas", "fields": { "referenceResolution": [640, 360] } } ],
          "children": [
            { "name": "Backdrop", "components": [
                { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
                { "type": "Image", "fields": { "color": [0.1, 0.1, 0.3, 1] } } ] },)"
                                                   << upright << "," << turned << " ] } ] }";
    const auto png = dir / "bars.png";
    const auto logFile = dir / "log.txt";
    const int rc = runGame("--scene Bars --frames 3 --width 640 --height 360 --assets-dir '" + assets.string() + "'",
                           png, dir / "data", logFile);
    ASSERT_EQ(rc, 0) << readAll(logFile);
    const Picture p = load(png);
    ASSERT_EQ(p.w, 640) << readAll(logFile);

    // Unturned: x 150..170, y 120..240, the tip's square 140..180 by 100..140,
    // exactly where they were laid out.
    EXPECT_EQ(p.count(150, 140, 170, 240, red), 20 * 100);
    EXPECT_EQ(p.count(140, 100, 180, 140, green), 40 * 40);
    EXPECT_EQ(p.count(100, 90, 220, 260, red) + p.count(100, 90, 220, 260, green), 20 * 100 + 40 * 40)
        << "nothing drawn beside the upright bar";

    // Turned +90 about the foot (480, 240): the bar lies over x 360..480,
    // y 230..250, the tip's square over x 340..380, y 220..260.
    EXPECT_GT(p.count(382, 232, 478, 248, red), 96 * 16 - 20) << str(p.at(420, 240));
    EXPECT_GT(p.count(342, 222, 378, 258, green), 36 * 36 - 20) << str(p.at(360, 240));
    EXPECT_EQ(p.count(470, 100, 490, 228, red), 0) << "the turned bar does not stand up";
    EXPECT_EQ(p.count(482, 220, 600, 260, red), 0) << "it points left of its foot, not right";
    EXPECT_EQ(p.count(440, 80, 520, 160, green), 0) << "the tip went round with its bar";
    if (!HasFailure()) std::filesystem::remove_all(dir);
    else std::cout << "picture kept in " << png << "\n";
}

}  // namespace
