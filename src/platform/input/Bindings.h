#pragma once
// The player's controls: which keyboard keys and gamepad buttons do each
// action. Every action has two key slots and two button slots; a key (or a
// button) sits in at most one slot of the whole table, so binding a key that
// another slot holds swaps the two slots' keys.
//
// Keys the player can bind (DeviceKey): the letters A..Z, the digits 0..9
// of the top row, the arrows, Space, Return (also keypad Enter), Escape,
// Backspace, both Shifts, both Ctrls and both Alts. Reserved, never bound:
// Tab (the UI focus), M (music on/off), T (mouse tilt on/off), F11
// (fullscreen); they keep doing that whatever the table says.
// Buttons (PadButton): all of a standard controller's but the guide button.
//
// Names: a key's is SDL's name for its scancode ("W", "Up", "Left Shift",
// "Return"), a button's the short name SDL's controller mappings use ("a",
// "dpup", "leftshoulder"); those are the texts a saved table holds. Labels
// for a screen are buttonLabel's ("A", "D-pad Up", "LB").
#include <array>
#include <optional>
#include <string_view>

namespace input {

enum class DeviceKey : int {
    Up, Down, Left, Right,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Space, Return, Escape, Tab, Backspace,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    F11,
    Count  // also: no key
};

enum class PadButton : int {
    A, B, X, Y, Back, Start, LeftShoulder, RightShoulder, LeftStick, RightStick,
    DpadUp, DpadDown, DpadLeft, DpadRight,
    Count  // also: no button
};

enum class Action : int { Throttle, Brake, Left, Right, Handbrake, Nitro, Pause, Back, Camera, Count };

inline constexpr int kSlotsPerAction = 2;
inline constexpr int kActionCount = static_cast<int>(Action::Count);

// One slot of the table: an action's key slot (pad false) or button slot.
struct BindingSlot {
    Action action = Action::Count;
    int index = 0;  // 0 or 1
    bool pad = false;
    bool operator==(const BindingSlot&) const = default;
};

class BindingTable {
public:
    // An empty table: no slot holds anything.
    BindingTable();
    // The table a new player starts with:
    //   action     keys            buttons
    //   throttle   W, Up           D-pad Up
    //   brake      S, Down         D-pad Down
    //   left       A, Left         D-pad Left
    //   right      D, Right        D-pad Right
    //   handbrake  Space           X, RB
    //   nitro      N               LB
    //   pause      P               Start
    //   back       Escape          B, Back
    //   camera     C               Y
    static const BindingTable& defaults();

    DeviceKey key(Action a, int slot) const;
    PadButton button(Action a, int slot) const;

    // Binds k to the slot. When another slot held k it takes this slot's
    // old key (or none) and is returned; nothing is returned when k was free
    // or already there. A reserved key, a bad slot or DeviceKey::Count
    // changes nothing (false in `ok`).
    std::optional<BindingSlot> bindKey(Action a, int slot, DeviceKey k, bool* ok = nullptr);
    std::optional<BindingSlot> bindButton(Action a, int slot, PadButton b, bool* ok = nullptr);
    // Empties a slot.
    void clear(BindingSlot s);
    // Back to the defaults.
    void reset() { *this = defaults(); }

    // The slot holding k (or b), if any.
    std::optional<BindingSlot> find(DeviceKey k) const;
    std::optional<BindingSlot> find(PadButton b) const;
    // The action k (or b) does; Action::Count for none.
    Action actionOf(DeviceKey k) const;
    Action actionOf(PadButton b) const;

    bool operator==(const BindingTable&) const = default;

private:
    static bool validSlot(Action a, int slot);
    std::array<std::array<DeviceKey, kSlotsPerAction>, kActionCount> keys_{};
    std::array<std::array<PadButton, kSlotsPerAction>, kActionCount> buttons_{};
};

// Keys the table never takes (see above).
bool isReservedKey(DeviceKey k);

// "throttle", "brake", "left", "right", "handbrake", "nitro", "pause",
// "back", "camera"; "" for Count.
std::string_view actionName(Action a);
std::optional<Action> actionFromName(std::string_view name);

// SDL's scancode name ("W", "Up", "Left Shift"); "" for Count.
std::string_view keyName(DeviceKey k);
std::optional<DeviceKey> keyFromName(std::string_view name);
// SDL's controller-mapping name ("a", "dpup"); "" for Count.
std::string_view buttonName(PadButton b);
std::optional<PadButton> buttonFromName(std::string_view name);
// For a screen: "A", "B", "X", "Y", "Back", "Start", "LB", "RB", "LS", "RS",
// "D-pad Up", ...; "" for Count.
std::string_view buttonLabel(PadButton b);

}  // namespace input
