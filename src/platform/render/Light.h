#pragma once
// The directional light (sun); it shines along its object's forward vector.
#include "engine/Component.h"
#include "engine/Math.h"

namespace render {

class Light : public engine::Component {
public:
    engine::Color color{1.f, 0.96f, 0.9f, 1.f};
    float intensity = 1.f;
    float ambient = 0.35f;
    bool shadows = true;
};

}  // namespace render
