#pragma once
// The season list's locks: each time the list is shown, the seasons above
// the season progress show their lock and ignore presses.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

class seasonLockUnLock : public engine::Component {
public:
    // Six lock pictures, one per season in order; each is a child of its
    // season's button.
    std::vector<engine::Ref<engine::GameObject>> seasonLocks;

    void OnEnable() override;
};
