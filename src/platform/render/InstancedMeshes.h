#pragma once
// Many copies of a few meshes, drawn with one call per batch: scenery (rocks,
// trees, buildings) around a course. A batch is one mesh, one material and
// the transforms of its copies in the object's space. The renderer skips a
// batch whose bounds lie outside the view, so a big scatter is split into
// batches by area (InstancedMeshes::chunked). Nothing here collides.
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "render/Material.h"
#include "render/Mesh.h"

namespace render {

struct InstanceBatch {
    std::shared_ptr<const Mesh> mesh;
    Material material;
    bool castShadows = true;
    // Shared so the renderer can keep its copy on the GPU for as long as the
    // batch lives; replace the pointer (not its contents) to change a batch.
    std::shared_ptr<const std::vector<glm::mat4>> transforms;
    // Far away (beyond `farDistance` from the camera to the batch's bounds)
    // the copies are drawn with `farMesh` instead, a plainer one, or not at
    // all when it is null. farDistance 0: always `mesh`.
    std::shared_ptr<const Mesh> farMesh;
    float farDistance = 0.f;
    // Box around every copy, in the object's space (see updateBounds).
    engine::Vec3 boundsMin{0.f}, boundsMax{0.f};

    size_t count() const { return transforms ? transforms->size() : 0; }
    // Works out the bounds from the mesh and the transforms.
    void updateBounds();
};

class InstancedMeshes : public engine::Component {
public:
    std::vector<InstanceBatch> batches;

    size_t instanceCount() const;
    // Adds copies of one mesh, split into batches of square cells `cell`
    // metres across (by the copies' positions), each with its bounds.
    // Returns the index of the first batch added.
    size_t addChunked(std::shared_ptr<const Mesh> mesh, const Material& material, bool castShadows,
                      const std::vector<glm::mat4>& transforms, float cell = 64.f);
};

}  // namespace render
