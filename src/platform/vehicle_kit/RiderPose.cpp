/*
 * Turns the bike's state into a pose for the rider, in two halves. LateUpdate picks targets from
 * the controller's inputs, lean and ground contact and eases four stored numbers towards them;
 * place() then writes those numbers to the rider's root as offsets from the rest transform taken
 * in Start, so nothing builds up from frame to frame. With nobody watching, the second half is put
 * off and `behind_` set, which CatchUp looks at before it dresses and places. Costumes spread
 * separately, by copying texture names from two lead renderers.
 */
#include "vehicle_kit/RiderPose.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "vehicle_kit/VehicleController.h"

using engine::Vec3;

namespace vehicle_kit {

namespace {
// A piece follows a costume when its own texture is one of that kind.
bool isSuit(const std::string& texture) { return texture.rfind("costumes/rider", 0) == 0; }
bool isPaint(const std::string& texture) { return texture.rfind("costumes/bike", 0) == 0; }

void follow(const engine::Ref<render::MeshRenderer>& lead, std::vector<engine::Ref<render::MeshRenderer>>& pieces) {
    if (!lead) return;
    const std::string& t = lead->material.mainTexture;
    for (auto& r : pieces)
        if (r && r->material.mainTexture != t) r->material.mainTexture = t;
}
}  // namespace

void RiderPose::Start() {
    vehicle_ = gameObject().GetComponent<VehicleController>();
    if (frame) paint_ = frame->GetComponent<render::MeshRenderer>();
    if (rider) suit_ = rider->GetComponent<render::MeshRenderer>();
    // Pieces are sorted once, by the texture they wear at Start; what they wear later doesn't move
    // them between lists. The leads are left out, so neither follows itself.
    for (render::MeshRenderer* r : gameObject().GetComponentsInChildren<render::MeshRenderer>(true)) {
        if (r == suit_.get() || r == paint_.get()) continue;
        if (suit_ && isSuit(r->material.mainTexture)) limbs_.push_back(r);
        if (paint_ && isPaint(r->material.mainTexture)) panels_.push_back(r);
    }
    if (!rider) return;
    restPos_ = rider->transform().localPosition();
    restRot_ = rider->transform().localRotation();
}

void RiderPose::Settle() {
    lean_ = shift_ = pitch_ = crouch_ = 0.f;
    behind_ = false;
    if (rider) {
        rider->transform().setLocalPosition(restPos_);
        rider->transform().setLocalRotation(restRot_);
    }
}

void RiderPose::dress() {
    follow(suit_, limbs_);
    follow(paint_, panels_);
}

void RiderPose::LateUpdate() {
    // Unseen, the pose still eases frame by frame (a crash throws the rider
    // off from it), but is put on the pictures only when something looks.
    const bool seen = world().presenting();
    if (seen) dress();
    if (!rider) return;
    float leanTo = 0.f, shiftTo = 0.f, pitchTo = 0.f, crouchTo = 0.f;
    if (VehicleController* v = vehicle_.get(); v && v->isActiveAndEnabled()) {
        const float throttle = std::clamp(v->throttleInput, 0.f, 1.f);
        const float brake = std::clamp(v->brakeInput, 0.f, 1.f);
        leanTo = v->leanAngle() * leanShare;
        shiftTo = throttle * throttleShift - brake * brakeShift;
        pitchTo = throttle * throttleTuck - brake * brakeSitUp;
        if (!v->grounded()) {
            // Airborne, sitting up for the brake is dropped but the throttle's tuck stays: with
            // the defaults full brake gives 0 + 12 = 12 degrees, full throttle 10 + 12 = 22.
            pitchTo = std::max(pitchTo, 0.f) + airTuck;
            crouchTo = airCrouch;
        }
    }
    const float dt = engine::GameTime::deltaTime();
    // Exponential easing, so the pace doesn't depend on the frame rate: response 6 over 1/60 s
    // closes about 9.5% of the gap, and a zero step closes none.
    const float k = 1.f - std::exp(-response * dt);
    lean_ += (leanTo - lean_) * k;
    shift_ += (shiftTo - shift_) * k;
    pitch_ += (pitchTo - pitch_) * k;
    crouch_ += (crouchTo - crouch_) * k;
    if (seen) place();
    else behind_ = true;
}

void RiderPose::CatchUp() {
    if (!behind_) return;
    dress();
    if (rider) place();
}

void RiderPose::place() {
    behind_ = false;
    rider->transform().setLocalPosition(restPos_ + Vec3(0.f, -crouch_, shift_));
    // Positive lean tips the rider's head to the bike's right (+X).
    rider->transform().setLocalRotation(glm::angleAxis(-glm::radians(lean_), Vec3(0, 0, 1)) *
                                        glm::angleAxis(glm::radians(pitch_), Vec3(1, 0, 0)) * restRot_);
}

}  // namespace vehicle_kit
