#pragma once
// Draws a mesh with a material at its object's transform. In scene data the
// mesh is a shape: {"shape": "box", "size": [x, y, z]}, "sphere" (radius),
// "cylinder" (radius, height) or "wedge" (size: width, height, length).
#include <memory>

#include "engine/Component.h"
#include "render/Material.h"
#include "render/Mesh.h"

namespace render {

struct MeshShape {
    std::shared_ptr<const Mesh> mesh;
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
