#pragma once
// Triangle meshes in object space, and generators for the simple shapes.
#include <memory>
#include <utility>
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

    // Smooth shapes for the bikes and riders. All have smooth normals; the
    // round ones turn about Y unless they say otherwise.
    //
    // A surface of revolution: profile points (radius, y) from one end to the
    // other, turned about Y. A profile that starts and ends on the axis
    // (radius 0) is closed. u runs round, v along the profile (by length).
    static std::shared_ptr<Mesh> lathe(const std::vector<engine::Vec2>& profile, int segments = 24);
    // A ring: the circle of `radius` in the XZ plane, swept by a circle of `tube`.
    static std::shared_ptr<Mesh> torus(float radius, float tube, int segments = 32, int sides = 12);
    // A tube from `from` to `to` whose radius goes from r0 to r1, with round
    // ends (closed). u runs round, v from `from` to `to`.
    static std::shared_ptr<Mesh> tube(const engine::Vec3& from, const engine::Vec3& to, float r0, float r1,
                                      int segments = 16);
    // A capsule along Y; height includes both caps (at least 2 × radius).
    static std::shared_ptr<Mesh> capsule(float radius, float height, int segments = 16);
    static std::shared_ptr<Mesh> ellipsoid(const engine::Vec3& radii, int segments = 20, int rings = 14);
    // A box with edges and corners rounded by `radius` (at most half the
    // smallest side). Each face shows the whole texture, as on a box.
    static std::shared_ptr<Mesh> roundedBox(const engine::Vec3& size, float radius, int steps = 4);
    // A wheel's rim about Y: a band of `width` at `radius` (its lip),
    // `spokes` spokes (none: a solid disc) to a hub of `hubRadius`.
    static std::shared_ptr<Mesh> rim(float radius, float width, float hubRadius, int spokes, int segments = 32);

    // Object-space bounds (min, max); both zero for an empty mesh.
    std::pair<engine::Vec3, engine::Vec3> bounds() const;
};

}  // namespace render
