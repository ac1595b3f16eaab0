#pragma once
// A loading screen: three seconds after it starts it loads "MainMenu" in the
// background with the hand-over held back, and lets the menu take over once
// the load is ready and at least LoadTime seconds have passed.
#include <memory>

#include "engine/Component.h"
#include "engine/SceneManager.h"

class LoadSceneAsync : public engine::Component {
public:
    static constexpr float kLoadDelay = 3.f;       // scaled seconds before the load begins
    static constexpr float kReadyProgress = 0.9f;  // a held-back load stops here

    bool isload = true;  // holds the hand-over back while set
    std::shared_ptr<engine::AsyncOperation> Load_Scene;
    float LoadTime = 0.f;  // seconds before the menu may take over

    void Start() override;
    void Update() override;

    void LoadMenu();
    void Wait();
};
