#pragma once
// The player's key and button bindings in the preference store (the keys are
// listed beside the game's key table in foundation/PrefKeys.h), and the
// World's mapper they drive.
//
// One string per slot of input::BindingTable:
//   "bind.key.<action>"   first key slot   a key name ("W", "Up", "Left Shift")
//   "bind.key2.<action>"  second key slot
//   "bind.pad.<action>"   first button slot  a button name ("a", "dpup")
//   "bind.pad2.<action>"  second button slot
// <action> is input::actionName's ("throttle", ..., "camera"); "none" is an
// empty slot; a key not stored is the default. A stored text that names no
// key (or a reserved one, or one an earlier slot holds already), or a value
// that is not a string, falls back to the slot's default with a warning (an
// empty slot when the default is taken too).
#include <string>

#include "input/Bindings.h"

namespace engine {
class World;
}
namespace prefs {
class PrefsStore;
}
namespace input {
class InputMapper;
}

namespace controls {

inline constexpr std::string_view kKeyPrefix = "bind.";
inline constexpr std::string_view kNone = "none";

// The store key of a slot ("bind.key.throttle", "bind.pad2.back").
std::string prefKey(const input::BindingSlot& s);

// The table the store holds (the defaults where it holds nothing usable).
input::BindingTable load(const prefs::PrefsStore& store);
// Writes the slots where `now` differs from `before`.
void save(prefs::PrefsStore& store, const input::BindingTable& before, const input::BindingTable& now);
// Deletes every binding key: the defaults again.
void forget(prefs::PrefsStore& store);

// The World's mapper (made on first use).
input::InputMapper& mapper(engine::World& world);
// Loads the stored table into the World's mapper.
void loadInto(engine::World& world);
// Sets the World's mapper to `now` and stores what changed.
void apply(engine::World& world, const input::BindingTable& now);

}  // namespace controls
