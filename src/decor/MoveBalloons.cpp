/*
 * Moves the object between two bounds, with one direction flag that step() both reads and flips.
 * Start() first brings the position into range.
 */
#include "decor/MoveBalloons.h"

#include <algorithm>

#include "engine/Mathf.h"
#include "engine/Time.h"
#include "engine/Transform.h"

void MoveBalloons::Start() {
    temp = transform().localPosition();
    // A bad pair (Min above Max) clamps to Min rather than failing.
    auto clampInto = [this](float v) { return std::max(Min, std::min(v, Max)); };
    if (MoveOnX) temp.x = clampInto(temp.x);
    if (MoveOnZ) temp.z = clampInto(temp.z);
    // step() relies on this clamp: a value above Max while heading for Min matches neither of its
    // branches and would stay put.
    transform().setLocalPosition(temp);
}

float MoveBalloons::step(float v, float d) {
    if (v >= Min && isforward) {
        v = engine::mathf::MoveTowards(v, Max, d);
        // MoveTowards lands exactly on its target, so equality works: 0.95 with d = 0.1 and Max =
        // 1 gives 1, and the direction flips.
        if (v == Max) isforward = false;
    } else if (v <= Max) {
        v = engine::mathf::MoveTowards(v, Min, d);
        if (v == Min) isforward = true;
    }
    return v;
}

void MoveBalloons::Update() {
    if (!MoveOnX && !MoveOnZ) return;
    const float d = engine::GameTime::deltaTime() * Speed;
    temp = transform().localPosition();
    if (MoveOnX) temp.x = step(temp.x, d);
    if (MoveOnZ) temp.z = step(temp.z, d);
    transform().setLocalPosition(temp);
}
