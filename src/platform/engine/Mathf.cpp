/*
 * Steps, blends, rounds and damps scalar values; the only state between calls is the velocity the
 * caller passes to SmoothDamp().
 */
#include "engine/Mathf.h"

#include <algorithm>
#include <cmath>

namespace engine::mathf {

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + std::copysign(maxDelta, target - current);
}

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.f, 1.f); }

float RoundHalfEven(float v) {
    const float r = std::round(v);  // halves away from zero
    // An exact half is rounded at half its size and doubled, which gives an even number: 2.5
    // becomes 2 * round(1.25) = 2, and 3.5 becomes 2 * round(1.75) = 4.
    if (std::fabs(v - std::trunc(v)) == 0.5f) return 2.f * std::round(v * 0.5f);
    return r;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
    if (!(deltaTime > 0.f)) return current;
    // The lower bound keeps the division below from blowing up when smoothTime is 0 or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.f / smoothTime;
    const float x = omega * deltaTime;
    // A cheap, close fit of exp(-x).
    const float decay = 1.f / (1.f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float maxChange = maxSpeed * smoothTime;
    const float change = std::clamp(current - target, -maxChange, maxChange);
    const float goal = current - change;  // target, moved closer when the speed is capped
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float out = goal + (change + temp) * decay;
    // Never past the target.
    if ((target - current > 0.f) == (out > target)) {
        out = target;
        velocity = 0.f;
    }
    return out;
}

}  // namespace engine::mathf
