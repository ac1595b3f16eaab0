#pragma once
// The one rule every persistent service follows: the first copy registers in
// its class-wide slot and its object survives scene loads; a copy that a
// later scene brings along is removed, in the way that service asks for.
//
// Every persistent service calls keepSingleCopy from the callback in which it
// registers (Awake or Start) and stops there when it returns false:
//
//   void AdManager::Awake() {
//       if (!keepSingleCopy(instance, *this, DuplicateRemoval::ObjectAtEndOfFrame)) return;
//       ...
//   }
//
// The services and how each removes a later copy:
//   GameMusicSetter      Start   ObjectAtOnce
//   CoroutineHandler     Awake   ObjectAtEndOfFrame (also registered on first use)
//   AdManager            Awake   ObjectAtEndOfFrame
//   carryPic             Awake   ObjectAtOnce
// and, when they arrive, with the same call:
//   VostrelAdScript      Awake   ComponentOnly
//   CrossPromController  Awake   ObjectAtEndOfFrame
//
// A copy removed at the end of the frame never starts (the engine skips the
// Start of anything marked for destruction), so it subscribes to nothing and
// pays out nothing. A service whose OnDestroy clears its slot must clear it
// only when the slot holds that copy.
#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/World.h"

enum class DuplicateRemoval {
    ObjectAtEndOfFrame,  // World::Destroy on the copy's object
    ObjectAtOnce,        // World::DestroyImmediate on the copy's object
    ComponentOnly,       // World::Destroy on the component; its object stays
};

// Registers `self` in `slot` when the slot is empty (or its copy is gone) and
// marks its object to survive scene loads; true when `self` is the registered
// copy. Otherwise removes `self` as `removal` says and returns false; after an
// ObjectAtOnce removal `self` no longer exists.
template <class T>
bool keepSingleCopy(engine::Ref<T>& slot, T& self, DuplicateRemoval removal) {
    T* first = slot.get();
    if (!first || first == &self) {
        slot = &self;
        self.world().DontDestroyOnLoad(&self.gameObject());
        return true;
    }
    engine::World& world = self.world();
    engine::GameObject& go = self.gameObject();
    spdlog::debug("'{}': a second {} arrived; it is removed", go.path(), self.typeName());
    switch (removal) {
        case DuplicateRemoval::ObjectAtEndOfFrame: world.Destroy(&go); break;
        case DuplicateRemoval::ObjectAtOnce: world.DestroyImmediate(&go); break;
        case DuplicateRemoval::ComponentOnly: world.Destroy(&self); break;
    }
    return false;
}
