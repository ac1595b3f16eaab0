#pragma once
// The merged static mesh of a physics world: the triangles of every static
// solid collider marked `mergeStatic` (see Collider.h), in world space, in one
// BVH on one Bullet object, and for each triangle the collider it came from.
// Colliders join and leave at any time; the mesh is built again (rebuild) at
// the world's next sync, never inside a step.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "physics/MeshRayGrid.h"

class btBvhTriangleMeshShape;
class btCollisionObject;
class btCollisionWorld;
class btTriangleIndexVertexArray;
struct btTriangleInfoMap;

namespace engine {
class Collider;
}

namespace physics {

class StaticMesh {
public:
    StaticMesh();
    ~StaticMesh();

    void join(engine::Collider& c);
    // Its triangles stay until the rebuild but no longer name it.
    void leave(engine::Collider& c);
    bool dirty() const { return dirty_; }
    // Takes the old mesh out of the world and puts the new one in.
    void rebuild(btCollisionWorld& world);

    // The collider of a triangle of the mesh, or null.
    engine::Collider* at(int triangle) const {
        return triangle >= 0 && triangle < static_cast<int>(owner_.size()) ? owner_[static_cast<size_t>(triangle)]
                                                                          : nullptr;
    }
    size_t colliders() const;
    size_t triangles() const { return owner_.size(); }
    // Null while the mesh is empty.
    btCollisionObject* object() const { return object_.get(); }
    MeshRayGrid& grid() { return grid_; }

private:
    std::vector<engine::Collider*> members_;  // in join order; null where one left
    std::vector<float> verts_;                // x, y, z per vertex
    std::vector<int> tris_;                   // three vertex indices per triangle
    std::vector<engine::Collider*> owner_;    // per triangle
    std::vector<std::pair<size_t, size_t>> ranges_;  // per member built: its first triangle, count
    std::unique_ptr<btTriangleIndexVertexArray> arrays_;
    std::unique_ptr<btBvhTriangleMeshShape> shape_;
    std::unique_ptr<btTriangleInfoMap> edges_;  // which edges are inside the surface
    std::unique_ptr<btCollisionObject> object_;
    MeshRayGrid grid_;  // short rays find their triangles here
    bool dirty_ = false;
};

}  // namespace physics
