/*
 * Turns collider fields into Bullet shapes and ties each collider's time in the physics world to
 * its component's enabling and destruction. Enabling and disabling register and remove it with
 * PhysicsWorld, while the makeShape, makeStaticShape and staticTriangles overrides supply geometry
 * at a given world scale, without the centre offset. Static mesh shapes point into arrays the
 * collider owns, so the collider has to leave the world before those arrays go.
 */
#include "physics/Collider.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <algorithm>
#include <atomic>
#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "physics/BulletMath.h"
#include "physics/PhysicsWorld.h"

namespace engine {

namespace {
// Ids start at 1 and count up; the atomic counter keeps them distinct even if colliders are
// constructed on several threads.
std::atomic<uint64_t> g_nextColliderId{1};
}

Collider::Collider() : id_(g_nextColliderId++) {}

Collider::~Collider() {
    // The World tears objects down without OnDisable; leave Bullet cleanly.
    leaveWorld();
}

void Collider::leaveWorld() {
    if (inWorld_) physics::PhysicsWorld::of(world()).removeCollider(*this);
}

std::unique_ptr<btCollisionShape> Collider::makeStaticShape(const Vec3& scale) {
    return makeShape(scale);
}

bool Collider::staticTriangles(const Vec3&, std::vector<Vec3>&, std::vector<uint32_t>&) const {
    return false;
}

const std::string& Collider::tag() const { return gameObject().tag; }

void Collider::OnEnable() { physics::PhysicsWorld::of(world()).addCollider(*this); }

void Collider::OnDisable() { physics::PhysicsWorld::of(world()).removeCollider(*this); }

// Removing and adding again makes the world take the current fields; a collider outside the world
// needs nothing, since its shape is made after it enters.
void Collider::Refresh() {
    if (!inWorld_) return;
    auto& pw = physics::PhysicsWorld::of(world());
    pw.removeCollider(*this);
    pw.addCollider(*this);
}

}  // namespace engine

namespace physics {

using engine::Vec3;

namespace {
// Drops the sign and keeps a minimum, so a zero or mirrored scale still gives a shape with some
// thickness.
float positive(float v, float floor = 1e-3f) { return std::max(std::fabs(v), floor); }
}  // namespace

std::unique_ptr<btCollisionShape> BoxCollider::makeShape(const Vec3& scale) {
    const Vec3 h = glm::abs(size * scale) * 0.5f;
    auto s = std::make_unique<btBoxShape>(
        btVector3(positive(h.x), positive(h.y), positive(h.z)));
    return s;
}

// Leaves while the object is still a BoxCollider; once ~Collider runs, virtual calls no longer
// reach this class's overrides.
BoxCollider::~BoxCollider() { leaveWorld(); }

bool BoxCollider::staticTriangles(const Vec3& scale, std::vector<Vec3>& verts,
                                  std::vector<uint32_t>& tris) const {
    const Vec3 h = glm::max(glm::abs(size * scale) * 0.5f, Vec3(1e-3f));
    // Indices are offset by the vertices already in the list, so many colliders can append to the
    // same arrays.
    const uint32_t base = static_cast<uint32_t>(verts.size());
    verts.insert(verts.end(), {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z},
                               {-h.x, -h.y, h.z},  {h.x, -h.y, h.z},  {h.x, h.y, h.z},  {-h.x, h.y, h.z}});
    // Corners 0 to 3 lie on the -z side and 4 to 7 on the +z side. Each face lists its corners
    // counter-clockwise seen from outside, so the triangle normals point outwards.
    static constexpr uint32_t faces[6][4] = {{4, 5, 6, 7}, {1, 0, 3, 2}, {5, 1, 2, 6},
                                             {0, 4, 7, 3}, {7, 6, 2, 3}, {0, 1, 5, 4}};
    // Splits a quad a, b, c, d into a, b, c and a, c, d; with base 8 the first face gives 12, 13,
    // 14 and 12, 14, 15.
    for (auto& f : faces)
        tris.insert(tris.end(), {base + f[0], base + f[1], base + f[2], base + f[0], base + f[2], base + f[3]});
    return true;
}

std::unique_ptr<btCollisionShape> BoxCollider::makeStaticShape(const Vec3& scale) {
    std::vector<Vec3> verts;
    std::vector<uint32_t> idx;
    staticTriangles(scale, verts, idx);
    auto tris = std::make_unique<btTriangleMesh>(true, false);
    for (size_t i = 0; i + 2 < idx.size(); i += 3)
        tris->addTriangle(toBt(verts[idx[i]]), toBt(verts[idx[i + 1]]), toBt(verts[idx[i + 2]]));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true);
    // The shape keeps only a raw pointer to the triangles, so the collider holds them for as long
    // as the shape is used.
    meshData_ = std::move(tris);
    return shape;
}

std::unique_ptr<btCollisionShape> SphereCollider::makeShape(const Vec3& scale) {
    const Vec3 a = glm::abs(scale);
    // A Bullet sphere cannot be stretched, so the largest scale counts: radius 0.5 at scale (1, 3,
    // 2) becomes 1.5.
    return std::make_unique<btSphereShape>(positive(radius * std::max({a.x, a.y, a.z})));
}

std::unique_ptr<btCollisionShape> CapsuleCollider::makeShape(const Vec3& scale) {
    const Vec3 a = glm::abs(scale);
    const int axis = std::clamp(direction, 0, 2);
    const float along = a[axis];
    // The two axes across the capsule, wrapping round: for axis 1 they are 2 and 0. The larger one
    // scales the radius.
    const float across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
    const float r = positive(radius * across);
    const float cyl = std::max(0.f, height * along - 2.f * r);
    switch (axis) {
        case 0: return std::make_unique<btCapsuleShapeX>(r, cyl);
        case 2: return std::make_unique<btCapsuleShapeZ>(r, cyl);
        default: return std::make_unique<btCapsuleShape>(r, cyl);
    }
}

MeshCollider::MeshCollider() = default;

bool MeshCollider::staticTriangles(const Vec3& scale, std::vector<Vec3>& verts,
                                   std::vector<uint32_t>& tris) const {
    if (!mesh || convex || mesh->indices.size() < 3) return false;
    const size_t n = mesh->positions.size();
    // All indices are checked before anything is appended, so a false return leaves the caller's
    // arrays as they were.
    for (uint32_t idx : mesh->indices)
        if (idx >= n) return false;  // makeShape names the fault
    const uint32_t base = static_cast<uint32_t>(verts.size());
    for (const Vec3& p : mesh->positions) verts.push_back(p * scale);
    // Rounds down to whole triangles: 8 indices use the first 6.
    const size_t count = mesh->indices.size() / 3 * 3;
    for (size_t i = 0; i < count; ++i) tris.push_back(base + mesh->indices[i]);
    return true;
}
// verts_, tris_ and arrays_ are destroyed before ~Collider runs, so the shape that reads them has
// to be out of the world by now.
MeshCollider::~MeshCollider() { leaveWorld(); }

std::unique_ptr<btCollisionShape> MeshCollider::makeShape(const Vec3& scale) {
    if (!mesh || mesh->indices.size() < 3) return nullptr;
    if (convex) {
        auto hull = std::make_unique<btConvexHullShape>();
        // false puts off the bounding box update, which is done once after the last point.
        for (const Vec3& p : mesh->positions) hull->addPoint(toBt(p * scale), false);
        hull->recalcLocalAabb();
        return hull;
    }
    // Bullet reads these two arrays in place through arrays_, so they are filled completely before
    // it is made and must not change or grow while the shape lives.
    verts_.clear();
    tris_.clear();
    verts_.reserve(mesh->positions.size() * 3);
    for (const Vec3& p : mesh->positions) {
        const Vec3 q = p * scale;
        verts_.insert(verts_.end(), {q.x, q.y, q.z});
    }
    const size_t triCount = mesh->indices.size() / 3;
    tris_.reserve(triCount * 3);
    for (size_t i = 0; i < triCount * 3; ++i) {
        const uint32_t idx = mesh->indices[i];
        if (idx >= mesh->positions.size()) {
            spdlog::error("mesh collider on '{}': index {} outside the mesh", gameObject().path(), idx);
            return nullptr;
        }
        tris_.push_back(static_cast<int>(idx));
    }
    arrays_ = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(triCount), tris_.data(), 3 * static_cast<int>(sizeof(int)),
        static_cast<int>(mesh->positions.size()), verts_.data(), 3 * static_cast<int>(sizeof(float)));
    // true asks for a quantized tree, the only kind MeshRayGrid::build accepts.
    return std::make_unique<btBvhTriangleMeshShape>(arrays_.get(), true);
}

}  // namespace physics
