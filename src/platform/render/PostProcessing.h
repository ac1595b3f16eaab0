#pragma once
// The scene's full-screen effect: a vignette that darkens the picture towards
// its edges. Drawn over the 3D view (under the panels) while the component
// is enabled on an active object; the game switches it on and off.
#include "engine/Component.h"

namespace render {

class PostProcessing : public engine::Component {
public:
    float vignette = 0.45f;  // darkness at the corners, 0..1
};

}  // namespace render
