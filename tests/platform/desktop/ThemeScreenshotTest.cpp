// Each course theme as the player sees the ride start: the game runs in a
// window on a copy of the assets whose first course names the theme, and the
// picture is compared with the same course in its plain look. Below the
// horizon, beside the road, the plain course shows only the empty sky; a
// theme shows its ground and props there, in its own colours.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>

#include "platform/desktop/ScreenshotSupport.h"
#include "prefs/PrefsStore.h"
#include "support/ThemedAssets.h"
#include "testing/Harness.h"

using namespace shots;

namespace {

// Beside the road, below the horizon, clear of the buttons (640 x 360).
struct Area {
    int x0, y0, x1, y1;
};
const Area kSides[] = {{10, 122, 180, 192}, {460, 122, 630, 192}};

struct Stats {
    double mean[3] = {0, 0, 0};
    double rough = 0;  // mean brightness step between neighbouring pixels
    int n = 0;
};
Stats stats(const Picture& p) {
    Stats s;
    for (const Area& a : kSides)
        for (int y = a.y0; y < a.y1; ++y)
            for (int x = a.x0; x < a.x1; ++x) {
                const Rgb c = p.at(x, y);
                s.mean[0] += c.r, s.mean[1] += c.g, s.mean[2] += c.b;
                s.rough += std::abs(brightness(c) - brightness(p.at(x + 1, y)));
                ++s.n;
            }
    for (double& m : s.mean) m /= s.n;
    s.rough /= s.n;
    return s;
}
double share(const Picture& p, const std::function<bool(Rgb)>& pred) {
    int n = 0, all = 0;
    for (const Area& a : kSides) {
        n += p.count(a.x0, a.y0, a.x1, a.y1, pred);
        all += (a.x1 - a.x0) * (a.y1 - a.y0);
    }
    return static_cast<double>(n) / all;
}

// Runs the ride's first frames on course 1 with the theme ("" for none).
Picture ride(const std::string& theme, std::string& log) {
    testsupport::ThemedAssets assets("shot-" + (theme.empty() ? std::string("plain") : theme),
                                     {{"courses/course1.json", theme}});
    const auto dir = engine::testing::makeTempDir("stuntbike-theme-shot");
    prefs::PrefsStore::open(dir / "data" / "prefs.db")->SetInt("show_tutorial", 1);
    const auto png = dir / "frame.png";
    const int rc = runGame("--scene GamePlay --frames 20 --width 640 --height 360 --assets-dir '" +
                               assets.dir().string() + "'",
                           png, dir / "data", dir / "log.txt", "SDL_VIDEODRIVER=offscreen STUNTBIKE_QUALITY=5");
    log = readAll(dir / "log.txt");
    EXPECT_EQ(rc, 0) << log;
    Picture p = load(png);
    std::filesystem::remove_all(dir);
    return p;
}

struct ThemeCase {
    const char* theme;
    const char* look;  // what its own colours are
    std::function<bool(Rgb)> own;
    double minShare;
};

void PrintTo(const ThemeCase& c, std::ostream* os) { *os << c.theme; }

class ThemeScreenshot : public ::testing::TestWithParam<ThemeCase> {
protected:
    static void SetUpTestSuite() {
        std::string log;
        plain_ = new Picture(ride("", log));
        if (plain_->w != 640) std::cerr << log;
    }
    static void TearDownTestSuite() {
        delete plain_;
        plain_ = nullptr;
    }
    static Picture* plain_;
};
Picture* ThemeScreenshot::plain_ = nullptr;

TEST_P(ThemeScreenshot, GroundAndPropsBesideTheRoadInTheThemesColours) {
    const ThemeCase& c = GetParam();
    ASSERT_EQ(plain_->w, 640) << "the plain ride did not draw";
    std::string log;
    const Picture p = ride(c.theme, log);
    ASSERT_EQ(p.w, 640) << log;
    EXPECT_NE(log.find(std::string("theme '") + c.theme + "' with"), std::string::npos) << log;
    const Stats plain = stats(*plain_), themed = stats(p);
    // The plain look beside the road is the sky's smooth gradient.
    const double diff = std::fabs(themed.mean[0] - plain.mean[0]) + std::fabs(themed.mean[1] - plain.mean[1]) +
                        std::fabs(themed.mean[2] - plain.mean[2]);
    EXPECT_GT(diff, 25) << "the sides look like the plain course's";
    // Props and textured ground break it up.
    EXPECT_GT(themed.rough, plain.rough * 2 + 4) << themed.rough << " vs plain " << plain.rough;
    const double own = share(p, c.own), ownPlain = share(*plain_, c.own);
    EXPECT_GT(own, c.minShare) << c.look << ": " << own;
    EXPECT_LT(ownPlain, c.minShare / 2) << c.look << " in the plain picture: " << ownPlain;
    if (HasFailure()) {
        std::cerr << c.theme << ": mean " << themed.mean[0] << " " << themed.mean[1] << " " << themed.mean[2]
                  << " rough " << themed.rough << " own " << own << "; plain mean " << plain.mean[0] << " "
                  << plain.mean[1] << " " << plain.mean[2] << " rough " << plain.rough << " own " << ownPlain << "\n";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Themes, ThemeScreenshot,
    ::testing::Values(
        ThemeCase{"canyon", "sand and red rock", [](Rgb c) { return c.r > c.b + 45 && c.r > c.g + 10; }, 0.35},
        ThemeCase{"harbour", "sea water and coloured containers",
                  [](Rgb c) {
                      return (c.b > c.r + 30 && c.g > c.r + 30 && brightness(c) < 360) ||
                             (c.r > c.g + 60 && c.r > c.b + 60) || (c.g > c.r + 40 && c.g > c.b + 20);
                  },
                  0.25},
        ThemeCase{"forest", "green trees and grass", [](Rgb c) { return c.g > c.r + 8 && c.g > c.b + 8; }, 0.4},
        ThemeCase{"snow", "white snow and frosted pines",
                  [](Rgb c) { return brightness(c) > 250 && std::abs(c.r - c.b) < 30 && std::abs(c.g - c.r) < 25; },
                  0.4},
        ThemeCase{"city", "dark streets and towers with lit windows",
                  [](Rgb c) { return brightness(c) < 150 || (c.r > 170 && c.g > 120 && c.b < c.r - 40); }, 0.5}),
    [](const ::testing::TestParamInfo<ThemeCase>& i) { return std::string(i.param.theme); });

}  // namespace
