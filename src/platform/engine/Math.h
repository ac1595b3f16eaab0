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

}  // namespace engine
