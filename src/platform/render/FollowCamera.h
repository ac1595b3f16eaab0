#pragma once
// Keeps its object (a camera) behind and above a target, smoothly. The offset
// is in the target's heading frame (yaw only, so the view stays level while
// the bike pitches and rolls in the air); position and aim ease towards where
// they should be at the given rates per second.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace render {

class FollowCamera : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    engine::Vec3 offset{0.f, 2.5f, -6.f};    // right, up, forward of the target's heading
    engine::Vec3 lookOffset{0.f, 1.f, 0.f};  // aim point above the target
    float positionDamping = 5.f;
    float rotationDamping = 8.f;

    void Start() override { snap(); }
    void LateUpdate() override;
    // Jumps to the resting place at once (after a respawn).
    void snap();

    // Where the camera rests for a target pose.
    engine::Vec3 desiredPosition(const engine::Vec3& targetPos, const engine::Vec3& targetForward) const;

private:
    engine::Vec3 aim_{0.f};
    bool placed_ = false;
};

}  // namespace render
