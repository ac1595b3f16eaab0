// The menus as a player sees them: the main menu after the consent, and the
// career pane a fresh player opens, with only the first course open.
#include <gtest/gtest.h>

#include "platform/desktop/ScreenshotSupport.h"
#include "prefs/PrefsStore.h"
#include "testing/Harness.h"

using namespace shots;

namespace {

bool orange(Rgb c) { return c.r > 180 && c.g > 80 && c.g < 140 && c.b < 70; }
bool green(Rgb c) { return c.g > c.r + 60 && c.g > c.b + 40; }
bool red(Rgb c) { return c.r > c.g + 80 && c.r > c.b + 80; }
bool yellow(Rgb c) { return c.r > 180 && c.g > 140 && c.b < 110; }
bool white(Rgb c) { return brightness(c) > 600; }
bool dark(Rgb c) { return brightness(c) < 200; }

struct Shot {
    std::filesystem::path dir = engine::testing::makeTempDir("stuntbike-menu-shot");
    // Today's daily reward already taken, so its panel does not open over the menu.
    Shot() { prefs::PrefsStore::open(dir / "data" / "prefs.db")->SetString("daily_reward_time", "2999-01-01 00:00:00"); }
    std::string log;
    // `code`: the exit status the run ends with.
    Picture take(const std::string& args, int code = 0) {
        const int rc = runGame(args + " --width 640 --height 360", dir / "frame.png", dir / "data", dir / "log.txt");
        log = readAll(dir / "log.txt");
        EXPECT_EQ(rc, code) << log;
        return load(dir / "frame.png");
    }
    ~Shot() {
        if (::testing::Test::HasFailure())
            std::cerr << "kept for a look: " << dir / "frame.png" << "\n" << log;
        else
            std::filesystem::remove_all(dir);
    }
};

TEST(MenuScreenshot, TheMainMenuShowsItsTitleButtonsAndTopBar) {
    Shot s;
    prefs::PrefsStore::open(s.dir / "data" / "prefs.db")->SetInt("PPStr", 1);
    const Picture p = s.take("--scene MainMenu --frames 60");
    ASSERT_EQ(p.w, 640) << s.log;
    ASSERT_EQ(p.h, 360);
    // Reference 1280x720 at half scale.
    EXPECT_GT(p.count(240, 55, 400, 80, yellow), 150) << "the title";
    struct Box {
        const char* name;
        int x0, y0, x1, y1;
        bool (*fill)(Rgb);
    };
    for (Box b : {Box{"career", 85, 105, 225, 145, orange}, Box{"knockout", 250, 162, 390, 202, orange},
                  Box{"garage", 220, 222, 420, 258, green}, Box{"quit", 565, 322, 625, 344, red}}) {
        SCOPED_TRACE(b.name);
        const int area = (b.x1 - b.x0) * (b.y1 - b.y0);
        EXPECT_GT(p.count(b.x0, b.y0, b.x1, b.y1, b.fill), area / 2);
        EXPECT_GT(p.count(b.x0, b.y0, b.x1, b.y1, white), 10) << "its caption";
    }
    // The backdrop shows its own colour (0.1, 0.14, 0.24) between the buttons.
    for (auto [x, y] : {std::pair{30, 300}, std::pair{320, 300}, std::pair{630, 200}}) {
        const Rgb c = p.at(x, y);
        EXPECT_TRUE(std::abs(c.r - 26) <= 2 && std::abs(c.g - 36) <= 2 && std::abs(c.b - 61) <= 2)
            << x << "," << y << " " << str(c);
    }
    // The top bar is darker than the menu below it.
    EXPECT_LT(brightness(p.at(320, 20)), brightness(p.at(30, 300))) << str(p.at(320, 20));
}

TEST(MenuScreenshot, AFreshCareerPaneHasTheFirstCourseOpenAndTheRestLocked) {
    Shot s;
    // The career autopilot agrees to the consent and opens the pane; frame
    // 175 is the pane before it picks a course (the run is cut short there,
    // so it exits as not completed).
    const Picture p = s.take("--autopilot --career 1 --frames 175", 1);
    ASSERT_EQ(p.w, 640) << s.log;
    // Tile centres in the reference: rows of six, six and five.
    for (int i = 0; i < 17; ++i) {
        const int row = i / 6, col = i % 6;
        const int cx = (row < 2 ? 185 + 182 * col : 276 + 182 * col) / 2;
        const int cy = (row == 0 ? 270 : row == 1 ? 436 : 602) / 2;
        SCOPED_TRACE("course " + std::to_string(i + 1));
        const int lockYellow = p.count(cx + 12, cy + 8, cx + 32, cy + 30, yellow);
        if (i == 0) {
            EXPECT_GT(p.count(cx - 35, cy - 30, cx + 35, cy + 30, [](Rgb c) { return c.b > c.r + 80; }), 1500)
                << "an open course is bright blue";
            EXPECT_EQ(lockYellow, 0);
        } else {
            EXPECT_GT(p.count(cx - 35, cy - 30, cx + 35, cy + 30, dark), 2500) << "a locked course is dark";
            EXPECT_GT(lockYellow, 15) << "with its lock";
        }
    }
}

}  // namespace
