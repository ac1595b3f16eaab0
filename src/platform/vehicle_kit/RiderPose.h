#pragma once
// The rider's body language on the bike: leans into turns beyond the bike's
// own lean (the controller's leanAngle), slides forward and tucks on the
// throttle, sits back on the brake, and tucks down in the air; every change
// eases in, so the rider never snaps. Also carries the costume over: the
// costume goes on the torso's and the frame's renderers ("Body/Rider",
// "Body/Frame"), and the limbs and the other painted pieces (those whose own
// texture is a suit or a bike paint) follow them. In a ride nobody sees
// (engine::World::presenting off) the pose is worked out every frame all the
// same but left off the pictures until CatchUp (the crash, before it throws
// the rider off from where the pose has it).
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "render/MeshRenderer.h"


namespace vehicle_kit {

class VehicleController;

class RiderPose : public engine::Component {
public:
    engine::Ref<engine::GameObject> rider;  // the rider's root (the hips), a child of the leaning body
    engine::Ref<engine::GameObject> frame;  // the bike's painted frame
    float leanShare = 0.35f;     // extra lean, as a share of the bike's lean
    float throttleShift = 0.07f; // metres forward at full throttle
    float brakeShift = 0.1f;     // metres back at full brake
    float throttleTuck = 10.f;   // degrees forward
    float brakeSitUp = 8.f;      // degrees back
    float airTuck = 12.f;        // degrees forward in the air
    float airCrouch = 0.04f;     // metres lower in the air
    float response = 6.f;        // 1/s: how fast the pose follows

    // The current pose: lean (degrees, positive to the right), shift
    // (metres, positive forward) and pitch (degrees, positive forward).
    float lean() const { return lean_; }
    float shift() const { return shift_; }
    float pitch() const { return pitch_; }
    // Back to the riding pose at rest, at once (after a crash).
    void Settle();
    // Puts the current pose and costume on the pictures, if an unseen ride
    // left them behind.
    void CatchUp();

    void Start() override;
    void LateUpdate() override;

private:
    void dress();
    void place();
    engine::Ref<VehicleController> vehicle_;
    engine::Vec3 restPos_{0.f};
    engine::Quat restRot_{1, 0, 0, 0};
    float lean_ = 0.f, shift_ = 0.f, pitch_ = 0.f, crouch_ = 0.f;
    bool behind_ = false;  // the pictures lag the pose
    engine::Ref<render::MeshRenderer> suit_, paint_;
    std::vector<engine::Ref<render::MeshRenderer>> limbs_, panels_;
};

}  // namespace vehicle_kit
