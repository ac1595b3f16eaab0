#pragma once
// Logs when its object's renderer comes into and goes out of view.
#include "engine/Component.h"

class rendererCheck : public engine::Component {
public:
    void OnBecameVisible() override;
    void OnBecameInvisible() override;
};
