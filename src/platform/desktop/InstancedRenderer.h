#pragma once
// Draws the scene's render::InstancedMeshes: each batch (one mesh, one
// material, many transforms) with one glDrawElementsInstanced, in the shadow
// pass and in each camera's pass, skipping batches outside the view. The
// scene renderer sets the frame's uniforms on programs() like on its own.
#include <glad/gl.h>
#include <array>
#include <map>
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

// The scene renderer's lit/unlit program in one of its eight variants, for
// meshes drawn once (instanced false) or per instance (defined in SceneRenderer.cpp).
GLuint buildSceneProgram(int variant, bool instanced);

class InstancedRenderer {
public:
    explicit InstancedRenderer(Textures& textures);
    ~InstancedRenderer();
    InstancedRenderer(const InstancedRenderer&) = delete;
    InstancedRenderer& operator=(const InstancedRenderer&) = delete;
    bool ok() const;

    // The batches of this frame, with their world bounds.
    void collect(engine::World& world);
    bool empty() const { return items_.empty(); }
    // Programs in the scene renderer's order of variants (lit, shadowed,
    // unlit, filtered; each plain and textured).
    std::array<Program, 8>& programs() { return scene_; }
    // Depth from the sun into the bound shadow map.
    int drawShadows(const glm::mat4& lightViewProj, const Frustum& planes);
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
    void evictUnused();

private:
    struct GpuBatch {
        std::shared_ptr<const std::vector<glm::mat4>> transforms;  // kept alive while cached
        std::shared_ptr<const render::Mesh> mesh, farMesh;
        GLuint ibo = 0;  // the copies' transforms
        GLsizei instances = 0;
        struct Shape {
            GLuint vao = 0, vbo = 0, ebo = 0;
            GLsizei count = 0;
            bool closed = false;  // wound outwards: back faces can be skipped
        } near, far;
    };
    void upload(GpuBatch::Shape& s, const render::Mesh& m, GLuint instanceBuffer);
    static void release(GpuBatch& g);
    struct Item {
        const render::InstanceBatch* batch;
        const GpuBatch* gpu;
        glm::mat4 model;
        engine::Vec3 center;
        float radius;
    };
    const GpuBatch& gpu(const render::InstanceBatch& b);

    Textures& textures_;
    std::array<Program, 8> scene_;
    Program shadow_;
    std::map<const void*, GpuBatch> cache_;  // by the batch's transform list
    std::vector<Item> items_;
    size_t lastInstances_ = 0;
};

}  // namespace desktop
