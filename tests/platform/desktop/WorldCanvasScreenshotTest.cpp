// World-space canvases drawn by the game in a window: each floats centred on
// where the camera sees its object, smaller when farther, and one behind the
// camera is not drawn at all. Needs a display (CI runs the suite under
// xvfb-run -a) or SDL's offscreen driver.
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
bool blue(Rgb c) { return c.b > 200 && c.r < 60 && c.g < 60; }
bool white(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }

TEST(WorldCanvasScreenshot, ACanvasFloatsOnItsProjectedPointScaledByDistanceAndNotBehindTheCamera) {
    const auto dir = engine::testing::makeTempDir("stuntbike-worldcanvas-shot");
    const auto assets = dir / "assets";
    std::filesystem::create_directories(assets / "scenes");
    for (const auto& e : std::filesystem::directory_iterator(TEST_ASSETS_DIR))
        if (e.path().filename() != "scenes") std::filesystem::create_directory_symlink(e.path(), assets / e.path().filename());
    std::ofstream(assets / "scenes" / "build.json") << R"({ "scenes": ["Tags"] })";
    // A 100 x 50 canvas, 100 reference pixels a world unit, its scale free.
    const char* tag = R"(
        { "name": "%s", "position": [0, %s, %s], "components": [
            { "type": "Canvas", "fields": { "referenceResolution": [100, 50], "worldSpace": true,
                                            "pixelsPerUnit": 100, "minScale": 0.01, "maxScale": 100 } } ],
          "children": [
            { "name": "Plate", "components": [
                { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
                { "type": "Image", "fields": { "color": %s } } ] },
            { "name": "Label", "components": [
                { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
                { "type": "Text", "fields": { "text": "%s", "fontSize": 40 } } ] } ] })";
    char near[2048], far[2048], behind[2048];
    std::snprintf(near, sizeof near, tag, "Near", "0", "5", "[1, 0, 0, 1]", "HH");
    std::snprintf(far, sizeof far, tag, "Far", "1.5", "10", "[0, 0, 1, 1]", "");
    std::snprintf(behind, sizeof behind, tag, "Behind", "0", "-5", "[0, 1, 0, 1]", "HH");
    std::ofstream(assets / "scenes" / "Tags.json")
        << R"({ "objects": [
        { "name": "Camera", "components": [ { "type": "Camera", "fields": { "clearColor": [0, 0, 0, 1] } } ] },)"
        << near << "," << far << "," << behind << " ] }";
    const auto png = dir / "tags.png";
    const auto logFile = dir / "log.txt";
    const int rc = runGame("--scene Tags --frames 3 --width 640 --height 360 --assets-dir '" + assets.string() + "'",
                           png, dir / "data", logFile);
    ASSERT_EQ(rc, 0) << readAll(logFile);
    const Picture p = load(png);
    ASSERT_EQ(p.w, 640) << readAll(logFile);

    // 60 degrees up and down: one unit at 5 m is 360 / 2 * 1.732 / 5 = 62 pixels,
    // so the near canvas is 62 x 31 about the middle (320, 180).
    const int nearRed = p.count(250, 130, 390, 230, red), nearWhite = p.count(250, 130, 390, 230, white);
    EXPECT_GT(nearRed + nearWhite, 56 * 26) << str(p.at(320, 180));
    EXPECT_LT(nearRed + nearWhite, 68 * 36) << "the near canvas is larger than at its distance";
    EXPECT_GT(nearWhite, 40) << "its text is drawn on it";
    EXPECT_EQ(p.count(0, 0, 640, 360, red), nearRed) << "nothing red outside the middle";
    // At 10 m, 1.5 up: half the size (31 x 16) about 0.26 of the half-height above the middle.
    const int farBlue = p.count(280, 110, 360, 160, blue);
    EXPECT_GT(farBlue, 27 * 12) << str(p.at(320, 133));
    EXPECT_LT(farBlue, 35 * 20);
    EXPECT_EQ(p.count(0, 0, 640, 360, green), 0) << "the canvas behind the camera is not drawn";
    if (!HasFailure()) std::filesystem::remove_all(dir);
    else std::cout << "picture kept in " << png << "\n";
}

}  // namespace
