#pragma once
// Shows the frame-rate read-out only while the developer setting "devShowFps"
// holds 1 (stuntbike prefs set devShowFps int 1); otherwise it stays hidden.
// Read when the scene starts.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

class DevFpsSwitch : public engine::Component {
public:
    engine::Ref<engine::GameObject> readout;  // the object with the FPS text

    void Awake() override;
};
