#pragma once
// A view into the scene. Enabled cameras draw in order of depth into their
// viewport rectangle (0..1 of the window).
#include "engine/Component.h"
#include "engine/Math.h"

namespace render {

struct ViewportRect {
    float x = 0, y = 0, w = 1, h = 1;
};

class Camera : public engine::Component {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 1000.f;
    float depth = 0.f;
    engine::Vec4 rect{0.f, 0.f, 1.f, 1.f};  // x, y, width, height
    engine::Color clearColor{0.45f, 0.6f, 0.8f, 1.f};
    bool clearDepthOnly = false;  // an overlay camera keeps what is below
};

}  // namespace render
