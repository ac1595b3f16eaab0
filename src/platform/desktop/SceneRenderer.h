#pragma once
// Draws the 3D scene: every enabled camera, in order of depth, into its
// viewport rectangle; the sky (the scene's sky material: its colour is the
// sky's, its main texture an optional panorama, its "_Rotation" float turns
// it about the vertical) behind cameras that clear; mesh renderers lit by the
// first enabled directional light with a shadow map; distance fog.
#include <glad/gl.h>
#include <map>
#include <memory>

#include "desktop/GlUtil.h"
#include "desktop/Textures.h"
#include "engine/Math.h"

namespace engine {
class World;
}
namespace render {
struct Mesh;
class Camera;
}

namespace desktop {

struct SceneStats {
    int cameras = 0;
    int drawn = 0;  // mesh draws in camera passes
    int culled = 0;
    int shadowCasters = 0;
};

class SceneRenderer {
public:
    explicit SceneRenderer(Textures& textures);
    ~SceneRenderer();
    bool ok() const { return scene_[0].id && scene_[1].id && scene_[2].id && shadow_.id && sky_[0].id && sky_[1].id; }

    // Draws into the current framebuffer of the given size in pixels.
    SceneStats render(engine::World& world, int width, int height);

private:
    struct GpuMesh {
        std::shared_ptr<const render::Mesh> mesh;  // kept alive while cached
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
        engine::Vec3 center{0.f};
        float radius = 0.f;
        // Which faces can be skipped: +1 wound outwards (cull back faces),
        // -1 wound inwards (cull front faces), 0 open or mixed (draw both).
        int winding = 0;
    };
    const GpuMesh& gpuMesh(const std::shared_ptr<const render::Mesh>& m);
    void evictUnused();

    Textures& textures_;
    Program scene_[3], shadow_, sky_[2];  // scene: lit, lit with shadows, unlit; sky: drawn, panorama
    GLuint skyVao_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 1024;
    std::map<const render::Mesh*, GpuMesh> meshes_;
    uint64_t frames_ = 0;
};

}  // namespace desktop
