// PhysicsWorld: the merged static mesh (colliders joining and leaving it,
// and its rebuild before the next step or query).
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "physics/BulletMath.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorldDetail.h"
#include "physics/Rigidbody.h"

namespace physics {

using engine::Collider;
using engine::Quat;
using engine::Vec3;

namespace {

// Contacts on the merged mesh's shared edges are turned to the face normal,
// so a body sliding or landing across two triangles of one flat road feels
// one surface (as it did when that road was a box), not an edge that kicks
// it sideways. Only objects flagged for it (the merged mesh) come here.
bool smoothInternalEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int partA, int indexA,
                         const btCollisionObjectWrapper* b, int partB, int indexB) {
    btAdjustInternalEdgeContacts(cp, b, a, partB, indexB);
    btAdjustInternalEdgeContacts(cp, a, b, partA, indexA);
    return true;
}

}  // namespace

size_t PhysicsWorld::mergedColliders() const {
    return staticMesh_ ? static_cast<size_t>(std::count_if(staticMesh_->members.begin(), staticMesh_->members.end(),
                                                           [](Collider* c) { return c != nullptr; }))
                       : 0;
}

size_t PhysicsWorld::mergedTriangles() const { return staticMesh_ ? staticMesh_->owner.size() : 0; }

void PhysicsWorld::joinStaticMesh(Collider& c) {
    c.merged_ = true;
    staticMesh_->members.push_back(&c);
    staticMesh_->dirty = true;
}

void PhysicsWorld::leaveStaticMesh(Collider& c) {
    c.merged_ = false;
    StaticMesh& m = *staticMesh_;
    for (size_t i = 0; i < m.members.size(); ++i) {
        if (m.members[i] != &c) continue;
        m.members[i] = nullptr;
        // Its triangles stay until the rebuild (at the next sync, never
        // inside a step) but no longer name it.
        if (i < m.ranges.size())
            std::fill_n(m.owner.begin() + static_cast<long>(m.ranges[i].first), m.ranges[i].second, nullptr);
    }
    m.dirty = true;
}

void PhysicsWorld::rebuildStaticMesh() {
    const auto started = std::chrono::steady_clock::now();
    StaticMesh& m = *staticMesh_;
    m.dirty = false;
    if (m.object) {
        world_->removeCollisionObject(m.object.get());
        m.object.reset();
    }
    m.grid.clear();
    m.shape.reset();
    m.arrays.reset();
    std::erase(m.members, nullptr);
    m.verts.clear();
    m.tris.clear();
    m.owner.clear();
    m.ranges.clear();
    std::vector<Vec3> verts;
    std::vector<uint32_t> tris;
    for (Collider* c : m.members) {
        verts.clear();
        tris.clear();
        c->staticTriangles(c->transform().lossyScale(), verts, tris);
        const btTransform pose = colliderPose(*c);
        const int base = static_cast<int>(m.verts.size() / 3);
        for (const Vec3& v : verts) {
            const btVector3 w = pose(toBt(v));
            m.verts.insert(m.verts.end(), {float(w.x()), float(w.y()), float(w.z())});
        }
        for (uint32_t i : tris) m.tris.push_back(base + static_cast<int>(i));
        m.ranges.emplace_back(m.owner.size(), tris.size() / 3);
        m.owner.insert(m.owner.end(), tris.size() / 3, c);
    }
    if (m.owner.empty()) return;
    m.arrays = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(m.owner.size()), m.tris.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(m.verts.size() / 3), m.verts.data(), 3 * static_cast<int>(sizeof(float)));
    m.shape = std::make_unique<btBvhTriangleMeshShape>(m.arrays.get(), true);
    m.grid.build(m.verts, m.tris, *m.shape);
    m.edges = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(m.shape.get(), m.edges.get());
    gContactAddedCallback = smoothInternalEdges;
    m.object = std::make_unique<btCollisionObject>();
    m.object->setCollisionShape(m.shape.get());
    m.object->setUserPointer(&m);
    m.object->setUserIndex(kUserStaticMesh);
    m.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    m.object->setActivationState(ISLAND_SLEEPING);
    world_->addCollisionObject(m.object.get(), kStatic, kStaticMask);
    spdlog::info("physics: {} static colliders merged into one mesh of {} triangles in {:.2f} ms", m.members.size(),
                 m.owner.size(),
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
}

}  // namespace physics
