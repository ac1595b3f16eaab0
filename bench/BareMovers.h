#pragma once
// A bench fixture: a course's moving pieces as plain Bullet bodies, made from
// the course file's data (not from the game's objects), for a bare Bullet
// world to hold the same moving things as the ride.
//
// What moves, read from the pieces:
//  - an anchor with a solid box and a kinematic body (the default) is a
//    kinematic body with that box, driven along the path its components give
//    it: a `CarLifter` moves its local height between `Min` and `Max` at
//    `Speed`, turning back half a metre short of the end; a
//    `Limit_rotation` eases its angle about the chosen axis a share
//    dt * `SpeedValue` of the way to `MaxRotationValue`, turning back `wait`
//    degrees short, then the same way to `MinRotationValue`. One with
//    neither stays where it is. The game moves them once a frame, this once
//    a fixed step: the same paths at the same speeds;
//  - an anchor with a solid box, `"kinematic": false` and a `Rigidbody`
//    component is a dynamic body of that mass (a barrel), simulated. One
//    with a `BarrelsExplosion` leaves the world half a second after the
//    vehicle first touches it, as the game's barrels do (the blast that
//    throws the bike is left out);
//  - a piece hanging from another (`parent`) keeps its place relative to it
//    and moves with it (a lifter on its base).
// Triggers (non-solid anchors, zones) are left out, as they are from the
// bare world's ground. Each step only Bullet's own types are used: the
// bodies' motion states are set and Bullet integrates and collides them.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "course/CourseData.h"

namespace bench {

class BareMovers {
public:
    BareMovers(btDiscreteDynamicsWorld& world, const course::CourseData& data) : world_(world) {
        std::unordered_map<std::string, int> byName;
        for (const course::Piece& p : data.pieces) {
            Node n;
            n.base = btTransform(euler(p.rotation), btVector3(p.position.x, p.position.y, p.position.z));
            n.euler = p.rotation;
            if (auto it = byName.find(p.parent); !p.parent.empty() && it != byName.end()) {
                n.parent = it->second;
                // Pieces are placed in the course's space; one that hangs
                // from another keeps its place relative to it.
                n.base = nodes_[size_t(n.parent)].base.inverse() * n.base;
            }
            n.local = n.base.getOrigin();
            for (const auto& c : p.components) {
                const std::string type = c.value("type", "");
                const auto f = c.value("fields", nlohmann::json::object());
                if (type == "CarLifter") {
                    n.lift = true;
                    n.speed = f.value("Speed", 1.f);
                    n.min = f.value("Min", 0.f);
                    n.max = f.value("Max", 1.f);
                    n.up = f.value("IsUp", true);
                } else if (type == "Limit_rotation") {
                    n.swing = true;
                    n.axis = f.value("X", false) ? 0 : f.value("Y", false) ? 1 : 2;
                    n.min = f.value("MinRotationValue", -45.f);
                    n.max = f.value("MaxRotationValue", 45.f);
                    n.speed = f.value("SpeedValue", 1.f);
                    n.wait = f.value("wait", 1.f);
                    n.angle = p.rotation[n.axis];
                } else if (type == "Rigidbody") {
                    n.dynamic = !p.kinematic && !f.value("isKinematic", false);
                    n.mass = f.value("mass", 1.f);
                    n.useGravity = f.value("useGravity", true);
                } else if (type == "BarrelsExplosion") {
                    n.bursts = true;
                }
            }
            n.hasBody = p.kind == course::PieceKind::Anchor && p.size.x > 0.f && p.solid &&
                        (p.kinematic || n.dynamic);
            if (n.hasBody) {
                const engine::Vec3 c = p.offset.value_or(engine::Vec3(0, p.size.y * 0.5f, 0));
                n.box = std::make_unique<btBoxShape>(btVector3(p.size.x, p.size.y, p.size.z) * 0.5f);
                n.shape = std::make_unique<btCompoundShape>(true, 1);
                n.shape->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)),
                                       n.box.get());
            }
            byName[p.name] = static_cast<int>(nodes_.size());
            nodes_.push_back(std::move(n));
        }
        for (size_t i = 0; i < nodes_.size(); ++i) {
            Node& n = nodes_[i];
            if (!n.hasBody) continue;
            const btTransform pose = worldOf(int(i));
            const float mass = n.dynamic ? std::max(n.mass, 1e-4f) : 0.f;
            btVector3 inertia(0, 0, 0);
            if (mass > 0.f) n.shape->calculateLocalInertia(mass, inertia);
            n.motion = std::make_unique<btDefaultMotionState>(pose);
            btRigidBody::btRigidBodyConstructionInfo ci(mass, n.motion.get(), n.shape.get(), inertia);
            ci.m_friction = 0.6f;
            ci.m_restitution = 0.f;
            ci.m_angularDamping = 0.0488f;  // about 5 % a second
            n.body = std::make_unique<btRigidBody>(ci);
            if (!n.dynamic) {
                // Bullet marks a massless body static; a kinematic one is
                // not, or the world would never read its motion state.
                n.body->setCollisionFlags((n.body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                          btCollisionObject::CF_KINEMATIC_OBJECT);
                if (movesItself(int(i))) {
                    n.body->setActivationState(DISABLE_DEACTIVATION);
                    moving_.push_back(int(i));
                }
            }
            world_.addRigidBody(n.body.get());
            if (!n.useGravity) n.body->setGravity(btVector3(0, 0, 0));
            if (n.bursts) bursting_.push_back(int(i));
            ++bodies;
        }
    }
    ~BareMovers() {
        for (Node& n : nodes_)
            if (n.body && n.inWorld) world_.removeRigidBody(n.body.get());
    }
    BareMovers(const BareMovers&) = delete;
    BareMovers& operator=(const BareMovers&) = delete;

    // Before Bullet's step: the kinematic pieces move along their paths.
    void move(float dt) {
        for (Node& n : nodes_) {
            if (n.lift) {
                const float step = n.speed * dt;
                float y = n.local.y();
                if (n.up) {
                    y = towards(y, n.max, step);
                    if (y >= n.max - 0.5f * sign(n.max)) n.up = false;
                } else {
                    y = towards(y, n.min, step);
                    if (y <= n.min - 0.5f * sign(n.min)) n.up = true;
                }
                n.local.setY(y);
            }
            if (n.swing) {
                const float t = std::clamp(dt * n.speed, 0.f, 1.f);
                const float to = n.rotatingBack ? n.min : n.max;
                n.angle += (to - n.angle) * t;
                if (n.rotatingBack ? n.angle < n.min + n.wait : n.angle > n.max - n.wait)
                    n.rotatingBack = !n.rotatingBack;
                if (n.angle > n.min && n.angle < n.max) n.euler[n.axis] = n.angle;
            }
        }
        for (int i : moving_) {
            Node& n = nodes_[size_t(i)];
            if (n.inWorld) n.motion->setWorldTransform(worldOf(i));
        }
    }

    // After Bullet's step: barrels the chassis touched go half a second later.
    void afterStep(const btCollisionObject* chassis, int steps) {
        btDispatcher& d = *world_.getDispatcher();
        for (int m = 0; m < d.getNumManifolds(); ++m) {
            const btPersistentManifold* pm = d.getManifoldByIndexInternal(m);
            if (pm->getNumContacts() == 0) continue;
            const btCollisionObject* other =
                pm->getBody0() == chassis ? pm->getBody1() : pm->getBody1() == chassis ? pm->getBody0() : nullptr;
            if (!other) continue;
            for (int i : bursting_) {
                Node& n = nodes_[size_t(i)];
                if (n.body.get() == other && n.goneAt < 0) n.goneAt = steps + 25;
            }
        }
        for (int i : bursting_) {
            Node& n = nodes_[size_t(i)];
            if (n.inWorld && n.goneAt >= 0 && steps >= n.goneAt) {
                world_.removeRigidBody(n.body.get());
                n.inWorld = false;
            }
        }
    }

    int bodies = 0;

private:
    struct Node {
        int parent = -1;
        btTransform base;   // relative to the parent (the course's space without one)
        btVector3 local;    // position relative to the parent, as the lifter moves it
        engine::Vec3 euler{0.f};  // degrees, as the swing turns it
        bool lift = false, swing = false, up = true, rotatingBack = false;
        float speed = 1.f, min = 0.f, max = 1.f, wait = 1.f, angle = 0.f;
        int axis = 2;
        bool hasBody = false, dynamic = false, useGravity = true, bursts = false, inWorld = true;
        float mass = 1.f;
        int goneAt = -1;
        std::unique_ptr<btBoxShape> box;
        std::unique_ptr<btCompoundShape> shape;
        std::unique_ptr<btDefaultMotionState> motion;
        std::unique_ptr<btRigidBody> body;
    };

    // Rotations in degrees, turned about Z, then X, then Y.
    static btQuaternion euler(const engine::Vec3& deg) {
        const float k = float(SIMD_PI) / 180.f;
        return btQuaternion(btVector3(0, 1, 0), deg.y * k) * btQuaternion(btVector3(1, 0, 0), deg.x * k) *
               btQuaternion(btVector3(0, 0, 1), deg.z * k);
    }
    static float towards(float v, float target, float maxStep) {
        return std::fabs(target - v) <= maxStep ? target : v + (target > v ? maxStep : -maxStep);
    }
    static float sign(float v) { return v >= 0.f ? 1.f : -1.f; }

    btTransform localOf(const Node& n) const {
        return btTransform(n.swing ? euler(n.euler) : n.base.getRotation(), n.local);
    }
    btTransform worldOf(int i) const {
        btTransform t = localOf(nodes_[size_t(i)]);
        for (int p = nodes_[size_t(i)].parent; p >= 0; p = nodes_[size_t(p)].parent) t = localOf(nodes_[size_t(p)]) * t;
        return t;
    }
    bool movesItself(int i) const {
        for (; i >= 0; i = nodes_[size_t(i)].parent)
            if (nodes_[size_t(i)].lift || nodes_[size_t(i)].swing) return true;
        return false;
    }

    btDiscreteDynamicsWorld& world_;
    std::vector<Node> nodes_;
    std::vector<int> moving_;    // kinematic bodies that move
    std::vector<int> bursting_;  // barrels
};

}  // namespace bench
