#pragma once
// Scene buttons' way into the cross-promotion panel controller.
#include "engine/Component.h"

class CrosspromoCallBacks : public engine::Component {
public:
    void LoadAd();
    void DestroyAd();
};
