// The binding table: rebinding a slot, the swap when the key is taken, the
// reset, and the names a saved table is written in.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "input/Bindings.h"

using input::Action;
using input::BindingSlot;
using input::BindingTable;
using input::DeviceKey;
using input::PadButton;

namespace {

// One slot's expected key after a rebind. DeviceKey::Count stands for an empty slot.
struct KeyIs {
    Action action;
    int slot;
    DeviceKey key;
};
// The same for gamepad buttons, which sit in slots of their own beside the keys.
struct ButtonIs {
    Action action;
    int slot;
    PadButton button;
};

TEST(Bindings, RebindSwapAndReset) {
    struct Case {
        const char* what;
        // Gives two results: it returns the slot that lost its key in a swap, if there was one,
        // and reports through the bool whether the rebind was accepted.
        std::function<std::optional<BindingSlot>(BindingTable&, bool&)> act;
        bool ok;
        std::optional<BindingSlot> gaveUp;  // the slot the swap took the key from
        std::vector<KeyIs> keys;            // slots to check afterwards
        std::vector<ButtonIs> buttons;
    };
    auto key = [](Action a, int s, DeviceKey k) {
        // Captures by value because the returned function runs later, when a, s and k no longer
        // exist.
        return [=](BindingTable& t, bool& ok) { return t.bindKey(a, s, k, &ok); };
    };
    auto button = [](Action a, int s, PadButton b) {
        return [=](BindingTable& t, bool& ok) { return t.bindButton(a, s, b, &ok); };
    };
    // A swap hands the target slot's old content to the slot that lost its key. Throttle 0 holds W
    // and asks for S, which sits in Brake 0, so afterwards Throttle 0 has S and Brake 0 has W. If
    // the target was empty, as Pause 1 is, the other slot receives that emptiness: Back 0 ends as
    // Count. The last field of BindingSlot is true where the slot is a button slot.
    const Case cases[] = {
        {"a free key", key(Action::Throttle, 0, DeviceKey::I), true, std::nullopt,
         {{Action::Throttle, 0, DeviceKey::I}, {Action::Throttle, 1, DeviceKey::Up}}, {}},
        {"another action's key swaps", key(Action::Throttle, 0, DeviceKey::S), true,
         BindingSlot{Action::Brake, 0, false},
         {{Action::Throttle, 0, DeviceKey::S}, {Action::Brake, 0, DeviceKey::W}, {Action::Brake, 1, DeviceKey::Down}},
         {}},
        {"the same action's other slot swaps", key(Action::Throttle, 0, DeviceKey::Up), true,
         BindingSlot{Action::Throttle, 1, false},
         {{Action::Throttle, 0, DeviceKey::Up}, {Action::Throttle, 1, DeviceKey::W}}, {}},
        {"into an empty slot: the other slot is left empty", key(Action::Pause, 1, DeviceKey::Escape), true,
         BindingSlot{Action::Back, 0, false},
         {{Action::Pause, 1, DeviceKey::Escape}, {Action::Back, 0, DeviceKey::Count}, {Action::Pause, 0, DeviceKey::P}},
         {}},
        {"the key it has already", key(Action::Back, 0, DeviceKey::Escape), true, std::nullopt,
         {{Action::Back, 0, DeviceKey::Escape}}, {}},
        {"a reserved key is refused", key(Action::Nitro, 0, DeviceKey::Tab), false, std::nullopt,
         {{Action::Nitro, 0, DeviceKey::N}}, {}},
        {"no key is refused", key(Action::Nitro, 0, DeviceKey::Count), false, std::nullopt,
         {{Action::Nitro, 0, DeviceKey::N}}, {}},
        {"a bad slot is refused", key(Action::Nitro, 2, DeviceKey::J), false, std::nullopt,
         {{Action::Nitro, 0, DeviceKey::N}}, {}},
        {"a free button", button(Action::Nitro, 1, PadButton::RightStick), true, std::nullopt, {},
         {{Action::Nitro, 0, PadButton::LeftShoulder}, {Action::Nitro, 1, PadButton::RightStick}}},
        {"another action's button swaps", button(Action::Pause, 0, PadButton::B), true,
         BindingSlot{Action::Back, 0, true}, {},
         {{Action::Pause, 0, PadButton::B}, {Action::Back, 0, PadButton::Start}, {Action::Back, 1, PadButton::Back}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BindingTable t = BindingTable::defaults();
        // Starts as the opposite of the expected answer, so the case fails if the bind call does
        // not write it.
        bool ok = !c.ok;
        EXPECT_EQ(c.act(t, ok), c.gaveUp);
        EXPECT_EQ(ok, c.ok);
        for (const KeyIs& k : c.keys) EXPECT_EQ(t.key(k.action, k.slot), k.key) << input::actionName(k.action);
        for (const ButtonIs& b : c.buttons)
            EXPECT_EQ(t.button(b.action, b.slot), b.button) << input::actionName(b.action);
        // The key list names just a slot or two; a refused rebind must leave the entire table
        // unchanged, so the whole is compared.
        if (!c.ok) {
            EXPECT_EQ(t, BindingTable::defaults());
        }
        // Run after refused cases as well, where it has to be harmless on a table that is still at
        // its defaults.
        t.reset();
        EXPECT_EQ(t, BindingTable::defaults());
    }
}

// However the player rebinds, no key or button ends up in two slots, and
// the keys in the table are the ones it started with plus the new ones.
TEST(Bindings, AKeyNeverSitsInTwoSlots) {
    // One table goes through the whole run, so a key doubled or lost by an early step is carried
    // along to the checks at the end.
    BindingTable t = BindingTable::defaults();
    // The fixed seed makes each run take the same steps, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        const auto a = static_cast<Action>(rng() % input::kActionCount);
        const int s = static_cast<int>(rng() % input::kSlotsPerAction);
        // The remainder stays below Count, so "no key" is never asked for. Reserved keys can come
        // up and must be refused, which the loop below checks. Results are ignored, since a
        // refusal is a normal outcome here.
        if (rng() % 2) t.bindKey(a, s, static_cast<DeviceKey>(rng() % static_cast<unsigned>(DeviceKey::Count)));
        else t.bindButton(a, s, static_cast<PadButton>(rng() % static_cast<unsigned>(PadButton::Count)));
    }
    // Multisets, because a plain set would swallow the very duplicates this test looks for.
    std::multiset<int> keys, buttons;
    for (int a = 0; a < input::kActionCount; ++a)
        for (int s = 0; s < input::kSlotsPerAction; ++s) {
            const DeviceKey k = t.key(static_cast<Action>(a), s);
            const PadButton b = t.button(static_cast<Action>(a), s);
            // Empty slots are left out: Count may stand in several of them without being a
            // duplicate.
            if (k != DeviceKey::Count) keys.insert(static_cast<int>(k));
            if (b != PadButton::Count) buttons.insert(static_cast<int>(b));
            // Also runs for empty slots, so isReservedKey has to answer false for Count.
            EXPECT_FALSE(input::isReservedKey(k));
        }
    for (int k : keys) EXPECT_EQ(keys.count(k), 1u) << input::keyName(static_cast<DeviceKey>(k));
    for (int b : buttons) EXPECT_EQ(buttons.count(b), 1u) << input::buttonName(static_cast<PadButton>(b));
    // Guards the checks above, which would also pass on a table that had refused each rebind and
    // never changed.
    EXPECT_NE(t, BindingTable::defaults());
}

TEST(Bindings, NamesReadBackAndUnknownTextsAreNone) {
    // Holds views and not copies, so the text keyName returns has to outlive the loop.
    std::set<std::string_view> seen;
    for (int k = 0; k < static_cast<int>(DeviceKey::Count); ++k) {
        const auto key = static_cast<DeviceKey>(k);
        // Compares an optional with a key: a name that is not recognised gives an empty optional,
        // which equals no key, so it fails here too.
        EXPECT_EQ(input::keyFromName(input::keyName(key)), key) << k;
        EXPECT_TRUE(seen.insert(input::keyName(key)).second) << "two keys named " << input::keyName(key);
    }
    // No separate check for repeated names is needed: if two buttons shared one, it could read
    // back as only one of them.
    for (int b = 0; b < static_cast<int>(PadButton::Count); ++b)
        EXPECT_EQ(input::buttonFromName(input::buttonName(static_cast<PadButton>(b))), static_cast<PadButton>(b));
    for (int a = 0; a < input::kActionCount; ++a)
        EXPECT_EQ(input::actionFromName(input::actionName(static_cast<Action>(a))), static_cast<Action>(a));
    // Matching is exact. Lower case "w" and "Up " with a trailing space are refused, and so is
    // "LeftShift", although the enumerator is spelled that way. Each text goes through the three
    // lookups, so none of them may accept it.
    for (const char* bad : {"", "w", "Banana", "Up ", "LeftShift", "none"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(input::keyFromName(bad));
        EXPECT_FALSE(input::buttonFromName(bad));
        EXPECT_FALSE(input::actionFromName(bad));
    }
}

}  // namespace
