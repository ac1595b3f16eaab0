#pragma once
// A display turntable: turns its object about its local up axis by a fixed
// step every frame (a per-frame step, so it turns faster at higher frame rates).
#include "engine/Component.h"

class rotateBike : public engine::Component {
public:
    float step = -2.f;  // degrees per frame

    void Update() override;
};
