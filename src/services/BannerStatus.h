#pragma once
// Moves the UI camera's picture up by a tenth of the screen while a banner
// takes the bottom strip, and back when it goes. SetBanner flips the state;
// scene bindings call it (no game code does).
#include "engine/Component.h"
#include "engine/Object.h"
#include "render/Camera.h"

class BannerStatus : public engine::Component {
public:
    bool BannerShown = false;
    engine::Ref<render::Camera> uiCamera;

    void SetBanner();
};
