#pragma once
// The career pane's level buttons: each time the pane is shown, the levels
// above the career progress show their lock and ignore presses.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

class LevelSelectPanel : public engine::Component {
public:
    // One lock picture per level, in level order; each is a child of its
    // level's button.
    std::vector<engine::Ref<engine::GameObject>> GtLevelLocks;

    void OnEnable() override;
    void SelectMode(int num);
};
