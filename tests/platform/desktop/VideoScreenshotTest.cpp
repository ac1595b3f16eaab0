// Video images in a window: a scene of three, drawn by the game. The clip's
// frames are a flat colour that tells the frame's number over the top half
// and white below, so the picture shows which frame is on screen and which
// way up. Needs a display (CI runs the suite under xvfb-run -a) or SDL's
// offscreen driver, and the ffmpeg tool for the clip.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/desktop/ScreenshotSupport.h"
#include "platform/video/TestClips.h"
#include "testing/Harness.h"

using namespace shots;

namespace {

int channelDiff(Rgb a, Rgb b) { return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}); }

TEST(VideoScreenshot, PosterAndPlayingFrameLetterboxedInTheirRects) {
    SKIP_WITHOUT_FFMPEG();
    const auto dir = engine::testing::makeTempDir("stuntbike-video-shot");
    const auto assets = dir / "assets";
    std::filesystem::create_directories(assets / "scenes");
    std::filesystem::create_directories(assets / "clips");
    for (const auto& e : std::filesystem::directory_iterator(TEST_ASSETS_DIR))
        if (e.path().filename() != "scenes") std::filesystem::create_directory_symlink(e.path(), assets / e.path().filename());
    const auto clipFile = assets / "clips" / "halves.mp4";
    ASSERT_TRUE(testclips::ffmpeg(
        "-f lavfi -i \"nullsrc=s=320x240:r=25,format=gbrp,geq=r='if(lt(Y,H/2),mod(N*37,256),255)':"
        "g='if(lt(Y,H/2),mod(N*91+40,256),255)':b='if(lt(Y,H/2),mod(N*53+80,256),255)'\" -t 2 " +
            std::string(testclips::kH264),
        clipFile));
    const auto refs = testclips::referenceFrames(clipFile, 320, 240);
    ASSERT_EQ(refs.size(), 50u);
    auto topColour = [&](size_t frame) {
        const size_t i = (60u * 320u + 160u) * 4u;
        return Rgb{refs[frame][i], refs[frame][i + 1], refs[frame][i + 2]};
    };

    std::ofstream(assets / "scenes" / "build.json") << R"({ "scenes": ["Videos"] })";
    // 640 x 360 points. Left: the poster in a wide rect (bars left and right).
    // Right: playing in a tall rect (bars above and below). Top: no clip,
    // only its colour.
    std::ofstream(assets / "scenes" / "Videos.json") << R"({ "objects": [
        { "name": "Camera", "components": [ { "type": "Camera", "fields": { "clearColor": [0, 0, 0, 1] } } ] },
        { "name": "Canvas", "components": [ { "type": "Canvas", "fields": { "referenceResolution": [640, 360] } } ],
          "children": [
            { "name": "Backdrop", "components": [
                { "type": "RectTransform", "fields": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } },
                { "type": "Image", "fields": { "color": [0.1, 0.1, 0.3, 1] } } ] },
            { "name": "Poster", "components": [
                { "type": "RectTransform", "fields": { "anchoredPosition": [-160, -20], "sizeDelta": [280, 150] } },
                { "type": "VideoImage", "fields": { "clip": "clips/halves.mp4", "waitForFrames": true } } ] },
            { "name": "Playing", "components": [
                { "type": "RectTransform", "fields": { "anchoredPosition": [160, -20], "sizeDelta": [240, 260] } },
                { "type": "VideoImage", "fields": { "clip": "clips/halves.mp4", "autoPlay": true,
                                                    "waitForFrames": true } } ] },
            { "name": "NoClip", "components": [
                { "type": "RectTransform", "fields": { "anchoredPosition": [0, 150], "sizeDelta": [100, 40] } },
                { "type": "VideoImage", "fields": { "color": [1, 0, 0, 1] } } ] } ] } ] })";
    const auto png = dir / "videos.png";
    const auto logFile = dir / "log.txt";
    const int rc = runGame("--scene Videos --frames 30 --width 640 --height 360 --assets-dir '" + assets.string() + "'",
                           png, dir / "data", logFile);
    ASSERT_EQ(rc, 0) << readAll(logFile);
    const Picture p = load(png);
    ASSERT_EQ(p.w, 640) << readAll(logFile);
    const Rgb backdrop{26, 26, 77}, white{255, 255, 255};

    // Poster: rect x 20..300, y 125..275 (from the top); the 4:3 frame is
    // 200 x 150 in its middle, x 60..260.
    EXPECT_LE(channelDiff(p.at(160, 160), topColour(0)), 8) << str(p.at(160, 160)) << " is not frame 0's colour";
    EXPECT_LE(channelDiff(p.at(160, 240), white), 8) << "white below: the picture is the right way up";
    EXPECT_LE(channelDiff(p.at(40, 200), backdrop), 3) << "a bar beside the picture shows the backdrop";
    EXPECT_LE(channelDiff(p.at(280, 200), backdrop), 3);
    EXPECT_LE(channelDiff(p.at(70, 240), white), 8) << "the picture reaches its width";

    // Playing: rect x 360..600, y 70..330; the frame is 240 x 180, y 110..290.
    // After 30 steps of 1/60 s the clock is at 0.5 s: frame 12.
    const Rgb shown = p.at(480, 150);
    int nearest = 0;
    for (size_t i = 1; i < refs.size(); ++i)
        if (channelDiff(shown, topColour(i)) < channelDiff(shown, topColour(static_cast<size_t>(nearest))))
            nearest = static_cast<int>(i);
    EXPECT_LE(channelDiff(shown, topColour(static_cast<size_t>(nearest))), 8) << str(shown);
    EXPECT_NEAR(nearest, 12, 1) << "the frame due at 0.5 s";
    EXPECT_LE(channelDiff(p.at(480, 270), white), 8);
    EXPECT_LE(channelDiff(p.at(480, 90), backdrop), 3) << "a bar above the picture";
    EXPECT_LE(channelDiff(p.at(480, 310), backdrop), 3) << "a bar below the picture";

    // No clip: the colour alone.
    EXPECT_LE(channelDiff(p.at(320, 30), Rgb{255, 0, 0}), 3) << str(p.at(320, 30));
    if (!HasFailure()) std::filesystem::remove_all(dir);
    else std::cout << "picture kept in " << png << "\n";
}

}  // namespace
