#pragma once
// Companion of a turn-sign object: each time the object is enabled, the sound
// director's arrow whoosh plays 0.3 s of game time later (nothing when there
// is no sound director by then).
#include "engine/Component.h"

class arrowSound : public engine::Component {
public:
    static constexpr float kDelay = 0.3f;

    void OnEnable() override;

    engine::Routine justForDelay();
};
