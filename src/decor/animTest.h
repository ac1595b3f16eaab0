#pragma once
// A rider lean test: the "Horizontal" axis (in steps of 0.1) leans the rider
// by scrubbing two additive lean clips over a looping ride.
#include "anim/Animation.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Text.h"

class animTest : public engine::Component {
public:
    engine::Ref<anim::Animation> myAnim;
    engine::Ref<ui::Text> leanText;

    void Start() override;
    void Update() override;

private:
    anim::AnimationState* leanLeft = nullptr;
    anim::AnimationState* leanRight = nullptr;
    anim::AnimationState* slowRun = nullptr;
    float tilt1 = 1.f;
    void findStates();
};
