#pragma once
// Draws a mesh with a material at its object's transform. In scene data the
// mesh is a shape: {"shape": "box", "size": [x, y, z]}, "sphere" (radius),
// "cylinder" (radius, height), "wedge" (size: width, height, length), and the
// smooth ones: "torus" (radius, tube, sides), "rim" (radius, width, hub,
// spokes: 0 for a disc), "capsule" (radius, height), "tube" (from, to,
// radius, radius2 at `to`), "ellipsoid" (radii), "roundedBox" (size,
// radius, steps) and "lathe" (profile: [[radius, y], ...] turned about Y; a
// repeated point makes a sharp edge). Round shapes take "segments". A
// "group" merges its "parts" (shapes) into one mesh; any shape may carry
// "center" and "rotation" (Euler degrees) to sit off its object's origin.
#include <memory>

#include "engine/Component.h"
#include "render/Material.h"
#include "render/Mesh.h"

namespace render {

struct MeshShape {
    std::shared_ptr<const Mesh> mesh;

    // The same shape with half the segments, for drawing it where it is small
    // on screen. Only round shapes read from shape data have one, and only
    // while `mesh` is still the mesh it was made with (code that puts another
    // mesh in place needs to do nothing about it).
    std::shared_ptr<const Mesh> plainCopy() const {
        return plain_ && !plainOf_.owner_before(mesh) && !mesh.owner_before(plainOf_) ? plain_ : nullptr;
    }
    void setPlainCopy(std::shared_ptr<const Mesh> plain) {
        plain_ = std::move(plain);
        plainOf_ = mesh;
    }

private:
    std::shared_ptr<const Mesh> plain_;
    std::weak_ptr<const Mesh> plainOf_;
};

class MeshRenderer : public engine::Component {
public:
    MeshShape mesh;
    Material material;
    bool castShadows = true;
    bool visible = false;  // set by the renderer each frame it is drawn
};

}  // namespace render

template <>
struct engine::FieldCodec<render::MeshShape> {
    static void read(const nlohmann::json& j, render::MeshShape& out, LoadContext& ctx);
};
