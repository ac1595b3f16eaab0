// The ride panels' key hints name the player's bindings.
#include <gtest/gtest.h>

#include "gameplay/KeyHints.h"
#include "gameplay/RideFixture.h"
#include "input/Bindings.h"
#include "input/DeviceInput.h"

namespace {

TEST(KeyHints, PlaceholdersNameTheBoundKeys) {
    // Only slot 0 of each action is rebound, so the second bindings stay: throttle keeps Up, and
    // the handbrake keeps RB as its {pad2:handbrake}.
    input::BindingTable rebound = input::BindingTable::defaults();
    rebound.bindKey(input::Action::Throttle, 0, input::DeviceKey::I);
    rebound.bindKey(input::Action::Pause, 0, input::DeviceKey::Escape);  // back gives up Escape, takes P
    // The D-pad's Up is throttle's button by default, so this is a swap too: throttle is left with
    // X, which the {pad:throttle} row checks.
    rebound.bindButton(input::Action::Handbrake, 0, input::PadButton::DpadUp);
    struct Case {
        const char* text;
        const char* defaults;
        const char* rebound;
    };
    // {keys:...} joins an action's bindings with " / " or with the text after the bar, {key:...}
    // and {key2:...} pick one slot, and an empty slot reads "-". What expand cannot resolve, such
    // as {nope} or a lone brace, must stay in the text as written.
    const Case cases[] = {
        {"{keys:throttle}", "W / Up", "I / Up"},
        {"Throttle: {keys:throttle| or }", "Throttle: W or Up", "Throttle: I or Up"},
        {"{keys:back| or } or {keys:pause| or }: resume", "Escape or P: resume", "P or Escape: resume"},
        {"{key:left} and {key:right}, or {key2:left} and {key2:right}", "A and D, or Left and Right",
         "A and D, or Left and Right"},
        {"{pad:handbrake} handbrake, {pad2:handbrake}", "X handbrake, RB", "D-pad Up handbrake, RB"},
        {"{pads:back}", "B / Back", "B / Back"},
        {"{key2:pause}", "-", "-"},
        {"{pad:throttle}", "D-pad Up", "X"},
        {"kept: {keys:wheelie} {nope} {keys} {", "kept: {keys:wheelie} {nope} {keys} {",
         "kept: {keys:wheelie} {nope} {keys} {"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KeyHints::expand(c.text, input::BindingTable::defaults()), c.defaults);
        EXPECT_EQ(KeyHints::expand(c.text, rebound), c.rebound);
    }
}

// A rebind shows on the ride's panels at once, and on the pause panel.
TEST(KeyHints, TheRidePanelsFollowARebind) {
    ridetest::Ride r;
    GameManager& gm = r.start();
    ASSERT_TRUE(r.h.runUntil([&] { return gm.IsLevelStart; }, 5.f));
    const std::string throttle = "Canvas/GamePlayPanel/Throttle/Keys";
    ASSERT_EQ(r.h.text(throttle), "W / Up");
    input::InputMapper& m = r.h.world().system<input::DeviceInput>().mapper();
    // t is a copy: the mapper sees nothing of a change to it until setBindings hands it back.
    input::BindingTable t = m.bindings();
    t.bindKey(input::Action::Throttle, 0, input::DeviceKey::I);
    t.bindKey(input::Action::Pause, 0, input::DeviceKey::Num9);
    m.setBindings(t);
    r.h.frames(1);
    EXPECT_EQ(r.h.text(throttle), "I / Up");
    // A rebind nobody sees shows as soon as the ride is seen.
    r.h.world().setPresenting(false);
    t.bindKey(input::Action::Throttle, 0, input::DeviceKey::K);
    m.setBindings(t);
    r.h.frames(2);
    r.h.world().setPresenting(true);
    // One frame in view has to be enough for the label to catch up.
    r.h.frames(1);
    EXPECT_EQ(r.h.text(throttle), "K / Up");
    r.h.tapKey(engine::Key::P);
    r.h.frames(1);
    ASSERT_TRUE(r.shown("Canvas/PausePanel"));
    EXPECT_NE(r.h.text("Canvas/PausePanel/Keys").find("Escape or 9: resume"), std::string::npos)
        << r.h.text("Canvas/PausePanel/Keys");
}

}  // namespace
