// Particles on the screen: soft round sprites where their system is, in its
// colour, hidden behind what stands in front of them, and blended over what
// is behind them. Needs a display (CI runs the suite under xvfb-run -a) or
// SDL's offscreen driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/desktop/ScreenshotSupport.h"
#include "testing/Harness.h"

using namespace shots;

namespace {

TEST(ParticleScreenshot, SpritesShowInFrontAndHideBehind) {
    const auto dir = engine::testing::makeTempDir("stuntbike-particles");
    const auto assets = dir / "assets";
    std::filesystem::create_directories(assets / "scenes");
    for (const auto& e : std::filesystem::directory_iterator(TEST_ASSETS_DIR))
        if (e.path().filename() != "scenes") std::filesystem::create_directory_symlink(e.path(), assets / e.path().filename());
    std::ofstream(assets / "scenes" / "build.json") << R"({ "scenes": ["Sparks"] })";
    // Looking down +Z, +X is on the left. A grey wall in the right half of
    // the view 10 m off with a green ball of particles behind it, and a red
    // ball on the left.
    std::ofstream(assets / "scenes" / "Sparks.json") << R"({ "objects": [
        { "name": "Wall", "position": [-3, 0, 10], "components": [ { "type": "MeshRenderer", "fields": {
            "mesh": { "shape": "box", "size": [6, 12, 0.2] }, "castShadows": false,
            "material": { "color": [0.5, 0.5, 0.5, 1], "unlit": true } } } ] },
        { "name": "Red", "position": [3, 0, 8], "components": [ { "type": "ParticleSystem", "fields": {
            "rate": 3000, "speed": [0, 0], "lifetime": [5, 5], "emitRadius": 1.2, "startSize": 0.4, "endSize": 0.4,
            "startColor": [1, 0.1, 0.1, 1], "endColor": [1, 0.1, 0.1, 1], "blend": "additive", "maxParticles": 600 } } ] },
        { "name": "Green", "position": [-3, 0, 14], "components": [ { "type": "ParticleSystem", "fields": {
            "rate": 3000, "speed": [0, 0], "lifetime": [5, 5], "emitRadius": 1.2, "startSize": 0.4, "endSize": 0.4,
            "startColor": [0.1, 1, 0.1, 1], "endColor": [0.1, 1, 0.1, 1], "blend": "alpha", "maxParticles": 600 } } ] },
        { "name": "Camera", "components": [ { "type": "Camera", "fields": { "fieldOfView": 60, "clearColor": [0, 0, 0, 1] } } ] } ] })";
    const auto png = dir / "sparks.png";
    const auto logFile = dir / "log.txt";
    const int rc = runGame("--scene Sparks --frames 20 --width 640 --height 360 --assets-dir '" + assets.string() + "'",
                           png, dir / "data", logFile);
    ASSERT_EQ(rc, 0) << readAll(logFile);
    const Picture p = load(png);
    ASSERT_EQ(p.w, 640) << readAll(logFile);
    // The red ball: about x 320 - 3/(8 tan 30°) * 180 px, round the middle height.
    const int red = p.count(150, 120, 290, 240, [](Rgb c) { return c.r > 150 && c.g < 110 && c.b < 110; });
    EXPECT_GT(red, 800) << "red sprites in front";
    // Soft edges: some red is only part red.
    const int soft = p.count(150, 120, 290, 240, [](Rgb c) { return c.r > 25 && c.r < 130 && c.g < 40; });
    EXPECT_GT(soft, 50) << "sprites fade out at their rims";
    // Nothing green shows through the wall; the wall is its plain grey.
    const int green = p.count(330, 60, 640, 300, [](Rgb c) { return c.g > c.r + 30; });
    EXPECT_EQ(green, 0);
    EXPECT_GT(p.count(420, 150, 520, 210, [](Rgb c) { return std::abs(c.r - 128) < 12 && std::abs(c.g - 128) < 12; }),
              5000);
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
