#pragma once
// Switches between the three start cameras and the rider's own camera (the
// start sequence's events). No operation ever shows cam0.
#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
}

class startCamSetting : public engine::Component {
public:
    engine::Ref<engine::GameObject> cam0;
    engine::Ref<engine::GameObject> cam1;
    engine::Ref<engine::GameObject> cam2;
    engine::Ref<engine::GameObject> cam3;
    engine::Ref<engine::GameObject> playerCam;

    static engine::Ref<startCamSetting> instance;

    void Start() override;

    void ActiveCam1();
    void ActiveCam2();
    void ActiveCam3();
    void ActivePlayerCam();

private:
    // Shows `on` (may be null) and hides the other cameras.
    void only(const engine::Ref<engine::GameObject>* on);
};
