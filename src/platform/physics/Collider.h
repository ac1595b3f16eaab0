#pragma once
// Colliders: the shapes the physics world knows. A collider on an object with
// a Rigidbody (or below one) is part of that body; a collider without one is
// static and is placed once, from its transform, when it enters the world
// (anything that moves needs a kinematic Rigidbody). A trigger collider never
// pushes anything and is never hit by rays unless asked; it reports
// OnTriggerEnter/OnTriggerExit to the components of both objects.
//
// Bullet objects are made lazily, before the next physics step or query, so
// fields may be set right after AddComponent.
//
// A static solid collider with `mergeStatic` joins the world's merged static
// mesh: one triangle mesh (one broadphase entry, one BVH) for all such
// colliders instead of one each, which keeps rays and contacts cheap on a
// long course. Each triangle remembers its collider, so rays, contacts and
// collision events still name this collider and its object. Joining or
// leaving rebuilds the merged mesh before the next step or query, so it suits
// pieces that stay put and stay active (course roads, ramps, rails).
//
// A static trigger (no body, a convex shape, under 128 m across) becomes one
// child of a trigger set: one compound Bullet object for all such triggers in
// a 128 m square of the ground, so a long course's checkpoints and zones cost
// the broadphase and Bullet's per-object work of every step a few times, not
// once each, while a moving body only meets the sets near it. Its events and
// trigger ray hits still name this collider; joining and leaving are cheap (a
// checkpoint that hides itself once passed).
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "render/Mesh.h"

class btCollisionShape;
class btCollisionObject;
class btTriangleIndexVertexArray;
class btStridingMeshInterface;

namespace physics {
class Rigidbody;
class PhysicsWorld;
class StaticMesh;
class TriggerSets;
}  // namespace physics

namespace engine {

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center{0.f};  // offset in the object's local space
    bool mergeStatic = false;  // static and solid: share the merged static mesh

    // The body this collider belongs to (its own object or the nearest one
    // above it), or null for a static collider. Valid once in the world.
    physics::Rigidbody* attachedRigidbody() const { return body_; }
    const std::string& tag() const;
    uint64_t id() const { return id_; }
    // In the world as part of the merged static mesh.
    bool merged() const { return merged_; }

    // Rebuilds the shape from the current fields (call after changing them
    // while the collider is in the world).
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;

protected:
    // The Bullet shape for this collider at the given world scale, without
    // the centre offset. Null when the fields describe nothing.
    virtual std::unique_ptr<btCollisionShape> makeShape(const Vec3& scale) = 0;
    // The shape when the collider is static and solid; rays against static
    // pieces are exact on triangles, so boxes use their twelve.
    virtual std::unique_ptr<btCollisionShape> makeStaticShape(const Vec3& scale);
    // The triangles of this collider at the given world scale, without the
    // centre offset, for the merged static mesh; false when the shape is not
    // a triangle surface (it then keeps its own Bullet object).
    virtual bool staticTriangles(const Vec3& scale, std::vector<Vec3>& verts,
                                 std::vector<uint32_t>& tris) const;
    // Colliders that move by their transform every step (the character mover).
    virtual bool followsTransform() const { return false; }
    // Takes the collider out of the physics world now (destructors of
    // subclasses whose data the shape points into call it first).
    void leaveWorld();

    std::unique_ptr<btCollisionShape> shape_;       // this collider's shape
    std::unique_ptr<btCollisionObject> object_;     // own Bullet object (static, trigger, mover)
    std::unique_ptr<btStridingMeshInterface> meshData_;  // triangles a static shape points into

private:
    friend class physics::PhysicsWorld;
    friend class physics::Rigidbody;
    friend class physics::StaticMesh;
    friend class physics::TriggerSets;
    uint64_t id_;
    physics::Rigidbody* body_ = nullptr;            // owning body, when attached
    int childIndex_ = -1;                           // index in its body's compound or its trigger set
    bool inWorld_ = false;                          // registered with the physics world
    bool pending_ = false;                          // waits for its Bullet objects
    bool merged_ = false;                           // its triangles are in the merged static mesh
    bool inTriggerSet_ = false;                     // a child (childIndex_) of a static trigger set
    int64_t triggerCell_ = 0;                       // which one
};

// A contact that began in the last physics step, as seen by one side.
struct Collision {
    Collider* collider = nullptr;        // the other collider
    physics::Rigidbody* rigidbody = nullptr;  // the other collider's body, if any
    Vec3 point{0.f};                     // a contact point, world space
    Vec3 normal{0.f};                    // contact normal, pointing towards this side
    Vec3 relativeVelocity{0.f};          // other's velocity minus ours at the contact
    GameObject& gameObject() const { return collider->gameObject(); }
};

}  // namespace engine

namespace physics {

class BoxCollider : public engine::Collider {
public:
    ~BoxCollider() override;
    engine::Vec3 size{1.f};

protected:
    std::unique_ptr<btCollisionShape> makeShape(const engine::Vec3& scale) override;
    std::unique_ptr<btCollisionShape> makeStaticShape(const engine::Vec3& scale) override;
    bool staticTriangles(const engine::Vec3& scale, std::vector<engine::Vec3>& verts,
                         std::vector<uint32_t>& tris) const override;
};

class SphereCollider : public engine::Collider {
public:
    float radius = 0.5f;

protected:
    std::unique_ptr<btCollisionShape> makeShape(const engine::Vec3& scale) override;
};

// Axis 0 = X, 1 = Y (default), 2 = Z; height includes both caps.
class CapsuleCollider : public engine::Collider {
public:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;

protected:
    std::unique_ptr<btCollisionShape> makeShape(const engine::Vec3& scale) override;
};

// A triangle mesh, for static and kinematic objects (course pieces). A
// dynamic body needs `convex` (the mesh's convex hull is used).
class MeshCollider : public engine::Collider {
public:
    MeshCollider();
    ~MeshCollider() override;
    std::shared_ptr<const render::Mesh> mesh;
    bool convex = false;

protected:
    std::unique_ptr<btCollisionShape> makeShape(const engine::Vec3& scale) override;
    bool staticTriangles(const engine::Vec3& scale, std::vector<engine::Vec3>& verts,
                         std::vector<uint32_t>& tris) const override;

private:
    std::vector<float> verts_;
    std::vector<int> tris_;
    std::unique_ptr<btTriangleIndexVertexArray> arrays_;
};

}  // namespace physics
