/*
 * Translates between the mapper's binding table and one stored text per slot. loadInto fills the
 * mapper from the store; apply sets a new table and writes back the differences. load, save and
 * forget share forEachSlot and prefKey, so they agree on which keys exist. A missing key means the
 * default, which is why a table equal to the defaults is stored as no keys.
 */
#include "menus/ControlBindings.h"

#include <spdlog/spdlog.h>

#include "engine/World.h"
#include "input/DeviceInput.h"
#include "prefs/PrefsStore.h"

namespace controls {

using input::Action;
using input::BindingSlot;
using input::BindingTable;
using input::DeviceKey;
using input::PadButton;

namespace {

// The order is a rule load depends on: by action, then slot number, key before button. An earlier
// slot keeps a key that a later one also claims.
template <class F>
void forEachSlot(F&& f) {
    for (int a = 0; a < input::kActionCount; ++a)
        for (int i = 0; i < input::kSlotsPerAction; ++i)
            for (bool pad : {false, true}) f(BindingSlot{static_cast<Action>(a), i, pad});
}

std::string slotText(const BindingTable& t, const BindingSlot& s) {
    const std::string_view name = s.pad ? input::buttonName(t.button(s.action, s.index))
                                        : input::keyName(t.key(s.action, s.index));
    return std::string(name.empty() ? kNone : name);
}

}  // namespace

std::string prefKey(const BindingSlot& s) {
    std::string k(kKeyPrefix);
    k += s.pad ? "pad" : "key";
    if (s.index > 0) k += std::to_string(s.index + 1);
    k += '.';
    k += input::actionName(s.action);
    return k;
}

BindingTable load(const prefs::PrefsStore& store) {
    const BindingTable& defaults = BindingTable::defaults();
    BindingTable t;  // empty: every slot is filled below, in order
    forEachSlot([&](const BindingSlot& s) {
        const std::string key = prefKey(s);
        const std::string def = slotText(defaults, s);
        std::string text = def;
        if (store.HasKey(key)) {
            if (store.typeOf(key) != prefs::PrefsStore::Type::String) {
                spdlog::warn("controls: '{}' is not a text; using the default '{}'", key, def);
            } else {
                text = store.GetString(key);
            }
        }
        auto place = [&](const std::string& name) -> bool {
            // An empty slot counts as placed, so a stored "none" does not bring the default back.
            if (name == kNone) return true;
            if (s.pad) {
                const auto b = input::buttonFromName(name);
                // The find test comes before binding, since binding a button another slot holds
                // would take it from that slot.
                if (!b || t.find(*b)) return false;
                t.bindButton(s.action, s.index, *b);
            } else {
                const auto k = input::keyFromName(name);
                if (!k || input::isReservedKey(*k) || t.find(*k)) return false;
                t.bindKey(s.action, s.index, *k);
            }
            return true;
        };
        if (place(text)) return;
        spdlog::warn("controls: '{}' holds '{}', which is not a {} it can take; using the default '{}'", key, text,
                     s.pad ? "gamepad button" : "key", def);
        if (!place(def)) spdlog::warn("controls: the default of '{}' is taken; the slot stays empty", key);
    });
    return t;
}

void save(prefs::PrefsStore& store, const BindingTable& before, const BindingTable& now) {
    forEachSlot([&](const BindingSlot& s) {
        const std::string text = slotText(now, s);
        // A swap changes two slots, so both are written. An emptied one is stored as "none", not
        // deleted, or load would give it the default.
        if (text != slotText(before, s)) store.SetString(prefKey(s), text);
    });
}

void forget(prefs::PrefsStore& store) {
    forEachSlot([&](const BindingSlot& s) {
        if (store.HasKey(prefKey(s))) store.DeleteKey(prefKey(s));
    });
}

input::InputMapper& mapper(engine::World& world) { return world.system<input::DeviceInput>().mapper(); }

void loadInto(engine::World& world) { mapper(world).setBindings(load(world.prefs())); }

void apply(engine::World& world, const BindingTable& now) {
    input::InputMapper& m = mapper(world);
    // Copied before setBindings replaces the table, because save compares against the old one.
    const BindingTable before = m.bindings();
    m.setBindings(now);
    if (now == BindingTable::defaults()) forget(world.prefs());
    else save(world.prefs(), before, now);
}

}  // namespace controls
