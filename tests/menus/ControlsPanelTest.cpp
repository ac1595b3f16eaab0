// The controls screen in the real "MainMenu" scene: opened from the
// settings, a slot rebound by a raw key or button press through the World's
// input mapper, the swap when the key was taken, the reset, the keyboard's
// way round it, and the bindings kept in the store across a restart (bad
// stored texts fall back to the defaults with a warning).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/PrefKeys.h"
#include "input/InputMapper.h"
#include "menus/ControlBindings.h"
#include "menus/ControlsPanel.h"
#include "menus/HubFixture.h"
#include "support/LogCapture.h"
#include "ui/Button.h"
#include "ui/UiFocus.h"
#include "ui/UiLayout.h"

using hubtest::Menu;
using input::Action;
using input::BindingSlot;
using input::BindingTable;
using input::DeviceKey;
using input::PadButton;

namespace {

const std::string kPanel = "Canvas/ControlsPanel/Panel";
const std::string kRows = kPanel + "/Rows/";

// The panel and the mapper are looked up on every call instead of being kept, because a relaunch
// makes a new World and a stored reference would point into the old one. Passing false leaves the
// scene unstarted, so a test can fill the store first.
struct Controls {
    Menu m;
    explicit Controls(bool start = true) : m(start) {}

    // A failed ASSERT here ends this helper but not the calling test, so tests that depend on the
    // screen check it themselves.
    void open() {
        m.hub().opensetting();
        ASSERT_TRUE(m.h.click("Canvas/SettingPanel/Controls"));
        m.h.frames(1);
    }
    ControlsPanel& panel() { return *m.h.component<ControlsPanel>("Canvas/ControlsPanel"); }
    input::InputMapper& mapper() { return controls::mapper(m.h.world()); }
    std::string label(const std::string& slot) { return m.h.text(kRows + slot + "/Label"); }
    std::string status() { return m.h.text(kPanel + "/Status"); }
    // A raw key press and release, as the window reports them.
    void press(DeviceKey k) {
        // Down and up both reach the mapper before the frame runs, so the key is no longer held
        // when the panel next updates.
        mapper().keyEvent(k, true);
        mapper().keyEvent(k, false);
        m.h.frames(1);
    }
    void press(PadButton b) {
        mapper().padButton(b, true);
        mapper().padButton(b, false);
        m.h.frames(1);
    }
    // Slots are numbered from 1 in these paths and from 0 in the bindings: "right/Key2" is
    // Action::Right, slot 1, with the pad flag false.
    bool choose(const std::string& slot) {
        const bool ok = m.h.click(kRows + slot);
        m.h.frames(1);
        return ok;
    }
};

TEST(ControlsPanel, RebindsAKeyShowsTheSwapAndResets) {
    Controls c;
    EXPECT_FALSE(c.m.h.active(kPanel));
    c.open();
    ASSERT_TRUE(c.m.h.active(kPanel));
    EXPECT_EQ(c.label("throttle/Key1"), "W");
    EXPECT_EQ(c.label("throttle/Key2"), "Up");
    EXPECT_EQ(c.label("handbrake/Pad2"), "RB");
    EXPECT_EQ(c.label("pause/Key2"), "-");

    ASSERT_TRUE(c.choose("throttle/Key1"));
    EXPECT_EQ(c.label("throttle/Key1"), "press a key");
    EXPECT_TRUE(c.mapper().capturing());
    c.press(DeviceKey::I);
    EXPECT_EQ(c.label("throttle/Key1"), "I");
    EXPECT_EQ(c.status(), "THROTTLE now on I.");
    EXPECT_EQ(c.m.prefs().GetString("bind.key.throttle"), "I");
    EXPECT_FALSE(c.m.prefs().HasKey("bind.key2.throttle")) << "only what changed is stored";
    // The key is fed to the mapper and applied to a fresh input state, so nothing but the new
    // binding can move the axis. It is released afterwards so that it is not still held in the
    // steps below.
    c.mapper().keyEvent(DeviceKey::I, true);
    engine::InputState s;
    c.mapper().apply(s);
    EXPECT_EQ(s.GetAxis(input::axis::kThrottle), 1.f) << "at once, without a restart";
    c.mapper().keyEvent(DeviceKey::I, false);

    // S belongs to the brake: the brake takes the throttle's I.
    ASSERT_TRUE(c.choose("throttle/Key1"));
    c.press(DeviceKey::S);
    EXPECT_EQ(c.label("throttle/Key1"), "S");
    EXPECT_EQ(c.label("brake/Key1"), "I");
    EXPECT_EQ(c.status(), "S was on BRAKE: swapped, BRAKE now has I.");
    EXPECT_EQ(c.panel().swapped(), (BindingSlot{Action::Brake, 0, false}));
    // The brake's second slot took no part in the swap, so its colour serves as the unmarked one.
    EXPECT_NE(c.m.h.component<ui::Image>(kRows + "brake/Key1")->color,
              c.m.h.component<ui::Image>(kRows + "brake/Key2")->color)
        << "the slot that gave up its key is marked";
    EXPECT_EQ(c.m.prefs().GetString("bind.key.brake"), "I");

    ASSERT_TRUE(c.m.h.click(kPanel + "/Reset"));
    c.m.h.frames(1);
    EXPECT_EQ(c.label("throttle/Key1"), "W");
    EXPECT_EQ(c.label("brake/Key1"), "S");
    EXPECT_EQ(c.mapper().bindings(), BindingTable::defaults());
    // A reset removes the stored entries instead of writing the defaults into them.
    for (const auto& e : c.m.prefs().entries()) EXPECT_FALSE(e.key.starts_with("bind.")) << e.key;

    ASSERT_TRUE(c.m.h.click(kPanel + "/Back"));
    c.m.h.frames(1);
    EXPECT_FALSE(c.m.h.active(kPanel));
    EXPECT_TRUE(c.m.h.active("Canvas/SettingPanel")) << "back to the settings";
}

TEST(ControlsPanel, ButtonSlotsTakeButtonsAndListeningEnds) {
    Controls c;
    c.open();
    ASSERT_TRUE(c.choose("pause/Pad1"));
    EXPECT_EQ(c.label("pause/Pad1"), "press a button");
    // Start was the pause button, so it moves to the camera, which had Y. This is the same swap as
    // for keys.
    c.press(PadButton::Y);
    EXPECT_EQ(c.label("pause/Pad1"), "Y");
    EXPECT_EQ(c.label("camera/Pad1"), "Start");
    // The store uses its own lower-case names, "y" and "start", not the labels on the screen.
    EXPECT_EQ(c.m.prefs().GetString("bind.pad.pause"), "y");
    EXPECT_EQ(c.m.prefs().GetString("bind.pad.camera"), "start");

    struct Case {
        const char* what;
        std::string slot;
        std::function<void(Controls&)> act;
    };
    // Four ways to stop listening without binding anything. The rows share one screen, which works
    // because each must leave the bindings as it found them. The last row waits past the time the
    // panel keeps listening.
    const Case cases[] = {
        {"the same slot again", "brake/Key2", [](Controls& c) { c.choose("brake/Key2"); }},
        {"a button in a key slot", "brake/Key2", [](Controls& c) { c.press(PadButton::X); }},
        {"a key in a button slot", "brake/Pad1", [](Controls& c) { c.press(DeviceKey::Space); }},
        {"nothing for a while", "brake/Key2", [](Controls& c) { c.m.h.seconds(8.5f); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const BindingTable before = c.mapper().bindings();
        ASSERT_TRUE(c.choose(k.slot));
        ASSERT_TRUE(c.panel().listening());
        k.act(c);
        EXPECT_FALSE(c.panel().listening());
        EXPECT_FALSE(c.mapper().capturing());
        EXPECT_EQ(c.mapper().bindings(), before);
        // The prompt must give way to the old label, "Down" for the key slot and "D-pad Down" for
        // the pad slot.
        EXPECT_TRUE(c.label(k.slot) == "Down" || c.label(k.slot) == "D-pad Down") << c.label(k.slot);
    }
    // The back key can be bound like any other.
    ASSERT_TRUE(c.choose("nitro/Key2"));
    c.press(DeviceKey::Escape);
    EXPECT_EQ(c.label("nitro/Key2"), "Escape");
    // The nitro's second slot was empty, so the swap has no key to give back and the back action's
    // first slot ends up unbound.
    EXPECT_EQ(c.label("back/Key1"), "-");

    // Leaving the menu while listening ends it: the next scene's keys are its own.
    ASSERT_TRUE(c.choose("camera/Key1"));
    ASSERT_TRUE(c.mapper().capturing());
    ASSERT_TRUE(c.m.h.loadScene("Selection"));
    EXPECT_FALSE(c.mapper().capturing());
}

// The back key leaves the settings as it does there, and takes this screen along.
TEST(ControlsPanel, TheBackKeyLeavesWithTheSettings) {
    Controls c;
    c.open();
    c.m.h.tapKey(engine::Key::Escape);
    c.m.h.frames(1);
    EXPECT_FALSE(c.m.h.active("Canvas/SettingPanel"));
    EXPECT_FALSE(c.m.h.active(kPanel));
    // Opening once more shows that leaving by the back key did not leave the screen in a state
    // that blocks it.
    c.open();
    EXPECT_TRUE(c.m.h.active(kPanel)) << "and opens again";
}

// Tab and Return, as the window's focus acts on them: the screen's own
// buttons are the only ones in reach, and Return on a slot listens.
TEST(ControlsPanel, TheKeyboardReachesEverySlot) {
    Controls c;
    c.open();
    engine::World& w = c.m.h.world();
    const auto targets = ui::focusTargets(ui::layoutUi(w, 1280, 720), false);
    std::set<std::string> paths;
    for (const auto& t : targets) paths.insert(t.button->gameObject().path());
    // Nine actions with two key and two pad slots each make 36, and the two buttons make 38. The
    // paths are in a set, so two buttons sharing a path would also fail the count.
    EXPECT_EQ(paths.size(), 9u * 4u + 2u);  // the slots, Reset and Back
    for (const auto& p : paths) EXPECT_EQ(p.rfind("Canvas/ControlsPanel/Panel/", 0), 0u) << p;

    ui::UiFocus focus;
    // Plays the window's part: focus is updated once with the key down and once with it up. The
    // layout is taken anew each time, because a press may have changed what is on the screen.
    auto key = [&](engine::Key k) {
        w.input().setKey(k, true);
        focus.update(w, ui::layoutUi(w, 1280, 720));
        c.m.h.frames(1);
        w.input().setKey(k, false);
        focus.update(w, ui::layoutUi(w, 1280, 720));
        c.m.h.frames(1);
    };
    const std::string want = kRows + "right/Key2";
    // 60 steps are enough to pass all 38 targets once. If the slot is not reached the loop still
    // ends, and the checks after it report the failure.
    for (int i = 0; i < 60 && !(focus.focused() && focus.focused()->gameObject().path() == want); ++i)
        key(engine::Key::Tab);
    ASSERT_TRUE(focus.focused());
    ASSERT_EQ(focus.focused()->gameObject().path(), want);
    key(engine::Key::Return);
    // Return goes to the engine's input and not through the mapper's raw key events, so it opens
    // the slot without being taken as its new key. The L below is what gets bound.
    EXPECT_EQ(c.panel().listening(), (BindingSlot{Action::Right, 1, false}));
    c.press(DeviceKey::L);
    EXPECT_EQ(c.label("right/Key2"), "L");
}

TEST(ControlsPanel, BindingsSurviveARestart) {
    Controls c;
    c.open();
    c.choose("throttle/Key1");
    c.press(DeviceKey::I);
    c.choose("back/Pad2");
    c.press(PadButton::RightStick);
    // Kept by value, because the mapper it comes from belongs to the World that the relaunch
    // replaces.
    const BindingTable chosen = c.mapper().bindings();
    c.m.h.relaunch();
    // The new World starts from the defaults, so the match after start can come from nowhere but
    // the store.
    EXPECT_EQ(controls::mapper(c.m.h.world()).bindings(), BindingTable::defaults()) << "a new World";
    c.m.start();
    EXPECT_EQ(c.mapper().bindings(), chosen);
    c.open();
    EXPECT_EQ(c.label("throttle/Key1"), "I");
    EXPECT_EQ(c.label("back/Pad2"), "RS");
}

TEST(ControlsPanel, BadStoredBindingsFallBackToTheDefaultsWithAWarning) {
    struct Case {
        const char* key;
        std::string text;  // empty: an int is stored instead
        Action action;
        int slot;
        bool pad;
        int want;  // the key or button afterwards
        bool warns;
    };
    const auto K = [](DeviceKey k) { return static_cast<int>(k); };
    const auto B = [](PadButton b) { return static_cast<int>(b); };
    // All rows are stored together, so they can affect each other. The camera's W is refused
    // because the throttle's unreadable text falls back to W. "none" is a valid text that leaves
    // the slot empty, shown here as Count, so it gives no warning.
    const Case cases[] = {
        {"bind.key.throttle", "Banana", Action::Throttle, 0, false, K(DeviceKey::W), true},
        {"bind.pad.back", "zz", Action::Back, 0, true, B(PadButton::B), true},
        {"bind.key.brake", "", Action::Brake, 0, false, K(DeviceKey::S), true},
        {"bind.key.nitro", "Tab", Action::Nitro, 0, false, K(DeviceKey::N), true},
        {"bind.key.camera", "W", Action::Camera, 0, false, K(DeviceKey::C), true},  // the throttle has W
        {"bind.key2.left", "J", Action::Left, 1, false, K(DeviceKey::J), false},
        {"bind.key.pause", "none", Action::Pause, 0, false, K(DeviceKey::Count), false},
        {"bind.pad2.handbrake", "rightstick", Action::Handbrake, 1, true, B(PadButton::RightStick), false},
    };
    // The capture has to exist before the scene starts, since the stored bindings are read and the
    // warnings logged during the start.
    testsupport::LogCapture log;
    Controls c(false);
    for (const Case& k : cases) {
        // An int under a binding's key tests the wrong kind of value, as opposed to a text that
        // cannot be read.
        if (k.text.empty()) c.m.prefs().SetInt(k.key, 3);
        else c.m.prefs().SetString(k.key, k.text);
    }
    c.m.start();
    const BindingTable& t = c.mapper().bindings();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        const int got = k.pad ? static_cast<int>(t.button(k.action, k.slot)) : static_cast<int>(t.key(k.action, k.slot));
        EXPECT_EQ(got, k.want);
        // The quotes around the key tie a warning to this exact entry, and rows with valid texts
        // must not produce one.
        EXPECT_EQ(log.has(spdlog::level::warn, {std::string("'") + k.key + "'"}), k.warns);
    }
    EXPECT_EQ(t.key(Action::Left, 0), DeviceKey::A) << "the rest stays as it was";
}

// Walks every action, slot and device. A repeated key would make two slots share one stored entry,
// and a key counted among the table keys would clash with those. The first slot's key has no
// number and the second's carries a 2.
TEST(ControlsPanel, StoreKeysAreTheirOwn) {
    std::set<std::string> seen;
    for (int a = 0; a < input::kActionCount; ++a)
        for (int i = 0; i < input::kSlotsPerAction; ++i)
            for (bool pad : {false, true}) {
                const std::string k = controls::prefKey({static_cast<Action>(a), i, pad});
                // Inserting reports false when the key is already in the set, which is how a
                // duplicate is found.
                EXPECT_TRUE(seen.insert(k).second) << k;
                EXPECT_FALSE(keys::isTableKey(k)) << k;
            }
    EXPECT_EQ(controls::prefKey({Action::Throttle, 0, false}), "bind.key.throttle");
    EXPECT_EQ(controls::prefKey({Action::Back, 1, true}), "bind.pad2.back");
}

}  // namespace
