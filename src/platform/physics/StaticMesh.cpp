/*
 * Bakes the triangles of its members into flat vertex, index and owner arrays, which Bullet reads
 * in place through pointers. join and leave change only the bookkeeping and set the dirty flag;
 * rebuild later throws away everything derived from the old members and makes it again, each piece
 * after the ones it points to. The arrays must therefore not change size while a shape still uses
 * them.
 */
#include "physics/StaticMesh.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <algorithm>
#include <chrono>
#include <spdlog/spdlog.h>

#include "physics/BulletMath.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorldDetail.h"

namespace physics {

using engine::Collider;
using engine::Vec3;

namespace {

// Contacts on the merged mesh's shared edges are turned to the face normal,
// so a body sliding or landing across two triangles of one flat road feels
// one surface (as it did when that road was a box), not an edge that kicks
// it sideways. Only objects flagged for it (the merged mesh) come here.
bool smoothInternalEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int partA, int indexA,
                         const btCollisionObjectWrapper* b, int partB, int indexB) {
    // Either side may be the mesh, so both orders are tried; Bullet's helper does nothing when its
    // first wrapper is not a triangle.
    btAdjustInternalEdgeContacts(cp, b, a, partB, indexB);
    btAdjustInternalEdgeContacts(cp, a, b, partA, indexA);
    return true;
}

}  // namespace

StaticMesh::StaticMesh() = default;
StaticMesh::~StaticMesh() = default;

size_t StaticMesh::colliders() const {
    return static_cast<size_t>(std::count_if(members_.begin(), members_.end(), [](Collider* c) { return c != nullptr; }));
}

void StaticMesh::join(Collider& c) {
    c.merged_ = true;
    members_.push_back(&c);
    dirty_ = true;
}

void StaticMesh::leave(Collider& c) {
    c.merged_ = false;
    for (size_t i = 0; i < members_.size(); ++i) {
        if (members_[i] != &c) continue;
        // Set to null, not erased, so later members keep the index that pairs them with ranges_.
        members_[i] = nullptr;
        // Members that joined since the last rebuild have no range yet: with 3 built and 2 joined
        // later, indices 3 and 4 own no triangles.
        if (i < ranges_.size())
            std::fill_n(owner_.begin() + static_cast<long>(ranges_[i].first), ranges_[i].second, nullptr);
    }
    dirty_ = true;
}

void StaticMesh::rebuild(btCollisionWorld& world) {
    const auto started = std::chrono::steady_clock::now();
    dirty_ = false;
    // Torn down from user to used: the world lets go of the object first, and the arrays go last
    // because the shape points into them.
    if (object_) {
        world.removeCollisionObject(object_.get());
        object_.reset();
    }
    grid_.clear();
    shape_.reset();
    edges_.reset();
    arrays_.reset();
    std::erase(members_, nullptr);
    verts_.clear();
    tris_.clear();
    owner_.clear();
    ranges_.clear();
    std::vector<Vec3> verts;
    std::vector<uint32_t> tris;
    for (Collider* c : members_) {
        verts.clear();
        tris.clear();
        c->staticTriangles(c->transform().lossyScale(), verts, tris);
        const btTransform pose = colliderPose(*c);
        // Each collider numbers its vertices from zero. With 24 floats stored, base is 8, and its
        // index 2 becomes 10.
        const int base = static_cast<int>(verts_.size() / 3);
        for (const Vec3& v : verts) {
            const btVector3 w = pose(toBt(v));
            verts_.insert(verts_.end(), {float(w.x()), float(w.y()), float(w.z())});
        }
        for (uint32_t i : tris) tris_.push_back(base + static_cast<int>(i));
        // Must come before the insert, while owner_.size() is still this collider's first
        // triangle.
        ranges_.emplace_back(owner_.size(), tris.size() / 3);
        owner_.insert(owner_.end(), tris.size() / 3, c);
    }
    if (owner_.empty()) return;
    arrays_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(owner_.size()), tris_.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(verts_.size() / 3), verts_.data(), 3 * static_cast<int>(sizeof(float)));
    shape_ = std::make_unique<btBvhTriangleMeshShape>(arrays_.get(), true);
    grid_.build(verts_, tris_, *shape_);
    edges_ = std::make_unique<btTriangleInfoMap>();
    // This also attaches the map to the shape, where the contact callback looks it up.
    btGenerateInternalEdgeInfo(shape_.get(), edges_.get());
    gContactAddedCallback = smoothInternalEdges;
    object_ = std::make_unique<btCollisionObject>();
    object_->setCollisionShape(shape_.get());
    object_->setUserPointer(this);
    object_->setUserIndex(kUserStaticMesh);
    object_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    // Bullet skips a pair when neither object is active, so sleeping bodies resting on the mesh
    // cost no contact tests.
    object_->setActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(object_.get(), kStatic, kStaticMask);
    spdlog::info("physics: {} static colliders merged into one mesh of {} triangles in {:.2f} ms", members_.size(),
                 owner_.size(),
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
}

}  // namespace physics
