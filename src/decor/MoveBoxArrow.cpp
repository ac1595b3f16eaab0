/*
 * Takes the same path as MoveArrow, with u held at 0 instead of v.
 */
#include "decor/MoveBoxArrow.h"

#include "decor/ScrollOffset.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

void MoveBoxArrow::Start() { mat = gameObject().GetComponent<render::MeshRenderer>(); }

void MoveBoxArrow::Update() {
    render::MeshRenderer* r = mat.get();
    if (!r) return;
    auto& offset = r->material.mainTextureOffset;
    // The offset wraps by whole repeats: -0.99 with a step of 0.02 gives -1.01, which becomes
    // -0.01.
    offset = {0.f, decor::scrolled(offset.y, engine::GameTime::deltaTime() * speed)};
}
