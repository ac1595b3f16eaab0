#pragma once
// A splash screen that moves on to "MainMenu" two seconds after it starts.
#include "engine/Component.h"

class splashManager : public engine::Component {
public:
    static constexpr float kDelay = 2.f;  // scaled seconds

    void Start() override;
    void loadMainMmenu();
};
