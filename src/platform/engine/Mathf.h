#pragma once
// Scalar helpers for per-frame motion: stepping towards a value, clamped
// blends, and a damped follow.
#include <limits>

namespace engine::mathf {

// current moved towards target by at most maxDelta; exactly target once within reach.
float MoveTowards(float current, float target, float maxDelta);

// a + (b - a) * t with t clamped to 0..1.
float Lerp(float a, float b, float t);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
float RoundHalfEven(float v);

// Follows target like a critically damped spring that takes about smoothTime
// seconds to get there, never overshooting it. velocity is the follower's
// own state, carried from call to call; speed is capped at maxSpeed. A
// deltaTime of 0 or less leaves both current and velocity as they are.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = std::numeric_limits<float>::infinity());

}  // namespace engine::mathf
