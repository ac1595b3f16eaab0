#include <gtest/gtest.h>

#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "render/Mesh.h"
#include "render/MeshWinding.h"

namespace {

using render::Mesh;

Mesh flipped(const Mesh& m) {
    Mesh f = m;
    for (size_t t = 0; t + 2 < f.indices.size(); t += 3) std::swap(f.indices[t + 1], f.indices[t + 2]);
    return f;
}

Mesh merged(const Mesh& a, const Mesh& b, const glm::vec3& offset) {
    Mesh m = a;
    m.append(b, glm::translate(glm::mat4(1.f), offset));
    return m;
}

// Which side of a mesh may go unseen: closed shapes that a ray from their
// centre crosses more than once (a torus, a wheel with spokes, parts side by
// side) are wound outwards too; open or mixed ones show both sides.
TEST(MeshWinding, ClosedPartsOpenAndMixedMeshes) {
    const Mesh torus = *Mesh::torus(0.5f, 0.1f, 24, 8);
    const Mesh wheel = *Mesh::rim(0.3f, 0.1f, 0.05f, 12, 24);
    const Mesh box = *Mesh::box({1.f, 1.f, 1.f});
    Mesh openBox = box;
    openBox.indices.resize(openBox.indices.size() - 6);  // one face fewer
    Mesh broken = box;
    broken.positions[0].x = std::numeric_limits<float>::quiet_NaN();
    const glm::vec3 aside(3.f, 0.f, 0.f);
    struct Case {
        const char* name;
        Mesh mesh;
        int winding;
    } cases[] = {
        {"box", box, 1},
        {"box wound inwards", flipped(box), -1},
        {"torus", torus, 1},
        {"torus wound inwards", flipped(torus), -1},
        {"wheel with spokes", wheel, 1},
        {"two boxes apart", merged(box, box, aside), 1},
        {"a box and an inward torus apart", merged(box, flipped(torus), aside), 0},
        {"a box and an open box apart", merged(box, openBox, aside), 0},
        {"a corner at no place", broken, 0},
        {"nothing", Mesh{}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(render::meshWinding(c.mesh), c.winding) << c.name;
}

}  // namespace
