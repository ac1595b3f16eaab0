// The window tells the player when progress is not being saved: a banner
// across the top over the UI, drawn from the first frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/desktop/ScreenshotSupport.h"
#include "testing/Harness.h"

namespace {

namespace fs = std::filesystem;

struct Shot {
    int code = -1;
    std::string log;
    int red = -1;  // banner-red pixels in the top band
};

Shot takeShot(const fs::path& dir, const fs::path& dataDir) {
    Shot s;
    const fs::path png = dir / "frame.png", logFile = dir / "log.txt";
    fs::remove(png);
    s.code = shots::runGame("--scene Showroom --frames 3 --width 640 --height 360", png, dataDir, logFile);
    s.log = shots::readAll(logFile);
    const shots::Picture p = shots::load(png);
    if (p.w > 0)
        s.red = p.count(64, 0, p.w - 64, std::min(80, p.h),
                        [](shots::Rgb c) { return c.r > 130 && c.g < 50 && c.b < 50; });
    return s;
}

TEST(SaveBanner, ShownOverTheUiWhenProgressCannotBeSaved) {
    const auto dir = engine::testing::makeTempDir("stuntbike-banner");
    const Shot good = takeShot(dir, dir / "data");
    ASSERT_EQ(good.code, 0) << good.log;
    ASSERT_GE(good.red, 0) << "no screenshot:\n" << good.log;
    std::ofstream(dir / "file") << "x";
    const Shot bad = takeShot(dir, dir / "file" / "data");
    ASSERT_EQ(bad.code, 0) << "nothing was changed, so nothing was lost:\n" << bad.log;
    ASSERT_GE(bad.red, 0) << "no screenshot:\n" << bad.log;
    EXPECT_NE(bad.log.find("telling the player: Your progress is not being saved"), std::string::npos) << bad.log;
    // The banner's box covers much of the top band; the showroom alone has
    // next to no such red there.
    EXPECT_LT(good.red, 200) << good.log;
    EXPECT_GT(bad.red, 8000) << bad.log;
    fs::remove_all(dir);
}

}  // namespace
