/*
 * Eases the object's world height towards the target's each frame, and does nothing without a
 * target.
 */
#include "decor/posTest.h"

#include "engine/Mathf.h"
#include "engine/Time.h"

void posTest::Update() {
    engine::GameObject* t = target.get();
    if (!t) return;
    engine::Vec3 p = transform().position();
    // SmoothDamp updates yVelocity as it goes; it must persist between frames or the motion would
    // lose its momentum.
    p.y = engine::mathf::SmoothDamp(p.y, t->transform().position().y, yVelocity, smoothTime,
                                    engine::GameTime::deltaTime());
    transform().setPosition(p);
}
