/*
 * Turns contacts of single colliders into one enter and one leave per object. Each trigger counts
 * an object's contacts in inside_; triggers sharing a group name also count them together in a
 * system of the World, so that overlapping volumes act as one. Bindings run only when the deciding
 * count leaves or returns to zero.
 */
#include "race/RaceTrigger.h"

#include <algorithm>
#include <map>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "physics/Collider.h"

namespace {

using Contacts = std::vector<std::pair<engine::Ref<engine::GameObject>, int>>;

// Adds `delta` to the count of `go`; returns the count before. Entries of
// objects that are gone are dropped on the way.
int bump(Contacts& list, engine::GameObject& go, int delta) {
    std::erase_if(list, [](const auto& e) { return !e.first; });
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.first.get() == &go; });
    if (it == list.end()) {
        // An exit for an unknown object adds no entry, so counts never go below zero.
        if (delta <= 0) return 0;
        list.emplace_back(engine::Ref<engine::GameObject>(&go), delta);
        return 0;
    }
    const int before = it->second;
    it->second = std::max(0, it->second + delta);
    if (it->second == 0) list.erase(it);
    return before;
}

// The contacts of every group of the running World.
class RaceTriggerGroups : public engine::WorldSystem {
public:
    explicit RaceTriggerGroups(engine::World&) {}
    std::map<std::string, Contacts, std::less<>> groups;
};

}  // namespace

int RaceTrigger::contacts(const engine::GameObject& go) const {
    for (const auto& [who, n] : inside_)
        if (who.get() == &go) return n;
    return 0;
}

void RaceTrigger::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& go = other.gameObject();
    if (!tagFilter.empty() && !go.CompareTag(tagFilter)) return;
    const int mine = bump(inside_, go, 1);
    if (group.empty()) {
        if (mine == 0) engine::invokeAll(onEnter);
        return;
    }
    Contacts& shared = world().system<RaceTriggerGroups>().groups[group];
    // An object entering volume A, then B of the same group, takes the count from 0 to 1 to 2:
    // only A's onEnter runs.
    if (bump(shared, go, 1) == 0) engine::invokeAll(onEnter);
}

void RaceTrigger::OnTriggerExit(engine::Collider& other) {
    engine::GameObject& go = other.gameObject();
    if (!tagFilter.empty() && !go.CompareTag(tagFilter)) return;
    // The trigger's own count is checked first, so a stray exit cannot lower the group's count.
    const int mine = bump(inside_, go, -1);
    if (mine == 0) return;  // an exit without its entry
    if (group.empty()) {
        if (mine == 1) engine::invokeAll(onLeave);
        return;
    }
    Contacts& shared = world().system<RaceTriggerGroups>().groups[group];
    // Leaving A and then B takes the count from 2 to 1 to 0, so onLeave runs on B, the last volume
    // left, not on the one that ran onEnter.
    if (bump(shared, go, -1) == 1) engine::invokeAll(onLeave);
}
