#pragma once
// Scrolls the main texture of its object's mesh renderer along u at `speed`
// texture units per second: arrows painted on a ramp or a boost strip run.
#include "engine/Component.h"
#include "engine/Object.h"
#include "render/MeshRenderer.h"

class MoveArrow : public engine::Component {
public:
    float speed = 1.f;  // texture units per second

    void Start() override;
    void Update() override;

private:
    engine::Ref<render::MeshRenderer> mat;  // whose material scrolls
};
