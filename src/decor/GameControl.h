#pragma once
// Quits the application while the back key (Escape) is held. A development
// aid: the game's own scenes handle the back key themselves.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "ui/Text.h"

class GameControl : public engine::Component {
public:
    engine::Ref<engine::GameObject> onMobileOnly;  // not read
    engine::Ref<ui::Text> infoUI;

    void Update() override;
};
