#include <gtest/gtest.h>

#include "render/Mesh.h"

namespace {

// Every triangle of a closed convex shape must be wound counter-clockwise
// seen from outside: its geometric normal points away from the shape's
// centre, and the stored vertex normals agree.
TEST(Mesh, ShapesAreWoundOutwards) {
    struct Case {
        const char* name;
        std::shared_ptr<render::Mesh> mesh;
        engine::Vec3 centre;
    };
    const Case cases[] = {
        {"box", render::Mesh::box({2, 1, 3}), {0, 0, 0}},
        {"sphere", render::Mesh::sphere(1.f), {0, 0, 0}},
        {"cylinder", render::Mesh::cylinder(0.5f, 2.f), {0, 0, 0}},
        {"wedge", render::Mesh::wedge(2.f, 1.f, 4.f), {0, 1.f / 3.f, 4.f * 2.f / 3.f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& m = *c.mesh;
        ASSERT_EQ(m.indices.size() % 3, 0u);
        ASSERT_EQ(m.normals.size(), m.positions.size());
        int bad = 0;
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            const auto& a = m.positions[m.indices[t]];
            const auto& b = m.positions[m.indices[t + 1]];
            const auto& cc = m.positions[m.indices[t + 2]];
            const engine::Vec3 n = glm::cross(b - a, cc - a);
            if (glm::length(n) < 1e-6f) continue;  // degenerate pole triangles of the sphere
            const engine::Vec3 mid = (a + b + cc) / 3.f;
            if (glm::dot(n, mid - c.centre) <= 0.f) ++bad;
            if (glm::dot(n, m.normals[m.indices[t]]) <= 0.f) ++bad;
        }
        EXPECT_EQ(bad, 0);
    }
}

}  // namespace
