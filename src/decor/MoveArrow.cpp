/*
 * Looks up the mesh renderer once in Start, then shifts its material's texture offset each frame.
 */
#include "decor/MoveArrow.h"

#include "decor/ScrollOffset.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

void MoveArrow::Start() { mat = gameObject().GetComponent<render::MeshRenderer>(); }

void MoveArrow::Update() {
    render::MeshRenderer* r = mat.get();
    if (!r) return;
    auto& offset = r->material.mainTextureOffset;
    // v is written as 0 each frame, so an offset set there does not last.
    offset = {decor::scrolled(offset.x, engine::GameTime::deltaTime() * speed), 0.f};
}
