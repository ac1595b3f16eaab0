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
    int qualityLevel = 5;  // index into qualityLevels() (QualityLevels.h)

    static RenderSettings& get() { return engine::World::current().system<RenderSettings>(); }
};

}  // namespace render
