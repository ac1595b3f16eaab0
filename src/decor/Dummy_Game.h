#pragma once
// Test buttons: a pause toggle on the game clock and a restart of the scene.
#include "engine/Component.h"

class Dummy_Game : public engine::Component {
public:
    void OnBtnPause();
    void OnBtnRestart();
};
