#include "vehicle_kit/RiderCrash.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <btBulletDynamicsCommon.h>
#include <spdlog/spdlog.h>

#include "engine/Time.h"
#include "engine/World.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "render/MeshRenderer.h"
#include "vehicle_kit/RiderPose.h"
#include "vehicle_kit/VehicleController.h"

using engine::GameObject;
using engine::Quat;
using engine::Vec3;

namespace vehicle_kit {

namespace {

// A capsule round a part's own picture, in the part's space: the axis from
// the centre to the farthest point, as long as the shape along it and as
// thick as most of it.
struct Fit {
    Vec3 centre{0.f};
    Quat turn{1, 0, 0, 0};  // +Y onto the axis
    float radius = 0.08f, height = 0.16f;
};

Quat fromY(const Vec3& d) {
    const Vec3 y(0, 1, 0);
    const float c = glm::dot(y, d);
    if (c > 0.9999f) return Quat(1, 0, 0, 0);
    if (c < -0.9999f) return glm::angleAxis(glm::pi<float>(), Vec3(1, 0, 0));
    return glm::angleAxis(std::acos(std::clamp(c, -1.f, 1.f)), glm::normalize(glm::cross(y, d)));
}

Fit fitCapsule(const GameObject& part) {
    Fit f;
    const render::MeshRenderer* r = part.GetComponent<render::MeshRenderer>();
    if (!r || !r->mesh.mesh || r->mesh.mesh->positions.empty()) return f;
    const auto& pts = r->mesh.mesh->positions;
    Vec3 c(0.f);
    for (const Vec3& p : pts) c += p;
    c /= static_cast<float>(pts.size());
    Vec3 far = c;
    for (const Vec3& p : pts)
        if (glm::length(p - c) > glm::length(far - c)) far = p;
    const Vec3 axis = glm::length(far - c) > 1e-5f ? glm::normalize(far - c) : Vec3(0, 1, 0);
    float lo = 1e9f, hi = -1e9f, rad = 0.f;
    for (const Vec3& p : pts) {
        const float t = glm::dot(p - c, axis);
        lo = std::min(lo, t);
        hi = std::max(hi, t);
        rad = std::max(rad, glm::length((p - c) - axis * t));
    }
    f.radius = std::max(0.03f, rad * 0.85f);
    f.height = std::max(hi - lo, 2.f * f.radius);
    f.centre = c + axis * ((lo + hi) * 0.5f);
    f.turn = fromY(axis);
    return f;
}

// Copies the pictures of `from` and of its children that are not parts of
// their own onto `to`, placed as they were relative to `part`.
void copyPictures(const GameObject& from, const GameObject& part, GameObject& to,
                  const std::unordered_set<const GameObject*>& others, engine::World& w) {
    if (&from != &part && others.count(&from)) return;
    if (!from.activeSelf()) return;
    for (const render::MeshRenderer* r : from.GetComponents<render::MeshRenderer>()) {
        GameObject* pic = w.CreateGameObject(from.name, &to.transform());
        const Quat inv = glm::inverse(part.transform().rotation());
        pic->transform().setLocalPosition(inv * (from.transform().position() - part.transform().position()));
        pic->transform().setLocalRotation(inv * from.transform().rotation());
        auto* copy = pic->AddComponent<render::MeshRenderer>();
        copy->mesh = r->mesh;
        copy->material = r->material;
        copy->castShadows = r->castShadows;
    }
    for (engine::Transform* ch : from.transform().children()) copyPictures(ch->gameObject(), part, to, others, w);
}

}  // namespace

void RiderCrash::Start() {
    vehicle_ = gameObject().GetComponent<VehicleController>();
    bike_ = gameObject().GetComponent<physics::Rigidbody>();
}

std::vector<GameObject*> RiderCrash::ragdoll() const {
    std::vector<GameObject*> out;
    for (const Part& p : doll_) out.push_back(p.object.get());
    return out;
}

void RiderCrash::Crash() {
    if (crashed_ || pending_) return;
    // Built in the next frame update, outside any physics step or contact
    // delivery (the catch volume calls from there).
    pending_ = true;
    spdlog::info("rider off the bike");
}

void RiderCrash::Update() {
    if (pending_) build();
    // Lying upside down off its wheels, slow: the rider comes off.
    VehicleController* v = vehicle_.get();
    if (crashed() || !v || !v->isActiveAndEnabled()) {
        upsideDown_ = 0.f;
        return;
    }
    const bool lying = transform().up().y < -0.25f && !v->grounded() && v->speed() < upsideDownSpeed;
    upsideDown_ = lying ? upsideDown_ + engine::GameTime::deltaTime() : 0.f;
    if (upsideDown_ >= upsideDownTime) crashBySelf("lying upside down");
}

void RiderCrash::OnCollisionEnter(const engine::Collision&) {
    VehicleController* v = vehicle_.get();
    if (crashed() || !v || !v->isActiveAndEnabled()) return;
    // Upside down (more than about 100 degrees over) and touching something:
    // the rider's head and back hit first.
    if (transform().up().y < -0.17f) crashBySelf("landed upside down");
}

void RiderCrash::crashBySelf(const char* why) {
    spdlog::info("crash: the bike {}", why);
    upsideDown_ = 0.f;
    Crash();
    if (crashedBySelf) crashedBySelf();
}

// Where a part can be: the rider is only a picture, so on its back the bike
// holds it inside the ground. A part that something solid separates from the
// bike's centre comes out on the bike's side of it.
Vec3 RiderCrash::clear(const Vec3& at, float radius) const {
    physics::Rigidbody* bike = bike_.get();
    const Vec3 from = bike ? bike->worldCenterOfMass() : transform().position();
    const Vec3 d = at - from;
    const float len = glm::length(d);
    if (len < 1e-4f) return at;
    physics::RaycastHit hit;
    physics::RayQuery q;
    q.mask = physics::kStatic | physics::kKinematic;
    if (bike) q.ignore = bike->bulletBody();
    if (!physics::PhysicsWorld::of(world()).Raycast(from, d / len, len + radius, hit, q)) return at;
    return from + d / len * std::max(0.f, hit.distance - radius);
}

void RiderCrash::build() {
    pending_ = false;
    crashed_ = true;
    // The parts fly off from where the rider is posed, seen or not.
    if (VehicleController* v = vehicle_.get()) v->CatchUpPictures();
    if (RiderPose* pose = gameObject().GetComponent<RiderPose>()) pose->CatchUp();
    engine::World& w = world();
    std::unordered_set<const GameObject*> partSet;
    for (auto& p : parts)
        if (p) partSet.insert(p.get());
    physics::Rigidbody* bike = bike_.get();
    const Vec3 v0 = bike ? bike->velocity() : Vec3(0.f);
    const Vec3 w0 = bike ? bike->angularVelocity() : Vec3(0.f);
    const Vec3 com = bike ? bike->worldCenterOfMass() : transform().position();

    std::vector<Fit> fits;
    float volume = 0.f;
    for (auto& p : parts) {
        fits.push_back(p ? fitCapsule(*p) : Fit{});
        const Fit& f = fits.back();
        volume += glm::pi<float>() * f.radius * f.radius * f.height;
    }
    doll_.clear();
    links_.clear();
    for (size_t i = 0; i < parts.size(); ++i) {
        GameObject* src = parts[i].get();
        if (!src) {
            doll_.push_back({});
            continue;
        }
        const Fit& f = fits[i];
        GameObject* go = w.CreateGameObject("Ragdoll" + src->name);
        go->transform().setPosition(clear(src->transform().position(), f.radius));
        go->transform().setRotation(src->transform().rotation());
        copyPictures(*src, *src, *go, partSet, w);
        GameObject* shape = w.CreateGameObject("Shape", &go->transform());
        shape->transform().setLocalPosition(f.centre);
        shape->transform().setLocalRotation(f.turn);
        auto* cap = shape->AddComponent<physics::CapsuleCollider>();
        cap->radius = f.radius;
        cap->height = f.height;
        auto* rb = go->AddComponent<physics::Rigidbody>();
        Part part;
        part.object = go;
        part.body = rb;
        part.mass = std::max(1.f, riderMass * glm::pi<float>() * f.radius * f.radius * f.height / std::max(volume, 1e-4f));
        part.inertia = part.mass * (f.height * f.height / 12.f + f.radius * f.radius / 4.f);
        rb->setMass(part.mass);
        rb->setDrag(0.05f);
        rb->setAngularDrag(1.5f);
        doll_.push_back(part);
    }
    // Bodies now (the engine builds them on first use), so they skip each
    // other and the bike from their very first step.
    std::vector<btRigidBody*> bodies;
    for (Part& p : doll_)
        if (p.body) bodies.push_back(p.body->bulletBody());
    btRigidBody* bikeBody = bike ? bike->bulletBody() : nullptr;
    for (btRigidBody* a : bodies) {
        if (!a) continue;
        if (bikeBody) a->setIgnoreCollisionCheck(bikeBody, true);
        for (btRigidBody* b : bodies)
            if (b && b != a) a->setIgnoreCollisionCheck(b, true);
    }
    Vec3 ahead = transform().forward();
    ahead.y = 0.f;
    ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : Vec3(0.f);
    for (Part& p : doll_) {
        if (!p.body) continue;
        const Vec3 at = p.object->transform().position();
        p.body->setVelocity(v0 + glm::cross(w0, at - com) + Vec3(0, toss, 0) + ahead * throwForward);
        p.body->setAngularVelocity(w0);
    }
    for (size_t i = 0; i < parts.size() && i < joinedTo.size(); ++i) {
        const int j = joinedTo[i];
        if (j < 0 || static_cast<size_t>(j) >= doll_.size() || static_cast<size_t>(j) == i) continue;
        if (!doll_[i].object || !doll_[static_cast<size_t>(j)].object) continue;
        const engine::Transform& a = doll_[static_cast<size_t>(j)].object->transform();
        const engine::Transform& b = doll_[i].object->transform();
        Link l;
        l.a = j;
        l.b = static_cast<int>(i);
        l.atA = glm::inverse(a.rotation()) * (b.position() - a.position());
        l.atB = Vec3(0.f);
        links_.push_back(l);
    }
    if (rider) rider->SetActive(false);
}

void RiderCrash::FixedUpdate() {
    if (crashed_) solveLinks(engine::GameTime::deltaTime());
}

// Sequential impulses on the joints: along each world axis, the impulse that
// stops the parts drifting apart at the joint and closes a share of the gap.
void RiderCrash::solveLinks(float dt) {
    if (dt <= 0.f) return;
    for (int it = 0; it < jointIterations; ++it)
        for (const Link& l : links_) {
            Part& pa = doll_[static_cast<size_t>(l.a)];
            Part& pb = doll_[static_cast<size_t>(l.b)];
            physics::Rigidbody* a = pa.body.get();
            physics::Rigidbody* b = pb.body.get();
            if (!a || !b) continue;
            const Vec3 wa = a->position() + a->rotation() * l.atA;
            const Vec3 wb = b->position() + b->rotation() * l.atB;
            const Vec3 ra = wa - a->worldCenterOfMass(), rb = wb - b->worldCenterOfMass();
            const Vec3 gap = wb - wa;
            const Vec3 rel = b->GetPointVelocity(wb) - a->GetPointVelocity(wa);
            for (int k = 0; k < 3; ++k) {
                Vec3 n(0.f);
                n[k] = 1.f;
                const float den = 1.f / pa.mass + 1.f / pb.mass + glm::dot(glm::cross(ra, n), glm::cross(ra, n)) / pa.inertia +
                                  glm::dot(glm::cross(rb, n), glm::cross(rb, n)) / pb.inertia;
                // Relaxed: the inertia here is one number per part, which overstates
                // how hard a limb is to turn about its own length.
                const float lambda = -0.7f * (rel[k] + jointStiffness * gap[k] / dt) / den;
                b->AddForceAtPosition(n * lambda, wb, physics::ForceMode::Impulse);
                a->AddForceAtPosition(-n * lambda, wa, physics::ForceMode::Impulse);
            }
        }
}

void RiderCrash::Restore() {
    for (Part& p : doll_)
        if (GameObject* go = p.object.get(); go && !go->pendingDestroy()) world().Destroy(go);
    doll_.clear();
    links_.clear();
    pending_ = crashed_ = false;
    upsideDown_ = 0.f;
    if (rider) rider->SetActive(true);
    if (RiderPose* pose = gameObject().GetComponent<RiderPose>()) pose->Settle();
    spdlog::info("rider back on the bike");
}

}  // namespace vehicle_kit
