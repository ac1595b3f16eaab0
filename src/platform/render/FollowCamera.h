#pragma once
// Keeps its object (a camera) behind and above a target, smoothly. The offset
// is in the target's heading frame (yaw only, so the view stays level while
// the bike pitches and rolls in the air); position and aim ease towards where
// they should be at the given rates per second.
//
// Smooth at any frame rate: the camera follows the target's drawn pose
// (InterpolatedPose, added to the target when missing), which moves evenly
// although physics steps and frames do not line up, and the easing is the
// exact solution of "close the gap at `damping` per second" for a target
// moving steadily through the frame, so long and short frames put the camera
// on the same path.
//
// Its field of view widens from baseFieldOfView to topFieldOfView as the
// target nears topFovSpeed (m/s; 0 takes the target's vehicle top speed),
// eased. It never sinks into the course: a sphere swept from the aim point to
// where the camera wants to be stops at the first static or kinematic
// collider (the target's own body and trigger volumes are not in the way),
// and the camera comes in to just before it at once, easing back out when
// the way is clear again. shake() adds a short, fading tremble.
//
// While the World is not presenting (nobody sees the frames) it stays where
// it is and sweeps nothing; once seen again it snaps to its resting place.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace render {

class InterpolatedPose;

class FollowCamera : public engine::Component {
public:
    engine::Ref<engine::GameObject> target;
    engine::Vec3 offset{0.f, 2.5f, -6.f};    // right, up, forward of the target's heading
    engine::Vec3 lookOffset{0.f, 1.f, 0.f};  // aim point above the target
    float positionDamping = 5.f;
    float rotationDamping = 8.f;

    float baseFieldOfView = 60.f;  // degrees, standing
    float topFieldOfView = 75.f;   // degrees, at topFovSpeed
    float topFovSpeed = 0.f;       // m/s; 0: the target vehicle's top speed
    float fovDamping = 3.f;

    float clipRadius = 0.3f;     // the camera's sphere for the sweep
    float clipRecovery = 2.f;    // 1/s, easing back out after the way clears

    void Start() override { snap(); }
    void LateUpdate() override;
    // Jumps to the resting place at once (after a respawn).
    void snap();
    // A tremble of up to `strength` metres that fades out over `seconds`;
    // a weaker shake does not cut a stronger one short.
    void shake(float strength, float seconds);
    float shakeAmount() const;  // metres now

    // Where the camera rests for a target pose.
    engine::Vec3 desiredPosition(const engine::Vec3& targetPos, const engine::Vec3& targetForward) const;
    // The point it aims at (eased), and how far the course let it stay out
    // from there (the full distance when nothing is in the way).
    engine::Vec3 aim() const { return aim_; }
    float clearDistance() const { return clear_; }

private:
    struct Target {
        engine::Vec3 position{0.f};
        engine::Vec3 forward{0.f, 0.f, 1.f};
        float speed = 0.f;
    };
    Target readTarget(float dt);
    engine::Vec3 heading(const engine::Vec3& forward);
    void place(const engine::Vec3& eye);
    float wantedFov(float speed) const;
    float clearTo(const engine::Vec3& from, const engine::Vec3& to);
    void unseen();
    InterpolatedPose& poseOf(engine::GameObject& go);

    engine::Vec3 eye_{0.f};         // eased position, before clipping and shake
    engine::Vec3 aim_{0.f};
    engine::Vec3 lastWant_{0.f}, lastAimWant_{0.f};
    engine::Vec3 lastTargetPos_{0.f};
    engine::Vec3 heading_{0.f, 0.f, 1.f};
    float clear_ = 0.f;
    float pull_ = 0.f;  // metres the course holds it in from where it would be
    float fov_ = 60.f;
    float shakeStrength_ = 0.f, shakeLeft_ = 0.f, shakeLength_ = 0.f;
    double shakeClock_ = 0.0;
    bool placed_ = false;
    engine::Ref<InterpolatedPose> pose_;  // the target's
};

}  // namespace render
