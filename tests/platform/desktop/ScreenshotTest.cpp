// Runs the game in a window on the showroom scene and checks the picture it
// takes of frame 3: the 3D view, the inset camera, and the panels. Needs a
// display (CI runs the suite under xvfb-run -a) or SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/desktop/ScreenshotSupport.h"
#include "prefs/PrefsStore.h"
#include "testing/Harness.h"

using namespace shots;

namespace {

bool near(Rgb a, Rgb b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

// Runs the executable on a scene at 640x360; returns its exit status.
int runGame(const std::string& env, const std::filesystem::path& png, const std::filesystem::path& data,
            const std::filesystem::path& logFile, const std::string& scene = "Showroom", int frames = 3,
            const std::string& extraArgs = "") {
    return shots::runGame("--scene " + scene + " --frames " + std::to_string(frames) +
                              " --width 640 --height 360 " + extraArgs,
                          png, data, logFile, env);
}

void checkShowroom(const Picture& p) {
    ASSERT_EQ(p.w, 640);
    ASSERT_EQ(p.h, 360);
    // Panels (reference 1280x720 at half scale).
    EXPECT_TRUE(near(p.at(525, 325), {51, 115, 230}, 12)) << "pause button " << str(p.at(525, 325));
    EXPECT_TRUE(near(p.at(40, 339), {51, 217, 77}, 12)) << "speed bar fill " << str(p.at(40, 339));
    EXPECT_LT(p.at(150, 339).g, 150) << "speed bar beyond its fill " << str(p.at(150, 339));
    EXPECT_GT(p.count(577, 47, 588, 54, [](Rgb c) { return brightness(c) > 700; }), 40)
        << "the scroll bar's handle at 70%";
    // The title's rich text: white letters and the yellow word.
    EXPECT_GT(p.count(5, 5, 320, 30, [](Rgb c) { return brightness(c) > 690; }), 40) << "white title text";
    EXPECT_GT(p.count(5, 5, 320, 30, [](Rgb c) { return c.r > 200 && c.g > 150 && c.g < 230 && c.b < 90; }), 20)
        << "yellow <color> text";
    // Small light letters on the dark dropdown.
    EXPECT_GT(p.count(497, 67, 560, 86, [](Rgb c) { return brightness(c) > 450; }), 10) << "dropdown caption";
    // The title bar darkens the sky below it.
    EXPECT_LT(brightness(p.at(450, 17)), brightness(p.at(450, 45)) * 3 / 4)
        << str(p.at(450, 17)) << " vs " << str(p.at(450, 45));

    // 3D: sky above the horizon, lit grass below, the red bike in the middle.
    const Rgb sky = p.at(450, 45);
    EXPECT_TRUE(sky.b > sky.r + 20 && sky.b > 150) << "sky " << str(sky);
    const Rgb grass = p.at(60, 250);
    EXPECT_TRUE(grass.g > grass.r + 15 && grass.g > grass.b + 15) << "grass " << str(grass);
    const Rgb bike = p.at(320, 220);
    EXPECT_TRUE(bike.r > 140 && bike.g < 70 && bike.b < 70) << "bike " << str(bike);

    // The inset camera (depth 1, its own viewport) shows the trophy on the
    // unlit backdrop; the disabled full-screen camera shows nothing.
    EXPECT_TRUE(near(p.at(20, 95), {255, 204, 26}, 3)) << "inset backdrop " << str(p.at(20, 95));
    EXPECT_TRUE(near(p.at(134, 152), {255, 204, 26}, 3)) << "inset backdrop " << str(p.at(134, 152));
    const Rgb trophy = p.at(77, 122);
    EXPECT_TRUE(trophy.b > 120 && !near(trophy, {255, 204, 26}, 40)) << "trophy " << str(trophy);
    EXPECT_FALSE(near(p.at(160, 95), {255, 204, 26}, 30)) << "outside the inset " << str(p.at(160, 95));
}

struct Driver {
    const char* name;
    const char* env;
    bool needsDisplay;
};

void PrintTo(const Driver& d, std::ostream* os) { *os << d.name; }

class Screenshot : public ::testing::TestWithParam<Driver> {};

TEST_P(Screenshot, ShowroomFrameHasTheSceneAndPanels) {
    const Driver d = GetParam();
    if (d.needsDisplay) {
        const char* display = std::getenv("DISPLAY");
        ASSERT_TRUE(display && *display)
            << "this test draws in a window and needs an X display: run the tests under `xvfb-run -a`";
    }
    const auto dir = engine::testing::makeTempDir("stuntbike-shot");
    const auto png = dir / "frame.png";
    const auto logFile = dir / "log.txt";
    const int rc = runGame(d.env, png, dir / "data", logFile);
    const std::string log = readAll(logFile);
    ASSERT_EQ(rc, 0) << log;
    ASSERT_NE(log.find("wrote"), std::string::npos) << "no screenshot was taken:\n" << log;
    ASSERT_TRUE(std::filesystem::exists(png)) << log;

    Picture p;
    int n = 0;
    unsigned char* data = stbi_load(png.c_str(), &p.w, &p.h, &n, 3);
    ASSERT_NE(data, nullptr);
    p.px.assign(data, data + static_cast<size_t>(p.w) * static_cast<size_t>(p.h) * 3);
    stbi_image_free(data);
    checkShowroom(p);
    if (HasFailure()) {
        std::cerr << "kept for a look: " << png << "\n" << log;
    } else {
        std::filesystem::remove_all(dir);
    }
}


// The ride as the player first sees it (tutorial already seen): course,
// bike, sky, and the riding panel's pedals and buttons.
TEST(GamePlayScreenshot, CourseBikeAndRidingPanelAreDrawn) {
    const auto dir = engine::testing::makeTempDir("stuntbike-shot");
    prefs::PrefsStore::open(dir / "data" / "prefs.db")->SetInt("show_tutorial", 1);
    const auto png = dir / "frame.png";
    const auto logFile = dir / "log.txt";
    const int rc = runGame("SDL_VIDEODRIVER=offscreen", png, dir / "data", logFile, "GamePlay", 30);
    const std::string log = readAll(logFile);
    ASSERT_EQ(rc, 0) << log;
    const Picture p = load(png);
    ASSERT_EQ(p.w, 640) << log;
    ASSERT_EQ(p.h, 360);

    const Rgb sky = p.at(320, 20);
    EXPECT_TRUE(sky.b > sky.r + 20 && brightness(sky) > 450) << "sky " << str(sky);
    // The ride's vignette darkens the corners of the picture, sky and road alike.
    const Rgb skyCorner = p.at(1, 1), skyTop = p.at(320, 1);
    EXPECT_LT(brightness(skyCorner) * 4, brightness(skyTop) * 3) << str(skyCorner) << " vs " << str(skyTop);
    const Rgb roadCorner = p.at(1, 358), roadBottom = p.at(320, 358);
    EXPECT_LT(brightness(roadCorner) * 10, brightness(roadBottom) * 7) << str(roadCorner) << " vs " << str(roadBottom);
    const Rgb road = p.at(200, 300);
    EXPECT_TRUE(std::abs(road.r - road.g) < 20 && std::abs(road.g - road.b) < 30 &&
                brightness(road) > 180 && brightness(road) < 450)
        << "road " << str(road);
    const Rgb ramp = p.at(320, 115);
    EXPECT_GT(ramp.r, ramp.b + 30) << "the first ramp ahead " << str(ramp);
    EXPECT_GT(p.count(305, 190, 335, 235, [](Rgb c) { return c.b > c.r + 60; }), 100) << "the rider";
    EXPECT_GT(p.count(305, 250, 335, 290, [](Rgb c) { return c.r > 120 && c.g < 80; }), 30) << "the bike";
    // Buttons: dark panels with light captions, over the road and the sky.
    struct Button {
        const char* name;
        int x0, y0, x1, y1;
    };
    for (Button b : {Button{"gas", 560, 280, 620, 340}, Button{"brake", 485, 280, 545, 340},
                     Button{"left", 20, 280, 80, 340}, Button{"right", 95, 280, 155, 340},
                     Button{"pause", 582, 12, 618, 48}, Button{"nitro", 14, 200, 66, 250}}) {
        SCOPED_TRACE(b.name);
        const int area = (b.x1 - b.x0) * (b.y1 - b.y0);
        EXPECT_GT(p.count(b.x0, b.y0, b.x1, b.y1, [](Rgb c) { return brightness(c) < 260 && c.b >= c.r; }),
                  area / 2);
        EXPECT_GT(p.count(b.x0, b.y0, b.x1, b.y1, [](Rgb c) { return brightness(c) > 400; }), 3) << "caption";
    }
    if (HasFailure())
        std::cerr << "kept for a look: " << png << "\n" << log;
    else
        std::filesystem::remove_all(dir);
}

// A material's main-texture offset moves its texture on the screen: a board
// of diagonal stripes, drawn with the offset at 0 and at half a stripe
// period, shows light where it showed dark. The scene lives in a scratch
// assets folder that borrows everything else from the game's.
TEST(TextureOffsetScreenshot, HalfAPeriodSwapsTheStripes) {
    const auto dir = engine::testing::makeTempDir("stuntbike-shot");
    const auto assets = dir / "assets";
    std::filesystem::create_directories(assets / "scenes");
    for (const auto& e : std::filesystem::directory_iterator(TEST_ASSETS_DIR))
        if (e.path().filename() != "scenes") std::filesystem::create_directory_symlink(e.path(), assets / e.path().filename());
    std::ofstream(assets / "scenes" / "build.json") << R"({ "scenes": ["Board"] })";
    Picture shots[2];
    for (int i = 0; i < 2; ++i) {
        // The stripes texture is 64 texels wide with a period of 32 along x.
        std::ofstream(assets / "scenes" / "Board.json") << R"({ "objects": [
            { "name": "Board", "position": [0, 0, 3], "components": [ { "type": "MeshRenderer", "fields": {
                "mesh": { "shape": "box", "size": [6, 6, 0.1] }, "castShadows": false,
                "material": { "color": [1, 1, 1, 1], "unlit": true, "mainTexture": "stripes",
                              "mainTextureOffset": [)" << (i ? "0.25" : "0") << R"(, 0] } } } ] },
            { "name": "Camera", "components": [ { "type": "Camera", "fields": { "fieldOfView": 60 } } ] } ] })";
        const auto png = dir / ("board" + std::to_string(i) + ".png");
        const auto logFile = dir / ("log" + std::to_string(i) + ".txt");
        const int rc = runGame("SDL_VIDEODRIVER=offscreen", png, dir / "data", logFile, "Board", 3,
                               "--assets-dir '" + assets.string() + "'");
        ASSERT_EQ(rc, 0) << readAll(logFile);
        shots[i] = load(png);
        ASSERT_EQ(shots[i].w, 640) << readAll(logFile);
    }
    int light = 0, swapped = 0, samples = 0;
    for (int y = 120; y < 240; y += 7)
        for (int x = 220; x < 420; x += 7) {
            const bool a = brightness(shots[0].at(x, y)) > 450, b = brightness(shots[1].at(x, y)) > 450;
            const bool clear = std::abs(brightness(shots[0].at(x, y)) - 442) > 250;  // not on an edge
            if (!clear) continue;
            ++samples;
            light += a;
            swapped += a != b;
        }
    ASSERT_GT(samples, 200);
    EXPECT_GT(light, samples / 4) << "both light and dark stripes are seen";
    EXPECT_LT(light, samples * 3 / 4);
    EXPECT_GT(swapped, samples * 9 / 10) << swapped << " of " << samples << " samples changed";
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

// The graphics quality levels change the picture the way their settings
// say. The test scene has a pole casting a shadow on a pale ground, a black
// board in front of the ground (its sharp edge shows the render scale) and a
// red board 320 m away (beyond LOW's draw distance, inside HIGH's). LOW and
// HIGH both draw at full scale; the lowest level draws at half. MEDIUM's
// shadows take one look-up, HIGH's are filtered.
TEST(QualityScreenshot, LevelsDifferAsTheirSettingsSay) {
    const auto dir = engine::testing::makeTempDir("stuntbike-shot");
    Picture shots[4];
    const int levels[4] = {2, 5, 0, 3};
    for (int i = 0; i < 4; ++i) {
        const auto png = dir / ("quality" + std::to_string(levels[i]) + ".png");
        const auto logFile = dir / ("log" + std::to_string(levels[i]) + ".txt");
        const int rc = runGame("SDL_VIDEODRIVER=offscreen STUNTBIKE_QUALITY=" + std::to_string(levels[i]), png,
                               dir / "data", logFile, "Quality", 3, "--assets-dir '" TEST_ASSETS_DIR "'");
        const std::string log = readAll(logFile);
        ASSERT_EQ(rc, 0) << log;
        ASSERT_NE(log.find("quality level " + std::to_string(levels[i])), std::string::npos) << log;
        shots[i] = load(png);
        ASSERT_EQ(shots[i].w, 640) << log;
    }
    const Picture& low = shots[0];
    const Picture& high = shots[1];
    const Picture& lowest = shots[2];
    const Picture& medium = shots[3];

    // Shadows: HIGH darkens the ground beside the pole, LOW does not.
    const Rgb litHigh = high.at(330, 215), shadeHigh = high.at(330, 175);
    EXPECT_LT(brightness(shadeHigh) * 10, brightness(litHigh) * 8) << str(shadeHigh) << " vs " << str(litHigh);
    const Rgb litLow = low.at(330, 215), shadeLow = low.at(330, 175);
    EXPECT_NEAR(brightness(shadeLow), brightness(litLow), 15) << str(shadeLow) << " vs " << str(litLow);

    // Draw distance: the far board is there at HIGH, cut away at LOW.
    EXPECT_TRUE(near(high.at(320, 40), {255, 0, 0}, 10)) << "far board at HIGH " << str(high.at(320, 40));
    EXPECT_TRUE(low.at(320, 40).b > 150 && low.at(320, 40).r < 120) << "sky at LOW " << str(low.at(320, 40));

    // Render scale: HIGH draws the board's left edge at full resolution
    // (black straight against the ground); the lowest level stretches a
    // smaller picture, which blends a step of grey into most rows.
    auto blendedRows = [](const Picture& p) {
        int rows = 0;
        for (int y = 105; y < 155; ++y)
            if (p.count(165, y, 200, y + 1, [](Rgb c) { return brightness(c) > 90 && brightness(c) < 540; }) > 0)
                ++rows;
        return rows;
    };
    EXPECT_LT(blendedRows(high), 5);
    EXPECT_LT(blendedRows(low), 5);
    EXPECT_GT(blendedRows(lowest), 35);

    // Filtered shadows: HIGH's shadow edges fade over more pixels than
    // MEDIUM's single look-ups (about five a column against two or three).
    auto softEdge = [](const Picture& p) {
        return p.count(290, 150, 370, 200, [](Rgb c) { return brightness(c) > 280 && brightness(c) < 625; });
    };
    EXPECT_LT(brightness(medium.at(330, 175)) * 10, brightness(medium.at(330, 215)) * 8) << "MEDIUM has shadows";
    EXPECT_GT(softEdge(high) * 10, softEdge(medium) * 15) << softEdge(high) << " vs " << softEdge(medium);
    if (HasFailure())
        std::cerr << "kept for a look: " << dir << "\n";
    else
        std::filesystem::remove_all(dir);
}

// The autopilot in a window rides a short course to the end; the run stops
// by itself once the ride is over (well before the frame limit).
TEST(WindowAutopilot, RidesToTheEndAndExitsCleanly) {
    const auto dir = engine::testing::makeTempDir("stuntbike-shot");
    const auto logFile = dir / "log.txt";
    const std::string cmd = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" SDL_VIDEODRIVER=offscreen '" STUNTBIKE_EXE
                            "' --autopilot --course 17 --frames 20000 --width 320 --height 180 --screenshot '" +
                            (dir / "end.png").string() + "' --data-dir '" + (dir / "data").string() + "' > '" +
                            logFile.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    const std::string log = readAll(logFile);
    ASSERT_TRUE(WIFEXITED(status)) << log;
    EXPECT_EQ(WEXITSTATUS(status), 0) << log;
    EXPECT_NE(log.find("result: completed"), std::string::npos) << log;
    EXPECT_NE(log.find("] next"), std::string::npos) << log;
    const auto frames = log.find(" frames; median");
    ASSERT_NE(frames, std::string::npos) << log;
    const long n = std::stol(log.substr(log.rfind(' ', frames - 1) + 1));
    EXPECT_LT(n, 20000) << "the run should end with the ride";
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Desktop, Screenshot,
                         ::testing::Values(Driver{"x11", "SDL_VIDEODRIVER=x11", true},
                                           Driver{"offscreen", "SDL_VIDEODRIVER=offscreen", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
