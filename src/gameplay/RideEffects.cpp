/*
 * Turns what the bike's physics did since the last frame into particles and camera shake. Update
 * works the nitro key, looks for the bike until there is one, then runs one step per effect.
 * Contact points are worked out where physics has the bike and moved to the drawn bike by one
 * offset matrix, while smoke and trail are placed straight from the drawn position and rotation.
 * Skids and sparks turn a rate into whole particles by carrying the fraction over to the next
 * frame.
 */
#include "gameplay/RideEffects.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "course/CourseBuilder.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/World.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "render/FollowCamera.h"
#include "render/InterpolatedPose.h"
#include "vehicle_kit/VehicleController.h"

using engine::Quat;
using engine::Vec3;
using vehicle_kit::VehicleController;

// Set in Awake, so the last one to wake is the one found here.
engine::Ref<RideEffects> RideEffects::instance;

namespace {

Vec3 apply(const glm::mat4& m, const Vec3& p) { return Vec3(m * glm::vec4(p, 1.f)); }

// Distance from a point to a box (centre c, half sizes h) in the box's space,
// and the nearest point of the box.
float boxDistance(const Vec3& p, const Vec3& c, const Vec3& h, Vec3& nearest) {
    // A point inside the box is its own nearest point, so its distance is 0. With c.x = 0 and h.x
    // = 0.5, a point 0.8 out along x is clamped to 0.5 and lies 0.3 away.
    nearest = glm::clamp(p, c - h, c + h);
    return glm::length(p - nearest);
}

}  // namespace

void RideEffects::Awake() { instance = this; }

void RideEffects::Start() {
    findBike();
    findRails();
}

bool RideEffects::findBike() {
    // Update asks each frame, so a bike spawned after Start is still picked up, and the set-up
    // below runs only when one is found.
    if (bike_) return true;
    auto* v = world().FindObjectOfType<VehicleController>();
    if (!v) return false;
    bike_ = v;
    // Touchdowns from before the bike was found count as seen and raise no dust.
    seenLandings_ = v->landings();
    exhaustPoint_ = nullptr;
    for (engine::Transform* ch : v->transform().children())
        if (ch->gameObject().name == "Exhaust") exhaustPoint_ = &ch->gameObject();
    hullFromBike();
    // The riding camera opens its view towards this bike's top speed.
    if (PlayerCamera)
        if (auto* cam = PlayerCamera->GetComponent<render::FollowCamera>())
            cam->topFovSpeed = std::max(v->topSpeed / 3.6f, 5.f);
    return true;
}

// Without a box collider the default hull from the header stays in use.
void RideEffects::hullFromBike() {
    auto* v = static_cast<VehicleController*>(bike_.get());
    if (!v) return;
    if (auto* box = v->gameObject().GetComponent<physics::BoxCollider>()) {
        hullCenter_ = box->center;
        hullHalf_ = box->size * 0.5f;
    }
}

void RideEffects::findRails() {
    // Start and later callers share this, so the old list goes first or rails would be listed
    // twice.
    rails_.clear();
    for (auto* piece : world().FindObjectsOfType<course::CoursePiece>()) {
        if (piece->kind != "rail") continue;
        Rail r;
        r.piece = &piece->gameObject();
        bool sized = false;
        if (auto* c = piece->gameObject().GetComponentInParent<course::Course>())
            if (c->data && piece->index >= 0 && static_cast<size_t>(piece->index) < c->data->pieces.size()) {
                const course::Piece& p = c->data->pieces[static_cast<size_t>(piece->index)];
                r.half = Vec3(p.thickness, p.height, p.length) * 0.5f;
                // The box starts at the piece's origin and runs up and forward from it: height 1
                // and length 10 give a centre of (0, 0.5, 5).
                r.center = Vec3(0.f, p.height * 0.5f, p.length * 0.5f);
                sized = true;
            }
        if (!sized)
            if (auto* box = piece->gameObject().GetComponent<physics::BoxCollider>()) {
                r.half = box->size * 0.5f;
                r.center = box->center;
                sized = true;
            }
        if (sized) rails_.push_back(r);
        else spdlog::warn("ride effects: rail '{}' has no size; it makes no sparks", piece->gameObject().name);
    }
}

void RideEffects::Update() {
    // Comes before the early returns, so the key works the control even with no bike or an
    // inactive one.
    nitroKey();
    if (!findBike()) return;
    auto* v = static_cast<VehicleController*>(bike_.get());
    engine::GameObject& bike = v->gameObject();
    if (!bike.activeInHierarchy()) return;
    const float dt = world().time().deltaTime;
    const render::InterpolatedPose& pose = render::InterpolatedPose::on(bike, pose_);
    if (!world().presenting()) {
        // Nobody sees the ride: nothing to raise, and what the bike did so
        // far counts as seen.
        seenLandings_ = v->landings();
        nitro_ = nitroHeld();
        scraping_ = false;
        return;
    }
    const glm::mat4 drawn = pose.drawOffset();
    const Vec3 pos = pose.position();
    const Quat rot = pose.rotation();

    landings(*v, drawn);
    skids(*v, drawn, dt);
    exhaust(*v, pos, rot);
    rails(*v, drawn, dt);
    trail(pos, rot, v->speed() / 3.6f);
}

void RideEffects::landings(VehicleController& v, const glm::mat4& drawn) {
    if (v.landings() == seenLandings_) return;
    // The count is copied, not stepped, so several touchdowns between two frames give one burst,
    // with the last one's impact.
    seenLandings_ = v.landings();
    const float impact = v.lastLandingImpact();
    if (impact < minLandingImpact) return;
    ++landingBursts_;
    if (render::ParticleSystem* dust = Dust.get()) {
        // An impact of 3 m/s gives 3 * 7 = 21 particles per wheel; at 12 m/s the 84 is cut to 80.
        const int perWheel = std::clamp(static_cast<int>(impact * dustPerImpact), 4, 80);
        const Vec3 vel = v.rigidbody() ? v.rigidbody()->velocity() : Vec3(0.f);
        for (int i = 0; i < 2; ++i) {
            const vehicle_kit::WheelState& w = v.wheel(i);
            // A wheel still in the air has no contact to throw dust from, so landing on one wheel
            // dusts only there.
            if (!w.grounded) continue;
            render::ParticleSystem::Burst b;
            b.position = apply(drawn, w.contactPoint) + w.contactNormal * 0.05f;
            b.direction = w.contactNormal;
            b.spread = 80.f;
            const float s = 0.35f * impact;
            b.speed = {s * 0.5f, s};
            b.baseVelocity = vel * 0.25f;
            b.sizeScale = std::clamp(0.6f + impact * 0.08f, 0.6f, 1.6f);
            dust->EmitAt(perWheel, b);
        }
    }
    // With the default settings an impact of 6 m/s shakes by 0.05 + 2 * 0.03 = 0.11, and the cap
    // of 0.3 is reached a little above 12 m/s.
    if (impact < minShakeImpact || !PlayerCamera) return;
    if (auto* cam = PlayerCamera->GetComponent<render::FollowCamera>())
        cam->shake(std::min(maxShake, 0.05f + (impact - minShakeImpact) * shakePerImpact), shakeSeconds);
}

void RideEffects::skids(VehicleController& v, const glm::mat4& drawn, float dt) {
    render::ParticleSystem* dust = Dust.get();
    for (int i = 0; i < 2; ++i) {
        const vehicle_kit::WheelState& w = v.wheel(i);
        if (!dust || !w.grounded || w.slip < skidSlip) {
            // The fraction is dropped when the slide ends, so the next skid starts from nothing.
            skidOwed_[i] = 0.f;
            continue;
        }
        // At 4 m/s of slip the rate is 20 a second, or a third of a particle per frame at 60
        // frames a second. Casting that to int each frame would never emit, so the sum is kept and
        // about every third frame throws one.
        skidOwed_[i] += skidDustRate * w.slip * dt;
        const int n = static_cast<int>(skidOwed_[i]);
        if (n <= 0) continue;
        skidOwed_[i] -= static_cast<float>(n);
        render::ParticleSystem::Burst b;
        b.position = apply(drawn, w.contactPoint) + w.contactNormal * 0.05f;
        b.direction = w.contactNormal;
        b.spread = 55.f;
        b.speed = {0.3f, 1.2f};
        b.baseVelocity = v.rigidbody() ? v.rigidbody()->velocity() * 0.2f : Vec3(0.f);
        b.sizeScale = 0.7f;
        dust->EmitAt(n, b);
    }
}

void RideEffects::exhaust(VehicleController& v, const Vec3& pos, const Quat& rot) {
    render::ParticleSystem* smoke = Smoke.get();
    if (!smoke) return;
    // The exhaust child hangs directly under the bike, so its local position is in bike space,
    // just as exhaustOffset is.
    const Vec3 local = exhaustPoint_ ? exhaustPoint_->transform().localPosition() : exhaustOffset;
    smoke->transform().setPosition(pos + rot * local);
    smoke->transform().setRotation(rot);
    smoke->emitting = v.engineRunning;
    // Half throttle gives 3 + 12 * 0.5 = 9 puffs a second; a negative input counts as no throttle.
    smoke->rate = idleSmokeRate + throttleSmokeRate * std::clamp(v.throttleInput, 0.f, 1.f);
}

void RideEffects::rails(VehicleController& v, const glm::mat4& drawn, float dt) {
    scraping_ = false;
    if (rails_.empty()) return;
    const engine::Transform& bt = v.transform();
    const Vec3 vel = v.rigidbody() ? v.rigidbody()->velocity() : Vec3(0.f);
    // Points round the hull's sides and ends, at its middle height and low down.
    const Vec3 c = hullCenter_, h = hullHalf_;
    // Three z, two x and two y values fill exactly these 12 slots; adding a value to a loop below
    // needs a larger array.
    Vec3 points[12];
    int n = 0;
    for (float z : {-1.f, 0.f, 1.f})
        for (float x : {-1.f, 1.f})
            for (float y : {-0.6f, 0.4f}) points[n++] = bt.TransformPoint(c + Vec3(x * h.x, y * h.y, z * h.z));
    const float reach = glm::length(h) + railMargin;
    // Starting at the margin means only a point closer than that counts, and the closest over all
    // rails wins.
    float best = railMargin;
    Vec3 contact(0.f);
    const Rail* hit = nullptr;
    for (const Rail& r : rails_) {
        engine::GameObject* go = r.piece.get();
        if (!go || !go->activeInHierarchy()) continue;
        const engine::Transform& rt = go->transform();
        // Far from this rail's box: skip its points.
        const Vec3 local = rt.InverseTransformPoint(bt.position());
        Vec3 near;
        if (boxDistance(local, r.center, r.half, near) > reach) continue;
        for (const Vec3& p : points) {
            // The point is taken into the rail's space, where its box lines up with the axes, and
            // the touching point is carried back to the world.
            const float d = boxDistance(rt.InverseTransformPoint(p), r.center, r.half, near);
            if (d < best) {
                best = d;
                contact = rt.TransformPoint(near);
                hit = &r;
            }
        }
    }
    if (!hit) {
        sparkOwed_ = 0.f;
        return;
    }
    // Rubbing along it, not resting against it.
    const Vec3 along = hit->piece->transform().rotation() * Vec3(0, 0, 1);
    // Only speed along the rail's own z axis counts, in either direction; hitting it square on
    // gives no slide.
    const float slide = std::fabs(glm::dot(vel, along));
    // The owed fraction is kept here, unlike when contact is lost, so a brief slow moment does not
    // restart the count.
    if (slide < minScrapeSpeed) return;
    // Set before the particle system is looked at, so scraping() holds true even in a scene
    // without sparks.
    scraping_ = true;
    render::ParticleSystem* sparks = Sparks.get();
    if (!sparks) return;
    sparkOwed_ += sparkRate * slide * dt;
    const int count = static_cast<int>(sparkOwed_);
    if (count <= 0) return;
    sparkOwed_ -= static_cast<float>(count);
    render::ParticleSystem::Burst b;
    b.position = apply(drawn, contact);
    // A near-zero velocity cannot be normalized, hence the fixed direction. Since back has length
    // 1, adding 0.8 upwards can never cancel it to zero.
    const Vec3 back = glm::length(vel) > 0.1f ? -glm::normalize(vel) : Vec3(0, 0, -1);
    b.direction = glm::normalize(back + Vec3(0, 0.8f, 0));
    b.spread = 35.f;
    b.speed = {2.f + slide * 0.1f, 4.f + slide * 0.25f};
    b.baseVelocity = vel * 0.6f;
    sparks->EmitAt(count, b);
}

void RideEffects::nitroKey() {
    // The nitro key works the on-screen nitro control, so both do the same
    // (a replayed ride takes its nitro from the replay instead).
    ui::Button* nos = NitroButton.get();
    if (!nos || replayNitro >= 0) return;
    // A control already pressed on screen is not pressed twice, but letting go of the key releases
    // it however it was pressed.
    if (engine::Input::GetKeyDown(engine::Key::Nitro) && !nos->pressed() && nos->usable()) nos->press();
    else if (engine::Input::GetKeyUp(engine::Key::Nitro) && nos->pressed()) nos->release();
}

bool RideEffects::nitroHeld() const {
    if (replayNitro >= 0) return replayNitro != 0;
    const ui::Button* nos = NitroButton.get();
    // A control that was disabled or hidden while pressed no longer counts as held.
    return nos && nos->pressed() && nos->isActiveAndEnabled();
}

void RideEffects::trail(const Vec3& pos, const Quat& rot, float speed) {
    // Stored before the Trail check, so nitroOn() stays right without a trail object.
    nitro_ = nitroHeld();
    render::ParticleSystem* t = Trail.get();
    if (!t) return;
    t->transform().setPosition(pos + rot * trailOffset);
    t->transform().setRotation(rot);
    // The speed arrives in m/s, so a bike standing still with nitro held draws no trail.
    t->emitting = nitro_ && speed > 1.f;
}
