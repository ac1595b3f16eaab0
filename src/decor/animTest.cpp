/*
 * Poses the rider from an input axis by setting clip times directly. Start() configures the clips,
 * and Update() eases the right lean towards the axis and derives the left one from it.
 */
#include "decor/animTest.h"

#include "engine/Input.h"
#include "engine/Mathf.h"
#include "engine/Time.h"

void animTest::findStates() {
    anim::Animation* a = myAnim.get();
    // Without a player the pointers become null, which the callers test before use.
    leanLeft = a ? (*a)["Left_H_Down"] : nullptr;
    leanRight = a ? (*a)["Right_H_Down"] : nullptr;
    slowRun = a ? (*a)["slow_run"] : nullptr;
}

void animTest::Start() {
    tilt1 = 1.f;
    findStates();
    for (anim::AnimationState* s : {leanLeft, leanRight}) {
        if (!s) continue;
        s->layer = 10;
        s->additive = true;
        s->wrapMode = anim::WrapMode::ClampForever;
        s->enabled = true;
        s->weight = 1.f;
        // At speed 0 the clips do not advance by themselves, so the times written in Update()
        // hold.
        s->speed = 0.f;  // scrubbed by hand below
    }
    if (slowRun) {
        slowRun->wrapMode = anim::WrapMode::Loop;
        myAnim->Play("slow_run");
    }
}

void animTest::Update() {
    findStates();  // the states live in the player: look them up again
    if (!leanLeft || !leanRight) return;
    // Rounds to tenths: an axis of 0.37 becomes 3.7, then 4, then 0.4.
    const float b = engine::mathf::RoundHalfEven(engine::Input::GetAxis("Horizontal") * 10.f) / 10.f;
    const float t = engine::GameTime::deltaTime() * tilt1;
    leanRight->setNormalizedTime(engine::mathf::Lerp(leanRight->normalizedTime(), b, t));
    // This reads the right lean's time just written, so the order matters: from 0 with b = 1 and t
    // = 0.02, right becomes 0.02 and left -0.0396.
    leanLeft->setNormalizedTime(-engine::mathf::Lerp(leanRight->normalizedTime(), b, t));
}
