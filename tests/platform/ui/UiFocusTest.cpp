/*
 * Drives button focus with keys and a gamepad stick and checks where it lands, what gets clicked
 * and when it must stay hidden. Each step sets the input, lays out the UI, updates the focus from
 * that layout and then runs one frame, so a change to the scene shows in the focus at the next
 * step. Probes in the scene count the button events. While a ride is under the player's control,
 * the focus is limited to panels marked for it.
 */
#include <gtest/gtest.h>

#include "support/GameOptions.h"
#include "engine/GameObject.h"
#include "foundation/GameTypes.h"
#include "input/InputMapper.h"
#include "prefs/PrefsStore.h"
#include "support/Probe.h"
#include "testing/Harness.h"
#include "ui/Button.h"
#include "ui/UiFocus.h"
#include "ui/UiLayout.h"
#include "vehicle_kit/VehicleController.h"

using engine::Key;
using engine::testing::Harness;

namespace {

Harness::Options opts() { return testsupport::testOptions(); }

// Drives a UiFocus the way the window does: input written, focus updated,
// then the frame.
struct Keys {
    explicit Keys(Harness& harness) : h(harness) {}
    Harness& h;
    ui::UiFocus focus;
    float w = 1280, hgt = 720;

    void frame() {
        // The layout is rebuilt for each frame, so buttons switched on or off since the last one
        // are taken into account.
        focus.update(h.world(), ui::layoutUi(h.world(), w, hgt));
        h.frames(1);
    }
    void hold(Key k) { h.holdKey(k); frame(); }
    void release(Key k) { h.releaseKey(k); frame(); }
    // Takes two frames, one with the key down and one with it up, since Enter presses on the first
    // and clicks on the second.
    void tap(Key k) { hold(k); release(k); }
    std::string focused() const {
        ui::Button* b = focus.focused();
        return b ? b->gameObject().name : "";
    }
};

struct FocusScene : ::testing::Test {
    Harness h{opts()};
    // Holds a reference to h, so it has to be declared after it.
    Keys keys{h};
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(h.loadScene("UiFocus", &err)) << err;
        h.frames(1);
    }
    int hits(const std::string& name) { return h.component<testsupport::Probe>("Log/" + name)->hits; }
    // Shows the focus on a button (as after a mouse press and a first key).
    void focusOn(const std::string& path) {
        // A pointer press moves the focus without necessarily showing it. If it is hidden, the Tab
        // only reveals it; if it is already visible, a Tab would move it on, hence the check.
        keys.focus.pointerPressed(h.component<ui::Button>(path));
        if (!keys.focus.visible()) keys.tap(Key::Tab);
        // A fatal failure in this helper returns from the helper alone; the calling test carries
        // on.
        ASSERT_TRUE(keys.focus.visible());
        ASSERT_EQ(keys.focused(), h.find(path)->name);
    }
};

TEST_F(FocusScene, FirstKeyOnlyShowsTheFocusThenArrowsMoveToTheNearestButtonThatWay) {
    EXPECT_FALSE(keys.focus.visible());
    keys.tap(Key::Down);
    EXPECT_TRUE(keys.focus.visible());
    EXPECT_EQ(keys.focused(), "Play") << "the first key shows the focus on the first button without moving it";

    struct Case {
        const char* from;
        Key key;
        const char* to;
    };
    const Case cases[] = {
        {"Play", Key::Right, "Shop"},
        {"Shop", Key::Down, "Quit"},
        {"Quit", Key::Left, "Options"},
        {"Options", Key::Down, "Credits"},  // the non-interactable button between them is skipped
        {"Credits", Key::Up, "Options"},    // the one straight above, not the one off to the side
        {"Play", Key::Up, "Play"},          // nothing up there: the focus stays
        {"Shop", Key::Up, "Shop"},          // the button up there is behind a cover
        {"Shop", Key::Right, "Shop"},
        {"Quit", Key::Down, "Credits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        // Each case sets its own starting button, so a wrong move in one does not spoil the next.
        focusOn("Canvas/" + std::string(c.from));
        keys.tap(c.key);
        EXPECT_EQ(keys.focused(), c.to);
    }
    EXPECT_EQ(hits("Play") + hits("Shop") + hits("Quit") + hits("Options") + hits("Credits"), 0)
        << "moving clicks nothing";
}

TEST_F(FocusScene, GamepadStickMovesOncePerPush) {
    focusOn("Canvas/Play");
    // Sets the horizontal axis and runs one frame. The value stays set until the next call, as
    // with a stick that is held.
    auto stick = [&](float x) {
        h.world().input().setAxis(input::axis::kStickX, x);
        keys.frame();
    };
    stick(0.8f);
    EXPECT_EQ(keys.focused(), "Shop");
    stick(0.9f);  // still pushed: no second move
    // Small enough to count as let go: it causes no move to the left but readies the stick for the
    // next push, which at -0.7 goes back to Play.
    stick(-0.2f);
    EXPECT_EQ(keys.focused(), "Shop");
    stick(-0.7f);
    EXPECT_EQ(keys.focused(), "Play");
}

TEST_F(FocusScene, TabGoesInReadingOrderAndWraps) {
    keys.tap(Key::Tab);  // shows the focus
    std::vector<std::string> seen{keys.focused()};
    // Five more Tabs after the revealing one visit the other four buttons and then wrap round to
    // Play.
    for (int i = 0; i < 5; ++i) {
        keys.tap(Key::Tab);
        seen.push_back(keys.focused());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Play", "Shop", "Options", "Quit", "Credits", "Play"}));
    // Shift stays down during the Tab, which reverses the order: one step back from Play wraps to
    // Credits.
    h.holdKey(Key::LeftShift);
    keys.tap(Key::Tab);
    EXPECT_EQ(keys.focused(), "Credits");
}

TEST_F(FocusScene, EnterPressesOnTheWayDownAndClicksOnTheWayUp) {
    keys.tap(Key::Return);
    EXPECT_EQ(keys.focused(), "Play");
    EXPECT_EQ(hits("Press"), 0) << "the first key only shows the focus";
    keys.hold(Key::Return);
    EXPECT_EQ(hits("Press"), 1);
    EXPECT_TRUE(h.component<ui::Button>("Canvas/Play")->pressed());
    EXPECT_EQ(hits("Release") + hits("Play"), 0);
    keys.release(Key::Return);
    EXPECT_EQ(hits("Release"), 1);
    EXPECT_EQ(hits("Play"), 1);

    // Moving away while Enter is held releases without a click.
    keys.hold(Key::Return);
    keys.tap(Key::Right);
    keys.release(Key::Return);
    EXPECT_EQ(hits("Press"), 2);
    EXPECT_EQ(hits("Release"), 2);
    EXPECT_EQ(hits("Play"), 1);
    EXPECT_EQ(hits("Shop"), 0);
}

TEST_F(FocusScene, DialogOnTopKeepsTheFocusInside) {
    focusOn("Canvas/Quit");
    h.find("Dialog")->SetActive(true);
    // No key is needed: the update itself sees that Quit is covered and picks the dialog's first
    // button.
    keys.frame();
    EXPECT_EQ(keys.focused(), "Yes") << "the button under the dialog is out of reach";
    // Right is left out because No lies that way; it is used below to reach No before Enter clicks
    // it.
    for (Key k : {Key::Up, Key::Down, Key::Left}) {
        keys.tap(k);
        EXPECT_EQ(keys.focused(), "Yes");
    }
    keys.tap(Key::Tab);
    EXPECT_EQ(keys.focused(), "No");
    keys.tap(Key::Tab);
    EXPECT_EQ(keys.focused(), "Yes");
    keys.tap(Key::Right);
    keys.tap(Key::Return);
    EXPECT_EQ(hits("No"), 1);
    EXPECT_EQ(hits("Quit"), 0);
    h.find("Dialog")->SetActive(false);
    keys.frame();
    EXPECT_EQ(keys.focused(), "Play") << "back to the first button once the dialog goes";
}

TEST_F(FocusScene, RideKeepsItsKeysExceptInsideANavigationScopeOrWhilePaused) {
    focusOn("Canvas/Play");
    h.find("Bike")->SetActive(true);
    // The focus was visible before the bike appeared, so this also shows that a starting ride
    // hides it.
    for (Key k : {Key::Down, Key::Right, Key::Tab, Key::Return}) keys.tap(k);
    EXPECT_FALSE(keys.focus.visible());
    EXPECT_EQ(hits("Press") + hits("Play") + hits("Shop") + hits("Quit") + hits("Credits"), 0);

    h.find("Canvas/RideAsk")->SetActive(true);
    keys.frame();
    EXPECT_EQ(keys.focused(), "Resume") << "a panel marked for the ride takes the focus";
    // Resume is the only target in reach, so Tab comes back round to it.
    keys.tap(Key::Tab);
    keys.tap(Key::Left);
    EXPECT_EQ(keys.focused(), "Resume");
    keys.tap(Key::Return);
    EXPECT_EQ(hits("Resume"), 1);

    h.find("Canvas/RideAsk")->SetActive(false);
    h.world().time().timeScale = 0.f;  // paused
    // No frame has run since the panel was hidden, so the focus is still visible and this Tab
    // moves at once. With Resume gone it counts from Play and lands on Shop.
    keys.tap(Key::Tab);
    EXPECT_TRUE(keys.focus.visible());
    EXPECT_EQ(keys.focused(), "Shop");

    h.world().time().timeScale = 1.f;
    // With time running again, giving up control is what frees the keys; Tab continues from Shop
    // to Options.
    h.component<vehicle_kit::VehicleController>("Bike")->canControl = false;  // the ride is over
    keys.tap(Key::Tab);
    EXPECT_EQ(keys.focused(), "Options");
}

// The real ride: its arrow keys, Enter and Tab never reach the riding
// panel's on-screen buttons.
TEST(FocusInTheRide, RidingPanelButtonsStayOutOfReach) {
    Harness h(testsupport::gameOptions());
    h.prefs().SetInt("show_tutorial", 1);
    ASSERT_TRUE(h.loadScene("GamePlay"));
    h.seconds(2.f);
    // Checked first because the rest of the test means something only while the ride owns the
    // keys.
    ASSERT_TRUE(ui::rideTakesKeys(h.world())) << "the bike should be under the player's control";
    Keys keys{h};
    for (Key k : {Key::Tab, Key::Up, Key::Left, Key::Return, Key::Tab, Key::Return}) keys.tap(k);
    EXPECT_FALSE(keys.focus.visible());
    EXPECT_EQ(keys.focus.focused(), nullptr);
    for (ui::Button* b : h.world().FindObjectsOfType<ui::Button>()) EXPECT_FALSE(b->pressed()) << b->gameObject().path();
    // With true, only buttons open to the focus during a ride are returned. The second call, with
    // false, shows that the list is empty because of that restriction and not because the panel
    // has no buttons.
    EXPECT_TRUE(ui::focusTargets(ui::layoutUi(h.world(), 1280, 720), true).empty());
    EXPECT_FALSE(ui::focusTargets(ui::layoutUi(h.world(), 1280, 720), false).empty())
        << "the riding panel has buttons a pointer could press";
}

}  // namespace
