// The window tells the player when progress is not being saved: a banner
// across the top over the UI, drawn from the first frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stb_image.h>
#include <string>
#include <vector>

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
    const std::string cmd = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" SDL_VIDEODRIVER=offscreen '" STUNTBIKE_EXE
                            "' --scene Showroom --frames 3 --width 640 --height 360 --screenshot '" +
                            png.string() + "' --data-dir '" + dataDir.string() + "' > '" + logFile.string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    s.code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream in(logFile);
    s.log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    int w = 0, h = 0, n = 0;
    if (unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3)) {
        s.red = 0;
        for (int y = 0; y < 80 && y < h; ++y)
            for (int x = 64; x < w - 64; ++x) {
                const unsigned char* p = px + (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
                if (p[0] > 130 && p[1] < 50 && p[2] < 50) ++s.red;
            }
        stbi_image_free(px);
    }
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
