#pragma once
// Small helpers the ride's components share.
#include "engine/GameObject.h"
#include "engine/World.h"
#include "prefs/PrefsStore.h"

namespace ride {

// The running game's preference store.
inline prefs::PrefsStore& store() { return engine::World::current().prefs(); }

// Shows or hides an object a scene field names; nothing when it is not set.
inline void show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

}  // namespace ride
