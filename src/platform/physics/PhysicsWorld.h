#pragma once
// The Bullet world of one engine::World, stepped once per fixed step (right
// after every component's FixedUpdate) as a single 0.02 s Bullet step, so a
// force added in FixedUpdate acts over the whole step. Then the contacts it
// found are handed out: trigger enter/leave and collision enter, before any
// game logic of the next step or frame. Inside Bullet's step only the step
// actions run (the bikes' wheels: rays and forces); they never add, remove or
// move objects, so the world does not change under Bullet's feet.
//
// Contact rules:
//  - A pair (trigger, other collider) enters once when they first overlap and
//    leaves once when they stop. A collider that leaves the world (its object
//    deactivated or destroyed, the component disabled) ends its pairs at once
//    without an exit event; nothing is reported for it afterwards. So a
//    trigger whose occupant is destroyed simply forgets it.
//  - Events go to the enabled components of both colliders' objects (and of
//    their bodies' objects when those differ): first the exits, then the
//    enters and collisions, each in the order the colliders were created.
//  - Triggers are not seen by rays (unless asked) and never touch static
//    colliders or other triggers. A trigger riding on a body never touches
//    that body (Bullet does not even test the pair).
//
// Static solid colliders marked `mergeStatic` share one triangle mesh with one
// Bullet object (see Collider.h, StaticMesh.h); rays, sweeps and contacts on it
// report the collider whose triangle they touched. Static triggers likewise
// share one compound object, the trigger set (see Collider.h, TriggerSets.h).
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "physics/StepAction.h"

class btDiscreteDynamicsWorld;
class btCollisionObject;
class btCollisionShape;
class btConvexShape;
struct btDbvtBroadphase;
class btCollisionDispatcher;
class btDefaultCollisionConfiguration;
class btSequentialImpulseConstraintSolver;
struct btCollisionAlgorithmCreateFunc;

namespace engine {
class Collider;
}

namespace physics {

class Rigidbody;
class StaticMesh;
class TriggerSets;

// Collision groups.
enum Group : int {
    kStatic = 1,
    kDynamic = 2,
    kKinematic = 4,
    kTrigger = 8,
    kCharacter = 16,
    kAllSolid = kStatic | kDynamic | kKinematic | kCharacter,
};

struct RaycastHit {
    engine::Vec3 point{0.f};
    engine::Vec3 normal{0.f, 1.f, 0.f};
    float distance = 0.f;
    engine::Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    const btCollisionObject* object = nullptr;
    const std::string& tag() const;
};

struct RayQuery {
    int mask = kAllSolid;       // groups the ray can hit
    bool hitTriggers = false;   // also stop at trigger volumes
    const btCollisionObject* ignore = nullptr;  // e.g. the caster's own body
};

class PhysicsWorld : public engine::WorldSystem {
public:
    explicit PhysicsWorld(engine::World& world);
    ~PhysicsWorld() override;

    static PhysicsWorld& of(engine::World& w) { return w.system<PhysicsWorld>(); }

    void fixedStep(engine::World&, float dt) override;
    // The new scene's colliders and bodies go into Bullet while it loads,
    // not in its first frame.
    void sceneLoaded(engine::World&) override { sync(); }

    // Makes pending Bullet objects and moves bodies whose transform was set.
    void sync();

    bool Raycast(const engine::Vec3& origin, const engine::Vec3& direction, float maxDistance,
                 RaycastHit& hit, const RayQuery& q = {});

    // Sweeps a convex shape from one point to another (rotation kept); the
    // first solid thing in the way. hit.distance is along the sweep.
    bool Sweep(const btConvexShape& shape, const engine::Vec3& from, const engine::Vec3& to,
               const engine::Quat& rotation, RaycastHit& hit, const RayQuery& q = {});

    engine::Vec3 gravity() const { return gravity_; }
    void setGravity(const engine::Vec3& g);

    btDiscreteDynamicsWorld& bullet() { return *world_; }
    // Cleans one body out of the broadphase pair cache and resets the solver,
    // so a respawned body does not inherit cached contacts or solver state.
    void forgetContacts(btCollisionObject* obj);

    // Time spent inside Bullet's own step, and in this system's whole fixed
    // step (syncing, Bullet, write-back, contact events), for benchmarks.
    std::chrono::nanoseconds bulletTime{0};
    std::chrono::nanoseconds stepActionTime{0};  // the part of bulletTime in step actions
    std::chrono::nanoseconds systemTime{0};
    uint64_t steps = 0;

    // The merged static mesh: how many colliders and triangles it holds.
    size_t mergedColliders() const;
    size_t mergedTriangles() const;
    // Static triggers in the trigger set.
    size_t setTriggers() const;
    // Bullet objects in the world (the merged mesh and the trigger set count once).
    int bulletObjects() const;

    // Actions run in the order they were added; one may be removed at any
    // time, also from inside a step.
    void addStepAction(StepAction& a);
    void removeStepAction(StepAction& a);
    // Bullet calls this at the start of its step.
    void runStepActions(float dt);

    // Called by the components.
    void addCollider(engine::Collider& c);
    void removeCollider(engine::Collider& c);
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void bodyChanged(Rigidbody& rb);

private:
    struct Pair {
        uint64_t a, b;  // collider ids, a < b
        engine::Ref<engine::Collider> ca, cb;
        engine::Vec3 point{0.f}, normal{0.f};  // normal points from b to a
        bool trigger = false;
    };
    void buildCollider(engine::Collider& c);
    void releaseCollider(engine::Collider& c);
    void rebuildBody(Rigidbody& rb);
    void releaseBody(Rigidbody& rb);
    void ignoreOwner(engine::Collider& trigger, bool ignore);
    void placeStandalone(engine::Collider& c);
    void preStep(float dt);
    void postStep(float dt);
    // A contact of this step, before it is known to be new: plain pointers
    // and values, so the touches that go on from step to step cost no
    // reference counting.
    struct Touch {
        uint64_t a, b;
        engine::Collider* ca;
        engine::Collider* cb;
        engine::Vec3 point, normal;
        bool trigger;
    };
    void collectContacts(std::vector<Touch>& out);
    void deliver(const std::vector<Pair>& entered, const std::vector<Pair>& left);
    void dropPairsOf(uint64_t colliderId);
    engine::Collider* colliderOf(const btCollisionObject* o, int childIndex) const;

    engine::World& engine_;
    engine::Vec3 gravity_{0.f, -9.81f, 0.f};
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionAlgorithmCreateFunc> boxBox_;  // outlives the dispatcher
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<engine::Ref<engine::Collider>> pendingColliders_;
    std::vector<engine::Ref<Rigidbody>> pendingBodies_;
    std::vector<Rigidbody*> bodies_;                 // in the world, creation order
    std::vector<engine::Collider*> movers_;          // colliders that follow their transform
    std::vector<engine::Collider*> bodyTriggers_;    // triggers riding on a body
    std::vector<Pair> pairs_;                        // overlapping now, sorted by (a, b)
    std::vector<Touch> touches_;                     // this step's, kept for their room
    std::vector<Pair> nextPairs_;                    // the same
    std::vector<int> rayTriangles_;                  // a ray's candidates in the merged mesh
    std::unique_ptr<StaticMesh> staticMesh_;
    std::unique_ptr<TriggerSets> triggerSets_;
    bool stepping_ = false;
    int optimizeIn_ = 0;      // steps until the broadphase trees are rebuilt (0: none due)
    size_t staticAdded_ = 0;  // static objects and triggers added since the last rebuild
    std::vector<StepAction*> stepActions_;  // null where one left during a step
    bool runningActions_ = false;
};

// Queries on the running World's physics, for game code.
struct Physics {
    static bool Raycast(const engine::Vec3& origin, const engine::Vec3& direction,
                        RaycastHit& hit, float maxDistance = 1e6f, const RayQuery& q = {});
    static engine::Vec3 gravity();
};

}  // namespace physics
