// PhysicsWorld: the contacts of a step, and their events to the components.
#include "physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "physics/BulletMath.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorldDetail.h"
#include "physics/Rigidbody.h"
#include "physics/StaticMesh.h"
#include "physics/TriggerSets.h"

namespace physics {

using engine::Collider;
using engine::Vec3;

// Turns what Bullet reports, an object and a child index, back into a collider, using the kind tag
// in the user index. The index is a triangle for the merged mesh and a position in the set for a
// trigger set; a lone collider ignores it. For a body, an index outside its list, such as -1,
// falls back to the first collider. An object with no known tag, or a body with no colliders,
// gives null.
Collider* PhysicsWorld::colliderOf(const btCollisionObject* o, int childIndex) const {
    if (!o) return nullptr;
    if (o->getUserIndex() == kUserCollider) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() == kUserStaticMesh) return static_cast<const StaticMesh*>(o->getUserPointer())->at(childIndex);
    if (o->getUserIndex() == kUserTriggerSet) return TriggerSets::at(*o, childIndex);
    if (o->getUserIndex() == kUserBody) {
        auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
        if (rb->colliders_.empty()) return nullptr;
        if (childIndex < 0 || childIndex >= static_cast<int>(rb->colliders_.size())) childIndex = 0;
        return rb->colliders_[static_cast<size_t>(childIndex)];
    }
    return nullptr;
}

// Fills the list with one touch per pair of colliders, ordered by a and then b. Whatever the list
// held before is dropped.
void PhysicsWorld::collectContacts(std::vector<Touch>& out) {
    out.clear();
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int k = m->getNumContacts();
        if (k == 0) continue;
        const Collider* lastA = nullptr;
        const Collider* lastB = nullptr;
        for (int j = 0; j < k; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // Bullet keeps points that are near but not yet touching, with a positive distance. A
            // gap of 0.01 is skipped here, while 0 or a penetration of -0.002 counts.
            if (pt.getDistance() > 0.f) continue;
            Collider* c0 = colliderOf(m->getBody0(), pt.m_index0);
            Collider* c1 = colliderOf(m->getBody1(), pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || !c0->inWorld_ || !c1->inWorld_) continue;
            Touch p;
            // The lower id becomes a, so a pair has one key whichever body Bullet puts first: ids
            // 9 and 4 give a = 4 and b = 9, with swap true.
            const bool swap = c1->id_ < c0->id_;
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            // A pair stands for its first point in Bullet's order: the rest of
            // a manifold's points between the same two colliders add nothing.
            if (a == lastA && b == lastB) continue;
            lastA = a;
            lastB = b;
            p.a = a->id_;
            p.b = b->id_;
            p.ca = a;
            p.cb = b;
            p.trigger = a->isTrigger || b->isTrigger;
            p.point = toGlm(pt.getPositionWorldOnB());
            // Bullet's normal is on body1 pointing towards body0.
            const Vec3 nrm = toGlm(pt.m_normalWorldOnB);
            // After the possible flip the normal points from b towards a, which deliver relies on.
            p.normal = swap ? -nrm : nrm;
            out.push_back(p);
        }
    }
    // The sort puts equal pairs next to each other, which unique needs to find them. Being stable,
    // it keeps the first point found when two manifolds hold the same pair.
    std::stable_sort(out.begin(), out.end(),
                     [](const Touch& x, const Touch& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Touch& x, const Touch& y) { return x.a == y.a && x.b == y.b; }),
              out.end());
}

// Forgets the pairs that have this id on either side. No event is sent from here.
void PhysicsWorld::dropPairsOf(uint64_t id) {
    std::erase_if(pairs_, [id](const Pair& p) { return p.a == id || p.b == id; });
}

namespace {

// Components that hear about a collider's contacts: those of its object and,
// when the body sits on another object, those of the body's object.
std::vector<engine::Ref<engine::Component>> listeners(Collider& c) {
    // The list is a copy, made before any handler runs, so a handler that adds or removes
    // components cannot upset the walk in deliver.
    std::vector<engine::Ref<engine::Component>> out;
    auto addAll = [&](engine::GameObject& go) {
        for (auto& comp : go.components()) out.emplace_back(comp.get());
    };
    addAll(c.gameObject());
    if (Rigidbody* rb = c.attachedRigidbody(); rb && &rb->gameObject() != &c.gameObject())
        addAll(rb->gameObject());
    return out;
}

bool present(const engine::Ref<Collider>& c) {
    Collider* p = c.get();
    return p && p->isActiveAndEnabled();
}

// A collider without a body counts as standing still.
Vec3 velocityAt(Collider& c, const Vec3& point) {
    Rigidbody* rb = c.attachedRigidbody();
    return rb ? rb->GetPointVelocity(point) : Vec3(0);
}

}  // namespace

// Sends exits before enters. A pair that ended is reported only if it was a trigger pair, so solid
// contacts have an enter event and no exit.
void PhysicsWorld::deliver(const std::vector<Pair>& entered, const std::vector<Pair>& left) {
    enum class Kind { Enter, Exit, Collide };
    auto send = [&](const Pair& p, Kind kind) {
        for (int side = 0; side < 2; ++side) {
            const engine::Ref<Collider>& self = side == 0 ? p.ca : p.cb;
            const engine::Ref<Collider>& other = side == 0 ? p.cb : p.ca;
            // Leaves the whole pair, so if the first side's handlers removed or disabled a
            // collider, the second side hears nothing.
            if (!present(self) || !present(other)) return;
            for (auto& r : listeners(*self.get())) {
                // Tested again before each listener, because the one before may have destroyed or
                // disabled either collider.
                if (!present(self) || !present(other)) return;
                engine::Component* comp = r.get();
                if (!comp || !comp->isActiveAndEnabled()) continue;
                switch (kind) {
                    case Kind::Enter: comp->OnTriggerEnter(*other.get()); break;
                    case Kind::Exit: comp->OnTriggerExit(*other.get()); break;
                    case Kind::Collide: {
                        engine::Collision col;
                        col.collider = other.get();
                        col.rigidbody = other->attachedRigidbody();
                        col.point = p.point;
                        // The stored normal points towards a, so the second side gets it negated
                        // and each listener sees a normal pointing towards its own collider.
                        col.normal = side == 0 ? p.normal : -p.normal;
                        // The other's velocity minus one's own, both read at delivery: moving at
                        // 10 along x into a wall gives -10 along x.
                        col.relativeVelocity =
                            velocityAt(*other.get(), p.point) - velocityAt(*self.get(), p.point);
                        comp->OnCollisionEnter(col);
                        break;
                    }
                }
            }
        }
    };
    for (const Pair& p : left)
        if (p.trigger) send(p, Kind::Exit);
    for (const Pair& p : entered) send(p, p.trigger ? Kind::Enter : Kind::Collide);
}

}  // namespace physics
