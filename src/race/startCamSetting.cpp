/*
 * Each camera operation passes the address of one camera reference to a shared helper that sets
 * all five.
 */
#include "race/startCamSetting.h"

#include "engine/GameObject.h"

engine::Ref<startCamSetting> startCamSetting::instance;

void startCamSetting::Start() { instance = this; }

void startCamSetting::only(const engine::Ref<engine::GameObject>* on) {
    // Compares the addresses of the members, not the cameras they refer to; null matches none and
    // hides all.
    for (const engine::Ref<engine::GameObject>* cam : {&cam0, &cam1, &cam2, &cam3, &playerCam})
        if (engine::GameObject* go = cam->get()) go->SetActive(cam == on);
}

void startCamSetting::ActiveCam1() { only(&cam1); }
void startCamSetting::ActiveCam2() { only(&cam2); }
void startCamSetting::ActiveCam3() { only(&cam3); }
void startCamSetting::ActivePlayerCam() { only(&playerCam); }
