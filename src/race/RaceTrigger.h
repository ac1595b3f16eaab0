#pragma once
// A contact volume of a track scene that calls bindings: `onEnter` when an
// object tagged `tagFilter` comes in, `onLeave` when it has gone out again.
// An object with several colliders counts once. Volumes that share a `group`
// act as one long volume: a rider going from one to the next of a row (the
// strips along a safety rail) is not let go in between, so the group's first
// entry calls onEnter and its last exit onLeave (each on the volume where it
// happened).
#include <string>
#include <utility>
#include <vector>

#include "engine/Binding.h"
#include "engine/Component.h"
#include "engine/Object.h"

class RaceTrigger : public engine::Component {
public:
    std::string tagFilter = "Player";
    std::string group;  // empty: this volume alone
    engine::BindingList onEnter;
    engine::BindingList onLeave;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    // How many of this volume's colliders-in-contact belong to `go`.
    int contacts(const engine::GameObject& go) const;

private:
    // Contacts by object: its own, and (for a group) the group's.
    std::vector<std::pair<engine::Ref<engine::GameObject>, int>> inside_;
};
