// The grid's answer for a ray is Bullet's: over a mesh of long, thin, tilted
// road strips and walls (what a course is made of), every ray, short or
// reaching over many strips, finds the same triangle at the same fraction with
// the same normal, to the bit, as the walk down Bullet's own tree.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <memory>
#include <random>
#include <vector>

#include "physics/MeshRayGrid.h"

namespace {

struct Closest : btTriangleRaycastCallback {
    using btTriangleRaycastCallback::btTriangleRaycastCallback;
    int triangle = -1;
    btVector3 normal{0, 0, 0};
    btScalar reportHit(const btVector3& n, btScalar fraction, int, int t) override {
        triangle = t;
        normal = n;
        return fraction;
    }
};

TEST(MeshRayGrid, FindsWhatBulletsTreeFinds) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0.f, 1.f);
    std::vector<float> verts;
    std::vector<int> tris;
    auto quad = [&](btVector3 a, btVector3 b, btVector3 c, btVector3 d) {
        const int base = static_cast<int>(verts.size() / 3);
        for (const btVector3& p : {a, b, c, d}) verts.insert(verts.end(), {float(p.x()), float(p.y()), float(p.z())});
        tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    };
    // Strips 30 to 60 m long and 6 m wide, each rising or falling a little,
    // with a wall along some: the road winds on, overlapping itself now and then.
    btVector3 at(0, 0, 0);
    float heading = 0.f;
    for (int i = 0; i < 60; ++i) {
        const float len = 30.f + 30.f * u(rng), rise = -3.f + 6.f * u(rng);
        const btVector3 fwd(std::sin(heading), 0, std::cos(heading)), side(fwd.z(), 0, -fwd.x());
        const btVector3 end = at + fwd * len + btVector3(0, rise, 0);
        quad(at - side * 3.f, at + side * 3.f, end + side * 3.f, end - side * 3.f);
        if (i % 3 == 0) quad(at + side * 3.f, end + side * 3.f, end + side * 3.f + btVector3(0, 1.5f, 0),
                             at + side * 3.f + btVector3(0, 1.5f, 0));
        at = end;
        heading += -0.6f + 1.2f * u(rng);
    }
    btTriangleIndexVertexArray arrays(static_cast<int>(tris.size() / 3), tris.data(), 3 * sizeof(int),
                                      static_cast<int>(verts.size() / 3), verts.data(), 3 * sizeof(float));
    btBvhTriangleMeshShape shape(&arrays, true);
    physics::MeshRayGrid grid;
    grid.build(verts, tris, shape);
    ASSERT_FALSE(grid.empty());

    int hits = 0, byGrid = 0;
    std::vector<int> candidates;
    for (int i = 0; i < 4000; ++i) {
        // Mostly a wheel's or a look-down ray over some vertex, some slanted, some long.
        const size_t v = static_cast<size_t>(rng() % (verts.size() / 3)) * 3;
        const btVector3 over(verts[v] - 4.f + 8.f * u(rng), verts[v + 1] + 0.2f + 2.f * u(rng), verts[v + 2] - 4.f + 8.f * u(rng));
        const float reach = i % 5 == 0 ? 40.f : 1.f + 2.f * u(rng);
        const btVector3 dir = btVector3(-0.5f + u(rng), -1.f, -0.5f + u(rng)) * (i % 4 == 0 ? 1.f : 0.f) +
                              btVector3(0, i % 4 == 0 ? 0.f : -1.f, 0);
        const btVector3 to = over + dir.normalized() * reach;

        Closest bullet(over, to);
        shape.performRaycast(&bullet, over, to);
        Closest mine(over, to);
        if (!grid.candidates(over, to, candidates)) continue;
        ++byGrid;
        btVector3 corners[3];
        for (int t : candidates) {
            grid.corners(t, corners);
            mine.processTriangle(corners, 0, t);
        }
        SCOPED_TRACE(i);
        ASSERT_EQ(mine.triangle, bullet.triangle);
        EXPECT_EQ(mine.m_hitFraction, bullet.m_hitFraction);
        EXPECT_EQ(mine.normal, bullet.normal);
        if (bullet.triangle >= 0) ++hits;
    }
    EXPECT_GT(byGrid, 3000);
    EXPECT_GT(hits, 1000);
    // A ray across the whole course is left to Bullet.
    EXPECT_FALSE(grid.candidates(btVector3(-500, 5, -500), btVector3(500, 5, 500), candidates));
}

}  // namespace
