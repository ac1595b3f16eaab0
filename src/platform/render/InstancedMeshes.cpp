/*
 * Sorts instance transforms into square cells on the XZ plane and makes one batch per occupied
 * cell. addChunked fills in a batch's mesh and transforms before it calls updateBounds, which
 * reads both. The bounds are a stored result, so they have to be worked out again after either
 * pointer is replaced.
 */
#include "render/InstancedMeshes.h"

#include <cmath>
#include <map>

namespace render {

using engine::Vec3;

void InstanceBatch::updateBounds() {
    // Starts inside out so that the first point sets both ends; with no points lo stays above hi,
    // which the test below turns into a zero box.
    Vec3 lo(1e30f), hi(-1e30f);
    if (mesh && transforms && !mesh->positions.empty()) {
        Vec3 mlo(1e30f), mhi(-1e30f);
        for (const Vec3& p : mesh->positions) {
            mlo = glm::min(mlo, p);
            mhi = glm::max(mhi, p);
        }
        // Each copy's box is the mesh's box through its transform (corners).
        for (const glm::mat4& m : *transforms)
            for (int c = 0; c < 8; ++c) {
                // The bits of c choose the corner: c = 5 (binary 101) takes mhi.x, mlo.y, mhi.z.
                const Vec3 corner((c & 1) ? mhi.x : mlo.x, (c & 2) ? mhi.y : mlo.y, (c & 4) ? mhi.z : mlo.z);
                const Vec3 w(m * engine::Vec4(corner, 1.f));
                lo = glm::min(lo, w);
                hi = glm::max(hi, w);
            }
    }
    if (lo.x > hi.x) lo = hi = Vec3(0.f);
    boundsMin = lo;
    boundsMax = hi;
}

size_t InstancedMeshes::instanceCount() const {
    size_t n = 0;
    for (const auto& b : batches) n += b.count();
    return n;
}

size_t InstancedMeshes::addChunked(std::shared_ptr<const Mesh> mesh, const Material& material, bool castShadows,
                                   const std::vector<glm::mat4>& transforms, float cell) {
    const size_t first = batches.size();
    if (!mesh || transforms.empty()) return first;
    const float c = cell > 1.f ? cell : 1.f;
    std::map<std::pair<int, int>, std::vector<glm::mat4>> cells;
    // floor, not a plain cast: with c = 64, x = -10 belongs to cell -1, while a cast would put it
    // in cell 0.
    for (const glm::mat4& m : transforms)
        cells[{static_cast<int>(std::floor(m[3].x / c)), static_cast<int>(std::floor(m[3].z / c))}].push_back(m);
    for (auto& [key, list] : cells) {
        InstanceBatch b;
        b.mesh = mesh;
        b.material = material;
        b.castShadows = castShadows;
        b.transforms = std::make_shared<const std::vector<glm::mat4>>(std::move(list));
        b.updateBounds();
        batches.push_back(std::move(b));
    }
    return first;
}

}  // namespace render
