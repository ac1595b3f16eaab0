/*
 * Two timed calls and a per-frame check meet in isload: Wait clears it, and Update needs it clear
 * before activating the scene.
 */
#include "foundation/LoadSceneAsync.h"

void LoadSceneAsync::Start() {
    isload = true;
    Invoke("LoadMenu", kLoadDelay);
    Invoke("Wait", LoadTime);
}

void LoadSceneAsync::LoadMenu() {
    Load_Scene = engine::SceneManager::LoadSceneAsync("MainMenu");
    Load_Scene->allowSceneActivation = false;
}

void LoadSceneAsync::Wait() { isload = false; }

void LoadSceneAsync::Update() {
    // Load_Scene stays null until LoadMenu has run.
    if (Load_Scene && Load_Scene->progress >= kReadyProgress && !isload) {
        Load_Scene->allowSceneActivation = true;
        isload = true;  // once
    }
}
