#pragma once
// Puts a sky material into the scene's render settings when its scene starts.
#include "engine/Component.h"
#include "render/Material.h"

namespace render {

class SkyboxSetter : public engine::Component {
public:
    Material skybox;
    void Awake() override;
};

}  // namespace render
