#pragma once
// As MoveArrow, but the texture scrolls along v.
#include "engine/Component.h"
#include "engine/Object.h"
#include "render/MeshRenderer.h"

class MoveBoxArrow : public engine::Component {
public:
    float speed = 1.f;  // texture units per second

    void Start() override;
    void Update() override;

private:
    engine::Ref<render::MeshRenderer> mat;  // whose material scrolls
};
