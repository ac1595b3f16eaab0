// The ride's result panel as a player sees it in a window: the failure
// view's Menu button lies whole inside the window at 16:9 and at 4:3 (a
// player once found it cut off at the bottom), and the failure view shows no
// stars while the completion view does. Where the button is comes from the
// UI layout of the same scene; the picture shows it drawn there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "engine/GameObject.h"
#include "gameplay/RideFixture.h"
#include "gameplay/RidePanelShow.h"
#include "platform/desktop/ScreenshotSupport.h"
#include "ui/UiLayout.h"

using namespace shots;

namespace {

using Rect = ui::RectTransform::Rect;

bool starYellow(Rgb c) { return c.r > 220 && c.g > 170 && c.g < 230 && c.b < 110; }
bool whiteText(Rgb c) { return brightness(c) > 600; }

struct Shot {
    std::filesystem::path dir = engine::testing::makeTempDir("stuntbike-ride-shot");
    std::string log;
    Picture take(const std::string& panel, int w, int h, int frames) {
        const auto png = dir / (panel + ".png");
        const int rc = runGame("--ride-panel " + panel + " --window " + std::to_string(w) + "x" + std::to_string(h) +
                                   " --frames " + std::to_string(frames),
                               png, dir / "data", dir / "log.txt");
        log = readAll(dir / "log.txt");
        EXPECT_EQ(rc, 0) << log;
        return load(png);
    }
    ~Shot() {
        if (::testing::Test::HasFailure())
            std::cerr << "kept for a look: " << dir << "\n" << log;
        else
            std::filesystem::remove_all(dir);
    }
};

// The failure view's Menu button in a window of w x h, from the UI layout
// (window pixels, y up), with the ride driven there as the game does.
Rect menuButtonOnTheFailView(float w, float h) {
    ridetest::Ride r;
    RidePanelShow::prepare(r.h.prefs(), "failure");
    EXPECT_TRUE(r.h.loadScene("GamePlay"));
    RidePanelShow show(r.h.world(), "failure");
    for (int i = 0; i < 40; ++i) {
        show.beforeFrame();
        r.h.frames(1);
    }
    EXPECT_TRUE(r.h.runUntil([&] { return r.shown("Canvas/CompletePanel/Buttons/Home"); }, 10.f));
    const ui::UiLayout layout = ui::layoutUi(r.h.world(), w, h);
    const ui::UiElement* e = layout.find(r.h.find("Canvas/CompletePanel/Buttons/Home"));
    EXPECT_NE(e, nullptr);
    return e ? e->rect : Rect{};
}

TEST(RidePanelScreenshot, TheFailViewsMenuButtonLiesWholeInsideTheWindow) {
    struct Size {
        int w, h;
    };
    for (Size s : {Size{1280, 720}, Size{800, 600}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        const Rect b = menuButtonOnTheFailView(static_cast<float>(s.w), static_cast<float>(s.h));
        ASSERT_GT(b.w, 0.f);
        // Inside the window with a margin, in the layout...
        ASSERT_GE(b.x, 8.f);
        ASSERT_GE(b.y, 8.f);
        ASSERT_LE(b.x + b.w, s.w - 8.f);
        ASSERT_LE(b.y + b.h, s.h - 8.f);
        // ...and drawn there: the button's face at its four corners, lighter
        // than the panel just outside them, and its caption in the middle.
        Shot shot;
        const Picture p = shot.take("failure", s.w, s.h, 480);
        ASSERT_EQ(p.w, s.w) << shot.log;
        ASSERT_EQ(p.h, s.h);
        const int left = static_cast<int>(b.x), right = static_cast<int>(b.x + b.w) - 1;
        const int top = s.h - static_cast<int>(b.y + b.h), bottom = s.h - 1 - static_cast<int>(b.y);
        for (auto [x, y, dx, dy] : {std::tuple{left, top, 1, 1}, std::tuple{right, top, -1, 1},
                                    std::tuple{left, bottom, 1, -1}, std::tuple{right, bottom, -1, -1}}) {
            const Rgb face = p.at(x + 4 * dx, y + 4 * dy), panel = p.at(x - 6 * dx, y - 6 * dy);
            EXPECT_GT(brightness(face), brightness(panel) + 20)
                << "corner " << x << "," << y << ": face " << str(face) << " panel " << str(panel);
        }
        EXPECT_GT(p.count(left + 10, top + 10, right - 10, bottom - 10, whiteText), 30) << "its caption";
        if (s.w == 1280) {
            EXPECT_EQ(p.count(0, 0, p.w, p.h, starYellow), 0) << "no stars on a failure";
        }
    }
}

TEST(RidePanelScreenshot, TheCompletionViewShowsItsStars) {
    Shot shot;
    const Picture p = shot.take("complete", 1280, 720, 420);
    ASSERT_EQ(p.w, 1280) << shot.log;
    // Three stars of 70 reference pixels each, most of each one yellow.
    EXPECT_GT(p.count(0, 0, p.w, p.h, starYellow), 3 * 1500);
}

}  // namespace
