#pragma once
// Scene-wide drawing state: the sky material (its "_Rotation" float turns the
// sky), fog, and the graphics quality level. Set by the scene's settings
// component; read by the renderer.
#include "engine/World.h"
#include "render/Material.h"

namespace render {

class RenderSettings : public engine::WorldSystem {
public:
    explicit RenderSettings(engine::World&) {}
    Material skybox;
    int qualityLevel = 5;
    // Fog: its colour (alpha 0: the sky's horizon colour) and the distance at
    // which it is half-way (0: from the camera's far plane). The course's
    // theme sets these.
    engine::Color fogColor{0.f, 0.f, 0.f, 0.f};
    float fogDistance = 0.f;
    // Light from the sky above and bounced from the ground below, scaled by
    // the sun's ambient.
    engine::Color ambientSky{0.98f, 1.06f, 1.21f, 1.f};
    engine::Color ambientGround{0.385f, 0.35f, 0.315f, 1.f};  // index into qualityLevels() (QualityLevels.h)

    static RenderSettings& get() { return engine::World::current().system<RenderSettings>(); }
};

}  // namespace render
