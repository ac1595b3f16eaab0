/*
 * Feeds key, button, axis and mouse events into an InputMapper, has it write its result into an
 * engine InputState, and reads back the keys and named axes a game would see. Tables of cases
 * cover the default controls, tilt and rebound controls. The tests after them follow one mapper
 * through a sequence where order matters: press and release edges across frames, the capture of a
 * key for rebinding, and gamepads coming and going. An event alone changes nothing in an
 * InputState; it shows after the next apply.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "input/InputMapper.h"

using engine::Key;
using input::DeviceKey;
using input::InputMapper;
using input::PadAxis;
using input::PadButton;

namespace {

// Filled by position in the cases: keys, throttle, brake, horizontal, vertical, handbrake, then
// the stick. What a case leaves out is expected to be zero, so a new field belongs at the end, or
// the existing rows shift.
struct Expect {
    std::vector<Key> keys;  // exactly these engine keys are down
    float throttle = 0, brake = 0, horizontal = 0, vertical = 0, handbrake = 0;
    float stickX = 0, stickY = 0;  // the stick alone, for the UI focus
};

void check(const InputMapper& m, const Expect& e) {
    engine::InputState s;
    m.apply(s);
    // Walks through the whole key range and not just the expected ones, so a control that presses
    // an extra engine key fails as well.
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        const bool want = std::find(e.keys.begin(), e.keys.end(), static_cast<Key>(k)) != e.keys.end();
        EXPECT_EQ(s.GetKey(static_cast<Key>(k)), want) << "key " << k;
    }
    EXPECT_NEAR(s.GetAxis("Throttle"), e.throttle, 1e-5f);
    EXPECT_NEAR(s.GetAxis("Brake"), e.brake, 1e-5f);
    EXPECT_NEAR(s.GetAxis("Horizontal"), e.horizontal, 1e-5f);
    EXPECT_NEAR(s.GetAxis("Vertical"), e.vertical, 1e-5f);
    EXPECT_NEAR(s.GetAxis("Handbrake"), e.handbrake, 1e-5f);
    EXPECT_NEAR(s.GetAxis("StickX"), e.stickX, 1e-5f);
    EXPECT_NEAR(s.GetAxis("StickY"), e.stickY, 1e-5f);
}

TEST(InputMapper, DevicesPressTheControls) {
    struct Case {
        const char* what;
        std::function<void(InputMapper&)> act;
        Expect expect;
    };
    auto keys = [](std::initializer_list<DeviceKey> list) {
        // Copies the list into a vector, because the array behind an initializer_list is gone by
        // the time the returned function runs.
        return [ks = std::vector<DeviceKey>(list)](InputMapper& m) {
            for (DeviceKey k : ks) m.keyEvent(k, true);
        };
    };
    auto pad = [](std::initializer_list<PadButton> list) {
        return [bs = std::vector<PadButton>(list)](InputMapper& m) {
            for (PadButton b : bs) m.padButton(b, true);
        };
    };
    auto axis = [](PadAxis a, float v) { return [a, v](InputMapper& m) { m.padAxis(a, v); }; };
    // Vertical is throttle minus brake when keys or triggers drive it, so both together give 0.
    // Triggers move their axis without pressing an engine key. The analog rows fit a dead zone
    // with the rest stretched to the full range: for the stick, (0.68 - 0.2) / 0.8 = 0.6 and (0.6
    // - 0.2) / 0.8 = 0.5; for the trigger, (0.525 - 0.05) / 0.95 = 0.5. Pushing the stick up moves
    // Vertical but neither throttle nor brake.
    const Case cases[] = {
        {"nothing", [](InputMapper&) {}, {}},
        {"up arrow", keys({DeviceKey::Up}), {{Key::Up}, 1, 0, 0, 1, 0}},
        {"W throttles as Up does", keys({DeviceKey::W}), {{Key::Up}, 1, 0, 0, 1, 0}},
        {"down arrow", keys({DeviceKey::Down}), {{Key::Down}, 0, 1, 0, -1, 0}},
        {"S brakes", keys({DeviceKey::S}), {{Key::Down}, 0, 1, 0, -1, 0}},
        {"left arrow", keys({DeviceKey::Left}), {{Key::Left}, 0, 0, -1, 0, 0}},
        {"A steers left", keys({DeviceKey::A}), {{Key::Left}, 0, 0, -1, 0, 0}},
        {"right arrow", keys({DeviceKey::Right}), {{Key::Right}, 0, 0, 1, 0, 0}},
        {"D steers right", keys({DeviceKey::D}), {{Key::Right}, 0, 0, 1, 0, 0}},
        {"left and right cancel", keys({DeviceKey::Left, DeviceKey::D}), {{Key::Left, Key::Right}, 0, 0, 0, 0, 0}},
        {"throttle and brake", keys({DeviceKey::W, DeviceKey::Down}), {{Key::Up, Key::Down}, 1, 1, 0, 0, 0}},
        {"space", keys({DeviceKey::Space}), {{Key::Space}, 0, 0, 0, 0, 1}},
        {"escape is the back key", keys({DeviceKey::Escape}), {{Key::Escape}}},
        {"P pauses", keys({DeviceKey::P}), {{Key::P}}},
        {"T sets no key", keys({DeviceKey::T}), {}},
        {"Tab with Shift", keys({DeviceKey::Tab, DeviceKey::LeftShift}), {{Key::Tab, Key::LeftShift}}},
        {"either Shift", keys({DeviceKey::RightShift}), {{Key::LeftShift}}},
        {"Return", keys({DeviceKey::Return}), {{Key::Return}}},
        {"M and F11 stay themselves", keys({DeviceKey::M, DeviceKey::F11}), {{Key::M, Key::F11}}},
        {"N is nitro, C the camera", keys({DeviceKey::N, DeviceKey::C}), {{Key::Nitro, Key::Camera}}},
        {"a key bound to nothing", keys({DeviceKey::Q, DeviceKey::Num5, DeviceKey::LeftCtrl}), {}},
        {"pad A", pad({PadButton::A}), {{Key::Return}}},
        {"pad B is back", pad({PadButton::B}), {{Key::Escape}}},
        {"pad Back is back", pad({PadButton::Back}), {{Key::Escape}}},
        {"pad Start pauses", pad({PadButton::Start}), {{Key::P}}},
        {"pad X handbrake", pad({PadButton::X}), {{Key::Space}, 0, 0, 0, 0, 1}},
        {"pad right shoulder handbrake", pad({PadButton::RightShoulder}), {{Key::Space}, 0, 0, 0, 0, 1}},
        {"d-pad up", pad({PadButton::DpadUp}), {{Key::Up}, 1, 0, 0, 1, 0}},
        {"d-pad left", pad({PadButton::DpadLeft}), {{Key::Left}, 0, 0, -1, 0, 0}},
        {"right trigger", axis(PadAxis::TriggerRight, 1.f), {{}, 1, 0, 0, 1, 0}},
        {"left trigger half", axis(PadAxis::TriggerLeft, 0.525f), {{}, 0, 0.5f, 0, -0.5f, 0}},
        {"trigger rest noise", axis(PadAxis::TriggerRight, 0.04f), {}},
        {"stick full right", axis(PadAxis::LeftX, 1.f), {{}, 0, 0, 1, 0, 0, 1, 0}},
        {"stick inside the dead zone", axis(PadAxis::LeftX, -0.15f), {}},
        {"stick 60% left", axis(PadAxis::LeftX, -0.68f), {{}, 0, 0, -0.6f, 0, 0, -0.6f, 0}},
        {"stick up", axis(PadAxis::LeftY, 0.6f), {{}, 0, 0, 0, 0.5f, 0, 0, 0.5f}},
        {"out of range values clamp", axis(PadAxis::LeftX, 7.f), {{}, 0, 0, 1, 0, 0, 1, 0}},
        {"keyboard beats a weaker stick",
         [](InputMapper& m) {
             // After the dead zone this is 0.5 to the right, against a full -1 from the key. The
             // stronger one wins outright; a sum would give -0.5. StickX still reports the 0.5.
             m.padAxis(PadAxis::LeftX, 0.6f);
             m.keyEvent(DeviceKey::Left, true);
         },
         {{Key::Left}, 0, 0, -1, 0, 0, 0.5f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new mapper for each case, as nothing in the table releases what it pressed.
        InputMapper m;
        c.act(m);
        check(m, c.expect);
    }
}

TEST(InputMapper, ReleasingAndDisconnectingLetGo) {
    InputMapper m;
    m.keyEvent(DeviceKey::W, true);
    m.padAxis(PadAxis::TriggerLeft, 1.f);
    m.padButton(PadButton::Start, true);
    m.keyEvent(DeviceKey::W, false);
    // The trigger and Start are still held at this point; the disconnect alone has to let go of
    // them, since no release events will come from a missing pad.
    m.padDisconnected();
    // Empty braces expect no key down and each axis at zero.
    check(m, {});
}

TEST(InputMapper, TiltComesFromStickMouseOrKeys) {
    struct Case {
        const char* what;
        std::function<void(InputMapper&)> act;
        float tilt;
    };
    const Case cases[] = {
        {"at rest", [](InputMapper&) {}, 0.f},
        {"keys", [](InputMapper& m) { m.keyEvent(DeviceKey::Right, true); }, 1.f},
        {"mouse ignored while mouse tilt is off", [](InputMapper& m) { m.mouseMoved(0.f); }, 0.f},
        {"mouse at the left edge",
         [](InputMapper& m) {
             m.keyEvent(DeviceKey::T, true);  // toggles mouse tilt on
             m.mouseMoved(0.f);
         },
         -1.f},
        {"mouse a quarter right",
         [](InputMapper& m) {
             m.setMouseTilt(true);
             // The mouse position runs from 0 at the left edge to 1 at the right, and tilt is
             // twice that minus 1: 2 * 0.625 - 1 = 0.25.
             m.mouseMoved(0.625f);
         },
         0.25f},
        {"the stick beats the mouse",
         [](InputMapper& m) {
             m.setMouseTilt(true);
             m.mouseMoved(1.f);
             m.padAxis(PadAxis::LeftX, -1.f);
         },
         -1.f},
        {"T twice is off again",
         [](InputMapper& m) {
             m.keyEvent(DeviceKey::T, true);
             // The release makes the next key down a second press, which switches mouse tilt off
             // again.
             m.keyEvent(DeviceKey::T, false);
             m.keyEvent(DeviceKey::T, true);
             m.mouseMoved(1.f);
         },
         0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputMapper m;
        c.act(m);
        engine::InputState s;
        m.apply(s);
        const engine::Vec3 a = s.acceleration();
        EXPECT_NEAR(a.x, c.tilt, 1e-5f);
        EXPECT_NEAR(glm::length(a), 1.f, 1e-5f);  // gravity keeps its size
        // Zero is allowed because at full tilt the unit vector lies wholly along x, leaving
        // nothing for y.
        EXPECT_LE(a.y, 0.f);
    }
}

TEST(InputMapper, KeysHaveTheirEdgesAcrossFrames) {
    InputMapper m;
    // One state is kept for the whole test, because an edge is the difference between this frame
    // and the one before.
    engine::InputState s;
    m.keyEvent(DeviceKey::Escape, true);
    m.apply(s);
    EXPECT_TRUE(s.GetKeyDown(Key::Escape));
    // Ends the frame in which the key went down. The next apply finds it still held, so GetKey
    // stays true but GetKeyDown does not.
    s.endFrame();
    m.apply(s);
    EXPECT_TRUE(s.GetKey(Key::Escape));
    EXPECT_FALSE(s.GetKeyDown(Key::Escape));
    m.keyEvent(DeviceKey::Escape, false);
    // The release came in before the frame ended, yet it appears as GetKeyUp only after the next
    // apply.
    s.endFrame();
    m.apply(s);
    EXPECT_TRUE(s.GetKeyUp(Key::Escape));
}

// Rebound controls: the new key drives the action's engine key and axis, the
// old one nothing; out of a ride the arrows stay the menus' focus keys.
TEST(InputMapper, HonoursTheBindings) {
    input::BindingTable t = input::BindingTable::defaults();
    t.bindKey(input::Action::Throttle, 0, DeviceKey::I);        // W is free now
    // Up sat in Throttle 1 and Brake 1 held Down, so the two change places and Down now throttles.
    t.bindKey(input::Action::Brake, 1, DeviceKey::Up);          // Up leaves throttle for brake
    t.bindKey(input::Action::Handbrake, 0, DeviceKey::LeftCtrl);  // Space is free now
    t.bindButton(input::Action::Pause, 0, PadButton::Y);         // camera takes Start
    struct Case {
        const char* what;
        std::function<void(InputMapper&)> act;
        // Switches the arrows and the d-pad to the menus' fixed focus keys. The axes keep
        // following the bindings, so with it on the Up arrow gives Key::Up and still a brake axis
        // of 1, while the new throttle key moves its axis but presses no focus key.
        bool menuKeys;
        Expect expect;
    };
    auto keys = [](std::initializer_list<DeviceKey> list) {
        return [ks = std::vector<DeviceKey>(list)](InputMapper& m) {
            for (DeviceKey k : ks) m.keyEvent(k, true);
        };
    };
    auto pad = [](PadButton b) { return [b](InputMapper& m) { m.padButton(b, true); }; };
    const Case cases[] = {
        {"the new throttle key", keys({DeviceKey::I}), false, {{Key::Up}, 1, 0, 0, 1, 0}},
        {"the old one does nothing", keys({DeviceKey::W}), false, {}},
        {"Up now brakes", keys({DeviceKey::Up}), false, {{Key::Down}, 0, 1, 0, -1, 0}},
        {"Left Ctrl is the handbrake", keys({DeviceKey::LeftCtrl}), false, {{Key::Space}, 0, 0, 0, 0, 1}},
        {"Space does nothing", keys({DeviceKey::Space}), false, {}},
        {"Y pauses", pad(PadButton::Y), false, {{Key::P}}},
        {"Start took the camera", pad(PadButton::Start), false, {{Key::Camera}}},
        {"menus: the Up arrow moves the focus up", keys({DeviceKey::Up}), true, {{Key::Up}, 0, 1, 0, -1, 0}},
        {"menus: the throttle key is no focus key", keys({DeviceKey::I}), true, {{}, 1, 0, 0, 1, 0}},
        {"menus: the d-pad moves the focus", pad(PadButton::DpadLeft), true, {{Key::Left}, 0, 0, -1, 0, 0}},
        {"menus: pause and back still act", keys({DeviceKey::Escape, DeviceKey::P}), true, {{Key::Escape, Key::P}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputMapper m;
        // Both settings are in place before the case sends its events, as they would be in a
        // running game.
        m.setBindings(t);
        m.setMenuKeys(c.menuKeys);
        c.act(m);
        check(m, c.expect);
    }
    // Tilt steering follows the steering bindings.
    InputMapper m;
    // J was free, so A simply drops out of the table and is not moved to another slot.
    t.bindKey(input::Action::Left, 0, DeviceKey::J);
    m.setBindings(t);
    m.keyEvent(DeviceKey::J, true);
    EXPECT_FLOAT_EQ(m.tilt(), -1.f);
    m.keyEvent(DeviceKey::J, false);
    m.keyEvent(DeviceKey::A, true);
    // J has been released and A no longer steers, so nothing tilts although A is held.
    EXPECT_FLOAT_EQ(m.tilt(), 0.f);
}

// A capture takes the next key or button pressed, once, and that press acts
// on nothing (neither on its way down nor up); reserved keys pass by.
TEST(InputMapper, CapturesTheNextKeyOrButton) {
    InputMapper m;
    engine::InputState s;
    // Marks W as held, so that the second down event below counts as a repeat and not as the press
    // being waited for.
    m.keyEvent(DeviceKey::W, true);  // held since before the capture
    m.startCapture();
    EXPECT_TRUE(m.capturing());
    m.keyEvent(DeviceKey::W, true);  // a key repeat is no new press
    m.keyEvent(DeviceKey::Tab, true);
    EXPECT_TRUE(m.capturing()) << "Tab is the menus' own";
    // Empty while the capture is still waiting; asking does not end it.
    EXPECT_FALSE(m.takeCapture());
    m.keyEvent(DeviceKey::Tab, false);
    // Releases during a capture are not taken either, so it is still waiting when Escape arrives.
    m.keyEvent(DeviceKey::W, false);
    m.keyEvent(DeviceKey::Escape, true);
    EXPECT_FALSE(m.capturing());
    const auto c = m.takeCapture();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->key, DeviceKey::Escape);
    // Count in the unused field tells the caller that a key was captured and not a button.
    EXPECT_EQ(c->button, PadButton::Count);
    EXPECT_FALSE(m.takeCapture()) << "once";
    m.apply(s);
    EXPECT_FALSE(s.GetKey(Key::Escape)) << "the captured press is not the back key";
    m.keyEvent(DeviceKey::Escape, false);
    // Closes the frame, so a release that leaked through would show as an edge after the next
    // apply.
    s.endFrame();
    m.apply(s);
    EXPECT_FALSE(s.GetKeyUp(Key::Escape)) << "nor its release";
    // The swallowing covers one press and its release; from here Escape is an ordinary key again.
    m.keyEvent(DeviceKey::Escape, true);
    m.apply(s);
    EXPECT_TRUE(s.GetKey(Key::Escape)) << "the next press acts again";

    m.startCapture();
    // The same capture also accepts the pad. A would normally press Return, which must stay up
    // below.
    m.padButton(PadButton::A, true);
    const auto b = m.takeCapture();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->button, PadButton::A);
    m.apply(s);
    EXPECT_FALSE(s.GetKey(Key::Return));
    m.padButton(PadButton::A, false);

    m.startCapture();
    // Cancels before a press arrives, so P below is neither captured nor swallowed and acts at
    // once.
    m.stopCapture();
    m.keyEvent(DeviceKey::P, true);
    EXPECT_FALSE(m.takeCapture()) << "a stopped capture takes nothing";
    m.apply(s);
    EXPECT_TRUE(s.GetKey(Key::P));
}

}  // namespace

TEST(InputMapper, TellsTheGameWhileAGamepadIsConnected) {
    InputMapper m;
    engine::InputState s;
    m.apply(s);
    EXPECT_FALSE(s.gamepadConnected());
    // Sets the number of pads outright and does not add to it, as the later calls with 1 and 0
    // show.
    m.setPadsConnected(2);
    m.apply(s);
    EXPECT_TRUE(s.gamepadConnected());
    m.setPadsConnected(1);  // one of two pulled out
    // Lets go of the held pad controls but leaves the count alone: with one pad still plugged in,
    // the game must go on seeing a gamepad.
    m.padDisconnected();
    m.apply(s);
    EXPECT_TRUE(s.gamepadConnected());
    m.setPadsConnected(0);
    m.apply(s);
    EXPECT_FALSE(s.gamepadConnected());
    m.setPadsConnected(-1);  // a miscount is none
    m.apply(s);
    EXPECT_FALSE(s.gamepadConnected());
}
