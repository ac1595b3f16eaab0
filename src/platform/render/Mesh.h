#pragma once
// Triangle meshes in object space, and generators for the simple shapes.
#include <memory>
#include <vector>

#include "engine/Math.h"

namespace render {

struct Mesh {
    std::vector<engine::Vec3> positions;
    std::vector<engine::Vec3> normals;
    std::vector<engine::Vec2> uvs;
    std::vector<uint32_t> indices;  // three per triangle

    size_t triangleCount() const { return indices.size() / 3; }
    // Appends another mesh transformed by m (course pieces are merged this way).
    void append(const Mesh& other, const glm::mat4& m = glm::mat4(1.f));

    // Centred on the origin.
    static std::shared_ptr<Mesh> box(const engine::Vec3& size);
    static std::shared_ptr<Mesh> sphere(float radius, int segments = 16, int rings = 12);
    // Axis along Y.
    static std::shared_ptr<Mesh> cylinder(float radius, float height, int segments = 16);
    // A ramp: width along X, rising along +Z from height 0 to `height` over `length`.
    static std::shared_ptr<Mesh> wedge(float width, float height, float length);
};

}  // namespace render
