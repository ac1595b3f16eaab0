/*
 * Inline overloads carry vectors, quaternions and position-plus-rotation transforms to Bullet and
 * back, with explicit casts to float because btScalar may be double.
 */
#pragma once
// Conversions between the runtime's glm types and Bullet's.
#include <btBulletDynamicsCommon.h>

#include "engine/Math.h"

namespace physics {

inline btVector3 toBt(const engine::Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline btQuaternion toBt(const engine::Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline engine::Vec3 toGlm(const btVector3& v) {
    return engine::Vec3(float(v.x()), float(v.y()), float(v.z()));
}
inline engine::Quat toGlm(const btQuaternion& q) {
    // The engine's quaternion constructor takes w first; Bullet's takes it last.
    return engine::Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z()));
}
inline btTransform toBt(const engine::Vec3& p, const engine::Quat& q) {
    return btTransform(toBt(q), toBt(p));
}

}  // namespace physics
