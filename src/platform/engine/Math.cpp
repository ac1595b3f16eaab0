/*
 * Converts between Euler angles in degrees and quaternions, and does wrapped angle arithmetic.
 * DeltaAngle() builds on Repeat(), and LerpAngle() on DeltaAngle().
 */
#include "engine/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {

Quat quatFromEuler(const Vec3& deg) {
    const Vec3 r = glm::radians(deg);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

Vec3 eulerFromQuat(const Quat& qIn) {
    const Quat q = glm::normalize(qIn);
    // Inverse of Y * X * Z.
    const float sinX = 2.f * (q.w * q.x - q.y * q.z);
    float x, y, z;
    // Looking almost straight up or down, yaw and roll turn about the same axis and cannot be told
    // apart. Roll is set to 0 and yaw takes the whole turn.
    if (std::fabs(sinX) >= 0.99999f) {
        x = std::copysign(glm::half_pi<float>(), sinX);
        y = 2.f * std::atan2(q.y, q.w);
        z = 0.f;
    } else {
        x = std::asin(sinX);
        y = std::atan2(2.f * (q.w * q.y + q.x * q.z), 1.f - 2.f * (q.x * q.x + q.y * q.y));
        z = std::atan2(2.f * (q.w * q.z + q.x * q.y), 1.f - 2.f * (q.x * q.x + q.z * q.z));
    }
    Vec3 d = glm::degrees(Vec3(x, y, z));
    for (int i = 0; i < 3; ++i) {
        if (d[i] < 0) d[i] += 360.f;
        if (d[i] >= 360.f) d[i] -= 360.f;
    }
    return d;
}

float Repeat(float t, float length) {
    // Written as a negation so that a NaN length also gives 0.
    if (!(length > 0.f)) return 0.f;
    float r = t - std::floor(t / length) * length;
    if (r >= length || r < 0.f) r = 0.f;  // rounding at the edges of the range
    return r;
}

float DeltaAngle(float current, float target) {
    // From 10 to 350 the wrapped difference is 340, which becomes -20; from 350 to 10, -340 wraps
    // to 20.
    float d = Repeat(target - current, 360.f);
    if (d > 180.f) d -= 360.f;
    return d;
}

float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * std::clamp(t, 0.f, 1.f);
}

}  // namespace engine
