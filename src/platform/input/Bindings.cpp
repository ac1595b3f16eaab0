/*
 * Keeps the table that ties keys and pad buttons to actions, and converts keys, buttons and
 * actions to text and back. Lookups scan the slot arrays, where the enum's Count value marks an
 * empty slot. Both bind functions search the table before writing and swap on a hit, which keeps a
 * key or button in at most one slot. The name lookups use enum values as indexes, so the text
 * arrays and enums must stay in step.
 */
#include "input/Bindings.h"

namespace input {

namespace {

// Indexed by DeviceKey, so the order must follow the enum. The assert below checks only the
// length: two swapped entries would still compile and give both keys the wrong name.
constexpr std::string_view kKeyNames[] = {
    "Up", "Down", "Left", "Right",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Space", "Return", "Escape", "Tab", "Backspace",
    "Left Shift", "Right Shift", "Left Ctrl", "Right Ctrl", "Left Alt", "Right Alt",
    "F11",
};
static_assert(std::size(kKeyNames) == static_cast<size_t>(DeviceKey::Count));

constexpr std::string_view kButtonNames[] = {
    "a", "b", "x", "y", "back", "start", "leftshoulder", "rightshoulder", "leftstick", "rightstick",
    "dpup", "dpdown", "dpleft", "dpright",
};
constexpr std::string_view kButtonLabels[] = {
    "A", "B", "X", "Y", "Back", "Start", "LB", "RB", "LS", "RS",
    "D-pad Up", "D-pad Down", "D-pad Left", "D-pad Right",
};
static_assert(std::size(kButtonNames) == static_cast<size_t>(PadButton::Count));
static_assert(std::size(kButtonLabels) == static_cast<size_t>(PadButton::Count));

constexpr std::string_view kActionNames[] = {
    "throttle", "brake", "left", "right", "handbrake", "nitro", "pause", "back", "camera",
};
static_assert(std::size(kActionNames) == static_cast<size_t>(kActionCount));

template <class E>
size_t idx(E e) {
    return static_cast<size_t>(e);
}

BindingTable makeDefaults() {
    using K = DeviceKey;
    using B = PadButton;
    // Starts empty, so a Count in a row needs no special case: the bind call refuses it and the
    // slot stays empty.
    BindingTable t;
    struct Row {
        Action a;
        K k0, k1;
        B b0, b1;
    };
    const Row rows[] = {
        {Action::Throttle, K::W, K::Up, B::DpadUp, B::Count},
        {Action::Brake, K::S, K::Down, B::DpadDown, B::Count},
        {Action::Left, K::A, K::Left, B::DpadLeft, B::Count},
        {Action::Right, K::D, K::Right, B::DpadRight, B::Count},
        {Action::Handbrake, K::Space, K::Count, B::X, B::RightShoulder},
        {Action::Nitro, K::N, K::Count, B::LeftShoulder, B::Count},
        {Action::Pause, K::P, K::Count, B::Start, B::Count},
        {Action::Back, K::Escape, K::Count, B::B, B::Back},
        {Action::Camera, K::C, K::Count, B::Y, B::Count},
    };
    for (const Row& r : rows) {
        t.bindKey(r.a, 0, r.k0);
        t.bindKey(r.a, 1, r.k1);
        t.bindButton(r.a, 0, r.b0);
        t.bindButton(r.a, 1, r.b1);
    }
    return t;
}

}  // namespace

// Value-initialised arrays hold enumerator 0, which is Up for keys and A for buttons, so the slots
// have to be set to Count explicitly.
BindingTable::BindingTable() {
    for (auto& row : keys_) row.fill(DeviceKey::Count);
    for (auto& row : buttons_) row.fill(PadButton::Count);
}

const BindingTable& BindingTable::defaults() {
    static const BindingTable t = makeDefaults();
    return t;
}

bool BindingTable::validSlot(Action a, int slot) {
    return a != Action::Count && static_cast<int>(a) >= 0 && slot >= 0 && slot < kSlotsPerAction;
}

DeviceKey BindingTable::key(Action a, int slot) const {
    return validSlot(a, slot) ? keys_[idx(a)][static_cast<size_t>(slot)] : DeviceKey::Count;
}

PadButton BindingTable::button(Action a, int slot) const {
    return validSlot(a, slot) ? buttons_[idx(a)][static_cast<size_t>(slot)] : PadButton::Count;
}

// Swaps instead of overwriting. From the defaults, binding W to Brake slot 0 finds W at Throttle
// slot 0, moves S there, puts W in Brake and returns the Throttle slot.
std::optional<BindingSlot> BindingTable::bindKey(Action a, int slot, DeviceKey k, bool* ok) {
    const bool valid = validSlot(a, slot) && k != DeviceKey::Count && !isReservedKey(k);
    if (ok) *ok = valid;
    if (!valid) return std::nullopt;
    DeviceKey& mine = keys_[idx(a)][static_cast<size_t>(slot)];
    const std::optional<BindingSlot> other = find(k);
    // Already in place: ok stays true and nothing is returned, so the caller isn't told that the
    // slot displaced itself.
    if (other && other->action == a && other->index == slot) return std::nullopt;
    // Must come before mine is overwritten, because mine is a reference and its old key is what
    // the other slot receives.
    if (other) keys_[idx(other->action)][static_cast<size_t>(other->index)] = mine;
    mine = k;
    return other;
}

// Works as bindKey does, but no button is reserved. From the defaults, binding B to Handbrake slot
// 0 sends X to Back slot 0.
std::optional<BindingSlot> BindingTable::bindButton(Action a, int slot, PadButton b, bool* ok) {
    const bool valid = validSlot(a, slot) && b != PadButton::Count;
    if (ok) *ok = valid;
    if (!valid) return std::nullopt;
    PadButton& mine = buttons_[idx(a)][static_cast<size_t>(slot)];
    const std::optional<BindingSlot> other = find(b);
    if (other && other->action == a && other->index == slot) return std::nullopt;
    if (other) buttons_[idx(other->action)][static_cast<size_t>(other->index)] = mine;
    mine = b;
    return other;
}

void BindingTable::clear(BindingSlot s) {
    if (!validSlot(s.action, s.index)) return;
    if (s.pad) buttons_[idx(s.action)][static_cast<size_t>(s.index)] = PadButton::Count;
    else keys_[idx(s.action)][static_cast<size_t>(s.index)] = DeviceKey::Count;
}

std::optional<BindingSlot> BindingTable::find(DeviceKey k) const {
    // Empty slots hold Count, so without this test the scan would report the first empty slot as
    // the holder.
    if (k == DeviceKey::Count) return std::nullopt;
    for (int a = 0; a < kActionCount; ++a)
        for (int s = 0; s < kSlotsPerAction; ++s)
            if (keys_[static_cast<size_t>(a)][static_cast<size_t>(s)] == k)
                return BindingSlot{static_cast<Action>(a), s, false};
    return std::nullopt;
}

std::optional<BindingSlot> BindingTable::find(PadButton b) const {
    if (b == PadButton::Count) return std::nullopt;
    for (int a = 0; a < kActionCount; ++a)
        for (int s = 0; s < kSlotsPerAction; ++s)
            if (buttons_[static_cast<size_t>(a)][static_cast<size_t>(s)] == b)
                return BindingSlot{static_cast<Action>(a), s, true};
    return std::nullopt;
}

Action BindingTable::actionOf(DeviceKey k) const {
    const auto s = find(k);
    return s ? s->action : Action::Count;
}

Action BindingTable::actionOf(PadButton b) const {
    const auto s = find(b);
    return s ? s->action : Action::Count;
}

// Asked by bindKey, which refuses these keys, and by the mapper's capture, which lets them act as
// usual instead of taking them.
bool isReservedKey(DeviceKey k) {
    return k == DeviceKey::Tab || k == DeviceKey::M || k == DeviceKey::T || k == DeviceKey::F11;
}

std::string_view actionName(Action a) {
    return a == Action::Count || static_cast<int>(a) < 0 ? std::string_view{} : kActionNames[idx(a)];
}

std::optional<Action> actionFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kActionNames); ++i)
        if (kActionNames[i] == name) return static_cast<Action>(i);
    return std::nullopt;
}

std::string_view keyName(DeviceKey k) {
    return k == DeviceKey::Count || static_cast<int>(k) < 0 ? std::string_view{} : kKeyNames[idx(k)];
}

// Matches the exact text, case included: "w" finds nothing, "W" gives DeviceKey::W. The index
// found is the enum value.
std::optional<DeviceKey> keyFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kKeyNames); ++i)
        if (kKeyNames[i] == name) return static_cast<DeviceKey>(i);
    return std::nullopt;
}

std::string_view buttonName(PadButton b) {
    return b == PadButton::Count || static_cast<int>(b) < 0 ? std::string_view{} : kButtonNames[idx(b)];
}

// Takes the saved short name, not the screen label: "leftshoulder" is found, "LB" is not.
std::optional<PadButton> buttonFromName(std::string_view name) {
    for (size_t i = 0; i < std::size(kButtonNames); ++i)
        if (kButtonNames[i] == name) return static_cast<PadButton>(i);
    return std::nullopt;
}

std::string_view buttonLabel(PadButton b) {
    return b == PadButton::Count || static_cast<int>(b) < 0 ? std::string_view{} : kButtonLabels[idx(b)];
}

}  // namespace input
