#pragma once
// The consent controller of the "Splash" scene. Without stored consent it
// shows the privacy panel and keeps the advertising object switched off;
// once the player agrees (or at once when consent is stored) it switches the
// advertising object on and loads "MainMenu" 1.5 s later.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class LoadMenu : public engine::Component {
public:
    static engine::Ref<LoadMenu> _instance;
    static constexpr float kMenuDelay = 1.5f;  // scaled seconds before "MainMenu" loads

    engine::Ref<engine::GameObject> LoadingTextObj;
    engine::Ref<engine::GameObject> PrivacyPanel;
    engine::Ref<engine::GameObject> AdsmanagerObj;
    float LoadingTime = 0.f;  // kept with the scene; nothing reads it
    static bool IsLoadFirst;  // nothing reads it

    void Awake() override;
    void Start() override;

    // Bound to the privacy panel's agree button.
    void OnButtonAgreed();
    // Waits kMenuDelay seconds of scaled time, then loads "MainMenu".
    engine::Routine LoadScene();
};
