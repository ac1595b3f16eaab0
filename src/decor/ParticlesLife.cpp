/*
 * Counts a fixed lifetime down by frame time, then asks the world to destroy the object.
 */
#include "decor/ParticlesLife.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"

void ParticlesLife::Start() {
    life = kLife;
    sound = gameObject().GetComponent<audio::AudioSource>();
}

void ParticlesLife::Update() {
    life -= engine::GameTime::deltaTime();
    // The pending check keeps a second Destroy() from being issued if Update runs again before the
    // removal.
    if (life < 0.f && !gameObject().pendingDestroy()) world().Destroy(&gameObject());
}
