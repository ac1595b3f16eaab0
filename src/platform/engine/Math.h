#pragma once
// Vector types of the runtime. Rotations are kept as quaternions and shown as
// Euler angles in degrees (applied Z, then X, then Y, like most scene tools).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

Quat quatFromEuler(const Vec3& degrees);
Vec3 eulerFromQuat(const Quat& q);

// t wrapped into [0, length) (length > 0).
float Repeat(float t, float length);
// The shortest turn from `current` to `target` in degrees, in (-180, 180].
float DeltaAngle(float current, float target);
// From angle a towards angle b (degrees) along the shorter way round, by a
// share t clamped to 0..1. The result is not wrapped: 350 towards 10 by half
// gives 360.
float LerpAngle(float a, float b, float t);

}  // namespace engine
