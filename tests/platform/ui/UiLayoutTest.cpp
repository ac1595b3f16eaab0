#include <gtest/gtest.h>

#include "support/GameOptions.h"
#include "engine/GameObject.h"
#include "foundation/GameTypes.h"
#include "support/Probe.h"
#include "testing/Harness.h"
#include "ui/Button.h"
#include "ui/Dropdown.h"
#include "ui/RectTransform.h"
#include "ui/Scrollbar.h"
#include "ui/UiLayout.h"
#include "ui/UiPointer.h"

using engine::testing::Harness;

namespace {

Harness::Options opts() { return testsupport::testOptions(); }

struct UiScene : ::testing::Test {
    Harness h{opts()};
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(h.loadScene("UiLayout", &err)) << err;
        h.frames(1);
    }
    ui::UiLayout layout(float w, float hgt) { return ui::layoutUi(h.world(), w, hgt); }
    const ui::UiElement* element(const ui::UiLayout& l, const std::string& path) {
        return l.find(h.find(path));
    }
    int hits(const std::string& path) { return h.component<testsupport::Probe>(path)->hits; }
};

TEST_F(UiScene, ElementsFollowAnchorsAtEveryWindowSize) {
    struct Case {
        float w, h;
        const char* path;
        float x, y, rw, rh;
    };
    // Reference 1280x720 fitted inside the window: 1.5x at 1080p; a wider
    // window keeps the height's scale and gives the side-anchored elements
    // more room; a narrower one (4:3) takes the width's scale and gives the
    // room above and below.
    const Case cases[] = {
        {1280, 720, "Canvas/TopLeft", 20, 600, 200, 100},
        {1280, 720, "Canvas/Bar", 0, 650, 1280, 70},
        {1280, 720, "Canvas/Centre", 490, 260, 300, 200},
        {1280, 720, "Canvas/Cover", 640, 260, 150, 200},
        {1280, 720, "Canvas/Centre/Icon", 490, 260, 75, 200},
        {1280, 720, "Canvas/BottomRight", 1030, 30, 220, 80},
        {1920, 1080, "Canvas/TopLeft", 30, 900, 300, 150},
        {1920, 1080, "Canvas/Bar", 0, 975, 1920, 105},
        {1920, 1080, "Canvas/Centre", 735, 390, 450, 300},
        {1920, 1080, "Canvas/BottomRight", 1545, 45, 330, 120},
        {1600, 720, "Canvas/Bar", 0, 650, 1600, 70},
        {1600, 720, "Canvas/Centre", 650, 260, 300, 200},
        {1600, 720, "Canvas/BottomRight", 1350, 30, 220, 80},
        {1024, 768, "Canvas/TopLeft", 16, 672, 160, 80},
        {1024, 768, "Canvas/Bar", 0, 712, 1024, 56},
        {1024, 768, "Canvas/Centre", 392, 304, 240, 160},
        {1024, 768, "Canvas/BottomRight", 824, 24, 176, 64},
        {2560, 1080, "Canvas/Centre", 1055, 390, 450, 300},
        {2560, 1080, "Canvas/BottomRight", 2185, 45, 330, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.w)) + "x" + std::to_string(int(c.h)) + " " + c.path);
        const auto l = layout(c.w, c.h);
        const ui::UiElement* e = element(l, c.path);
        ASSERT_NE(e, nullptr);
        EXPECT_NEAR(e->rect.x, c.x, 0.01f);
        EXPECT_NEAR(e->rect.y, c.y, 0.01f);
        EXPECT_NEAR(e->rect.w, c.rw, 0.01f);
        EXPECT_NEAR(e->rect.h, c.rh, 0.01f);
    }
}

TEST_F(UiScene, DrawOrderFollowsSortingOrderThenHierarchy) {
    const auto l = layout(1280, 720);
    auto index = [&](const std::string& path) {
        const ui::UiElement* e = element(l, path);
        return e ? e - l.elements.data() : -1;
    };
    // Popup comes first in the scene file but sorts above.
    EXPECT_GT(index("Popup/OverTopLeft"), index("Canvas/Quality/Caption"));
    EXPECT_LT(index("Canvas/Centre"), index("Canvas/Centre/Label"));
    EXPECT_LT(index("Canvas/Centre/Label"), index("Canvas/Cover"));
    EXPECT_EQ(index("Canvas/Hidden"), -1);  // inactive objects are not laid out
}

TEST_F(UiScene, CanvasGroupAlphaMultipliesDown) {
    const auto l = layout(1280, 720);
    EXPECT_FLOAT_EQ(element(l, "Canvas/Ghosts")->alpha, 0.5f);
    EXPECT_FLOAT_EQ(element(l, "Canvas/Ghosts/Ghost")->alpha, 0.25f);
    EXPECT_FLOAT_EQ(element(l, "Canvas/Centre")->alpha, 1.f);
}

TEST_F(UiScene, PointerFindsTheTopmostUsableButton) {
    struct Case {
        float w, h, x, y;
        const char* hit;     // the button hit-testing finds ("" for none)
        bool usable;
    };
    const Case cases[] = {
        {1280, 720, 500, 300, "Canvas/Centre", true},        // left half of Centre
        {1280, 720, 520, 300, "Canvas/Centre", true},        // its child image counts as the button
        {1280, 720, 700, 300, "", false},                    // its right half is covered by a plain image
        {1280, 720, 1100, 60, "Canvas/BottomRight", true},
        {1920, 1080, 1650, 90, "Canvas/BottomRight", true},  // the same button, scaled
        {1280, 720, 1100, 60 + 90, "", false},               // above it: nothing
        {1280, 720, 30, 690, "Popup/OverTopLeft", true},     // the higher canvas wins
        {1280, 720, 180, 690, "Canvas/TopLeft", true},       // beside the popup
        {1280, 720, 50, 40, "Canvas/Off", false},            // not interactable
        {1280, 720, 250, 40, "Canvas/Under", true},          // the ghost above lets raycasts through
        {1280, 720, 450, 40, "Canvas/Locked/Inside", false}, // its group is not interactable
        {1280, 720, 5, 5, "", false},                        // the hidden full-screen button is inactive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const auto l = layout(c.w, c.h);
        const ui::UiHit hit = ui::hitTest(l, c.x, c.y);
        const std::string found = hit.button ? hit.button->gameObject().path() : "";
        EXPECT_EQ(found, c.hit);
        ui::Button* usable = ui::buttonAt(l, c.x, c.y);
        EXPECT_EQ(usable != nullptr, c.usable);
        if (usable) {
            EXPECT_EQ(usable, hit.button);
        }
    }
}

TEST_F(UiScene, PressReleaseAndClickFollowThePointer) {
    struct Case {
        float downX, downY, upX, upY;
        int press, release, click;
    };
    const Case cases[] = {
        {500, 300, 520, 310, 1, 1, 1},   // up over the same button: a click
        {500, 300, 1200, 700, 1, 1, 0},  // dragged off before release: no click
        {700, 300, 500, 300, 0, 0, 0},   // went down on the cover: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.downX) + "," + std::to_string(c.downY));
        for (const char* p : {"Log/Press", "Log/Release", "Log/Click"})
            h.component<testsupport::Probe>(p)->hits = 0;
        const auto l = layout(1280, 720);
        ui::UiPointer pointer;
        pointer.down(l, c.downX, c.downY);
        EXPECT_EQ(pointer.pressed() != nullptr, c.press == 1);
        pointer.move(l, c.upX, c.upY);
        pointer.up(l, c.upX, c.upY);
        EXPECT_EQ(hits("Log/Press"), c.press);
        EXPECT_EQ(hits("Log/Release"), c.release);
        EXPECT_EQ(hits("Log/Click"), c.click);
        EXPECT_EQ(pointer.pressed(), nullptr);
    }
}

TEST_F(UiScene, DraggingAScrollbarSetsItsValueAndHandle) {
    auto* bar = h.component<ui::Scrollbar>("Canvas/Volume");
    ASSERT_NE(bar, nullptr);
    // The track: 400x20 at the top right, 20 in and 100 down: x 860..1260, y 600..620.
    struct Case {
        float x;
        float value;
    };
    // The handle is a quarter of the track; its centre follows the pointer
    // over the 300 px it can travel (910..1210).
    const Case cases[] = {{910, 0.f}, {1060, 0.5f}, {1210, 1.f}, {1000, 0.3f}, {100, 0.f}, {1279, 1.f}};
    ui::UiPointer pointer;
    const auto l = layout(1280, 720);
    ASSERT_TRUE(pointer.down(l, 1060, 610));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        pointer.move(l, c.x, 610);
        EXPECT_NEAR(bar->value, c.value, 1e-4f);
        auto* handle = h.component<ui::RectTransform>("Canvas/Volume/Handle");
        EXPECT_NEAR(handle->anchorMin.x, c.value * 0.75f, 1e-4f);
        EXPECT_NEAR(handle->anchorMax.x, c.value * 0.75f + 0.25f, 1e-4f);
    }
    pointer.up(l, 1000, 610);
    pointer.move(l, 1060, 610);  // no longer dragging
    EXPECT_NEAR(bar->value, 1.f, 1e-4f);
    // 0.5 -> 0 -> 0.5 -> 1 -> 0.3 -> 0 -> 1: six changes.
    EXPECT_EQ(hits("Log/Changed"), 6);
}

TEST(Scrollbar, StepsAndDirections) {
    ui::Scrollbar s;
    s.size = 0.f;
    const ui::RectTransform::Rect track{0, 0, 100, 10};
    struct Case {
        ui::Scrollbar::Direction dir;
        int steps;
        float x, y, value;
    };
    const Case cases[] = {
        {ui::Scrollbar::Direction::LeftToRight, 0, 25, 5, 0.25f},
        {ui::Scrollbar::Direction::RightToLeft, 0, 25, 5, 0.75f},
        {ui::Scrollbar::Direction::LeftToRight, 5, 30, 5, 0.25f},  // snaps to 0, .25, .5, .75, 1
        {ui::Scrollbar::Direction::BottomToTop, 0, 50, 2, 0.2f},
        {ui::Scrollbar::Direction::TopToBottom, 0, 50, 2, 0.8f},
    };
    for (const Case& c : cases) {
        s.direction = c.dir;
        s.numberOfSteps = c.steps;
        const ui::RectTransform::Rect t = s.vertical() ? ui::RectTransform::Rect{0, 0, 10, 10} : track;
        EXPECT_NEAR(s.valueAt(t, c.x, c.y), c.value, 1e-4f) << static_cast<int>(c.dir);
    }
}

TEST_F(UiScene, DropdownOpensChoosesAndCloses) {
    auto* d = h.component<ui::Dropdown>("Canvas/Quality");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(h.text("Canvas/Quality/Caption"), "Low");
    // The dropdown: 200x40 at the top right, x 1060..1260, y 480..520.
    ui::UiPointer pointer;
    pointer.down(layout(1280, 720), 1100, 500);
    pointer.up(layout(1280, 720), 1100, 500);
    ASSERT_TRUE(d->expanded());
    auto l = layout(1280, 720);
    int items = 0;
    for (auto& e : l.elements)
        if (e.kind == ui::UiElement::Kind::DropdownItem) ++items;
    EXPECT_EQ(items, 3);
    // Rows of the dropdown's height below it: "High" is the third, y 360..400.
    const ui::UiHit hit = ui::hitTest(l, 1100, 380);
    EXPECT_EQ(hit.dropdown, d);
    EXPECT_EQ(hit.option, 2);
    pointer.down(l, 1100, 380);
    pointer.up(l, 1100, 380);
    EXPECT_FALSE(d->expanded());
    EXPECT_EQ(d->value, 2);
    EXPECT_EQ(h.text("Canvas/Quality/Caption"), "High");
    EXPECT_EQ(hits("Log/Changed"), 1);

    // Opened again, a press elsewhere closes it without a choice.
    d->Show();
    pointer.down(layout(1280, 720), 100, 100);
    pointer.up(layout(1280, 720), 100, 100);
    EXPECT_FALSE(d->expanded());
    EXPECT_EQ(d->value, 2);
    // Choosing the same value again is no change.
    d->setValue(2);
    d->setValue(99);  // clamped to the last option
    EXPECT_EQ(d->value, 2);
    EXPECT_EQ(hits("Log/Changed"), 1);
}

// Every button showing in every scene lies wholly inside the window, at
// 16:9, 4:3, 16:10, 5:4 and 21:9 sizes: the whole 1280x720 reference layout
// fits.
TEST(CanvasFit, EveryShowingButtonIsInsideTheWindow) {
    struct Size {
        float w, h;
    };
    const Size sizes[] = {{1280, 720}, {1920, 1080}, {1024, 768}, {800, 600}, {1680, 1050},
                          {1280, 1024}, {2560, 1080}, {3440, 1440}};
    auto check = [&](Harness& h, const std::string& scene) {
        int buttons = 0;
        for (const Size& s : sizes) {
            const auto l = ui::layoutUi(h.world(), s.w, s.h);
            for (const ui::UiElement& e : l.elements) {
                if (e.kind != ui::UiElement::Kind::Node || !e.object->GetComponent<ui::Button>()) continue;
                ++buttons;
                const auto& r = e.rect;
                EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= s.w + 0.5f && r.y + r.h <= s.h + 0.5f)
                    << scene << " " << s.w << "x" << s.h << ": " << e.object->path() << " at " << r.x << "," << r.y
                    << " " << r.w << "x" << r.h;
            }
        }
        EXPECT_GT(buttons, 0) << scene << " shows no button";
    };
    for (const char* scene : {"UiLayout", "UiFocus"}) {  // the second reaches the reference's sides
        Harness h(opts());
        ASSERT_TRUE(h.loadScene(scene));
        h.frames(1);
        check(h, scene);
    }
    Harness game(testsupport::gameOptions());
    std::string err;
    ASSERT_TRUE(game.world().scenes().loadBuildList(err)) << err;
    const std::vector<std::string> scenes = game.world().scenes().buildList();
    for (const std::string& scene : scenes) {
        SCOPED_TRACE(scene);
        ASSERT_TRUE(game.loadScene(scene, &err)) << err;
        game.frames(2);
        if (game.world().FindObjectsOfType<ui::Button>().empty()) continue;
        check(game, scene);
    }
}

}  // namespace
