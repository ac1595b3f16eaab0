#pragma once
// Short rays against the merged static mesh (see PhysicsWorld.h), found
// through a grid over the ground plane instead of the walk down Bullet's tree
// of the mesh, which a course's long, thin road triangles make deep and wide.
// The triangles a ray may touch are tried with Bullet's own ray-triangle test
// (btTriangleRaycastCallback), in the order Bullet's walk would meet them
// (the order of their leaves in its tree), so the hit is the one Bullet
// reports: the same triangle, fraction and normal, to the bit.
#include <LinearMath/btVector3.h>
#include <cstdint>
#include <vector>

class btBvhTriangleMeshShape;

namespace physics {

class MeshRayGrid {
public:
    // The mesh's triangles (three indices into x, y, z vertices each) and
    // the tree Bullet built of them.
    void build(const std::vector<float>& verts, const std::vector<int>& tris, btBvhTriangleMeshShape& shape);
    void clear();
    bool empty() const { return cellStart_.empty(); }

    // The triangles the segment may touch, in Bullet's order; false (and
    // nothing) when it crosses too many cells to be worth it.
    bool candidates(const btVector3& from, const btVector3& to, std::vector<int>& out);
    // A triangle's corners as Bullet's walk hands them to the test.
    void corners(int triangle, btVector3 out[3]) const;

    static constexpr float kCell = 4.f;   // metres
    static constexpr int kMaxSide = 8;  // cells a ray may span along x or z; a longer one is left to Bullet

private:
    const std::vector<float>* verts_ = nullptr;
    const std::vector<int>* tris_ = nullptr;
    float x0_ = 0.f, z0_ = 0.f;
    int nx_ = 0, nz_ = 0;
    std::vector<uint32_t> cellStart_;  // per cell, into cellTris_; one more at the end
    std::vector<int> cellTris_;
    std::vector<float> box_;          // per triangle: min x, y, z, max x, y, z (widened)
    std::vector<int> rank_;           // per triangle: its leaf's place in Bullet's tree
    std::vector<uint32_t> seen_;      // per triangle: the query that last took it
    uint32_t query_ = 0;
};

}  // namespace physics
