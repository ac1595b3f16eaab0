#pragma once
// A one-off effect that removes its object after 5 s of game time (it waits
// while the game is paused).
#include "audio/AudioSource.h"
#include "engine/Component.h"
#include "engine/Object.h"

class ParticlesLife : public engine::Component {
public:
    static constexpr float kLife = 5.f;  // seconds

    void Start() override;
    void Update() override;
    float remaining() const { return life; }

private:
    float life = kLife;
    engine::Ref<audio::AudioSource> sound;  // the effect's own sound; it plays by itself
};
