#pragma once
// Draws the scene's render::InstancedMeshes: each batch (one mesh, one
// material, many transforms) with one glDrawElementsInstanced, in the shadow
// pass and in each camera's pass, skipping batches outside the view. A batch
// that the view (or the sun's shadow box) cuts through is drawn with only the
// copies whose bounding spheres touch it: their transforms go into a stream
// buffer, filled afresh for each pass, so the software rasteriser's vertex
// work (done on the calling thread) follows what is seen rather than the
// size of a batch's area. A mesh's vertices and indices go to the GPU once,
// however many batches draw it. It draws with the scene renderer's programs
// (their vertex shader takes a transform per copy).
#include <glad/gl.h>
#include <array>
#include <unordered_map>
#include <memory>
#include <vector>

#include "desktop/GlUtil.h"
#include "desktop/Textures.h"
#include "engine/Math.h"

namespace engine {
class World;
}
namespace render {
struct Mesh;
struct InstanceBatch;
}  // namespace render

namespace desktop {

struct FrustumPlane {
    engine::Vec3 n;
    float d;
};
using Frustum = std::array<FrustumPlane, 6>;

class InstancedRenderer {
public:
    // `programs`: the scene renderer's, in its order of variants (lit,
    // shadowed, unlit, filtered; each plain and textured), with the frame's
    // uniforms set; those of the variants drawn are built.
    InstancedRenderer(Textures& textures, const std::array<Program, 8>& programs);
    ~InstancedRenderer();
    InstancedRenderer(const InstancedRenderer&) = delete;
    InstancedRenderer& operator=(const InstancedRenderer&) = delete;

    // The batches of this frame, with their world bounds.
    void collect(engine::World& world);
    bool empty() const { return items_.empty(); }
    // Depth from the sun into the bound shadow map, with `shadow` (the scene
    // renderer's depth-only program, its uMvp set per draw).
    int drawShadows(const glm::mat4& lightViewProj, const Frustum& planes, const Program& shadow);
    // Into the current camera's view; `variant` is 0 lit, 1 shadowed, 3 filtered.
    // Returns the number of batches drawn and adds the culled ones.
    // Batches further than their far distance from `eye` use their far mesh;
    // only those within the sun's shadow box (`shadowBox`, when `variant`
    // has shadows) look the shadows up. `detailScale` scales the far
    // distances (below 1: plainer sooner, the quality level's saving).
    int draw(const Frustum& planes, int variant, int& culled, const engine::Vec3& eye, const Frustum* shadowBox,
             float detailScale = 1.f);
    // Copies drawn in the last draw().
    size_t lastInstances() const { return lastInstances_; }
    // Triangles sent in the last draw() or drawShadows().
    long lastTriangles() const { return lastTriangles_; }
    void evictUnused();
    // Meshes and batches on the GPU (for tests).
    size_t meshesHeld() const { return shapes_.size(); }
    size_t batchesHeld() const { return cache_.size(); }

private:
    // A mesh on the GPU, shared by all the batches that draw it. Its vertex
    // array's per-copy attributes (locations 3..6) are pointed at a batch's
    // transforms at each draw.
    struct Shape {
        std::shared_ptr<const render::Mesh> mesh;  // kept alive while cached
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
        bool closed = false;  // wound outwards: back faces can be skipped
    };
    struct GpuBatch {
        std::shared_ptr<const std::vector<glm::mat4>> transforms;  // kept alive while cached
        std::shared_ptr<const render::Mesh> mesh, farMesh;
        GLuint ibo = 0;  // the copies' transforms
        GLsizei instances = 0;
        // Each copy's bounding sphere in the batch's object space: centre, radius.
        std::vector<glm::vec4> spheres;
        const Shape* near = nullptr;
        const Shape* far = nullptr;  // none: the batch has no far mesh
    };
    const Shape& shape(const std::shared_ptr<const render::Mesh>& m);
    static void release(Shape& s);
    struct Item {
        const render::InstanceBatch* batch;
        const GpuBatch* gpu;
        glm::mat4 model;
        engine::Vec3 center;
        float radius;
        float scale;  // the object's largest scale, for the copies' spheres
    };
    const GpuBatch& gpu(const render::InstanceBatch& b);
    // A batch picked for a pass, with the copies it draws.
    struct Pick {
        const Item* item;
        const Shape* shape;
        bool all;               // every copy: drawn from the batch's own buffer
        size_t first, count;    // else these, in the stream buffer
    };
    // Adds `it`'s copies that touch `planes` to the stream staging; false
    // when none does. Whole batches inside the planes are taken as they are.
    bool pick(const Item& it, const Frustum& planes, const Shape& shape, std::vector<Pick>& out);
    // Uploads the staging (new storage: no wait on draws still reading the old).
    void uploadStream();
    // Draws one pick, pointing the shape's instance attributes at its copies.
    void drawPick(const Pick& p);

    Textures& textures_;
    const std::array<Program, 8>& scene_;
    std::unordered_map<const void*, GpuBatch> cache_;  // by the batch's transform list (looked up every frame)
    std::unordered_map<const render::Mesh*, Shape> shapes_;  // by mesh (a node's address stays put)
    std::vector<Item> items_;
    std::vector<glm::mat4> staging_;
    std::vector<Pick> picks_;
    GLuint stream_ = 0;
    size_t streamCapacity_ = 0;  // instances the stream buffer's storage holds
    size_t lastInstances_ = 0;
    long lastTriangles_ = 0;
};

}  // namespace desktop
