#pragma once
// Draws the 3D scene: every enabled camera, in order of depth, into its
// viewport rectangle; the sky (the scene's sky material: its colour is the
// sky's, its main texture an optional panorama, its "_Rotation" float turns
// it about the vertical) behind cameras that clear; mesh renderers lit by the
// first enabled directional light with a shadow map; distance fog.
// The graphics quality level in force (render::RenderSettings::qualityLevel,
// render/QualityLevels.h) is read every frame: whether there are shadows, the
// shadow map's size (the map is made again when it changes), filtered or
// single-look-up shadow edges, the share of the window's pixels the scene is
// drawn at (a smaller framebuffer stretched over the window), the draw
// distance (it shortens the cameras' far planes, and the fog closes before it),
// whether textures blend two mip levels, how soon scenery turns plainer, and
// whether the vignette is drawn (the programs are built again when it changes).
#include <glad/gl.h>
#include <array>
#include <map>
#include <string>
#include <memory>

#include "desktop/GlUtil.h"
#include "desktop/InstancedRenderer.h"
#include "desktop/ScenePrograms.h"
#include "desktop/SkyRenderer.h"
#include "desktop/Textures.h"
#include "engine/Math.h"

namespace engine {
class World;
}
namespace render {
struct Mesh;
class Camera;
struct Material;
struct QualityLevel;
}

namespace desktop {

class ParticleRenderer;

struct SceneStats {
    int cameras = 0;
    int drawn = 0;  // mesh draws in camera passes
    int culled = 0;
    int shadowCasters = 0;
    long triangles = 0, shadowTriangles = 0;  // sent to the camera passes and to the shadow map
    int particles = 0;  // particles drawn, over all cameras
    // Milliseconds spent in each pass, when pass timing is on.
    double shadowMs = 0, opaqueMs = 0, skyMs = 0, blendedMs = 0;
    // The view of the camera with the largest viewport (the first of equals),
    // for what floats over the scene: its view-projection, position and
    // viewport in framebuffer pixels (w 0: no camera drew).
    glm::mat4 viewProj{1.f};
    engine::Vec3 eye{0.f};
    int viewX = 0, viewY = 0, viewW = 0, viewH = 0;
};

class SceneRenderer {
public:
    // `vignette`: whether the programs start with the vignette (the quality
    // level expected first; another is built at its first frame).
    explicit SceneRenderer(Textures& textures, bool vignette = true);
    ~SceneRenderer();
    // Whether the programs every level draws with were built.
    bool ok() const { return scene_.ok() && particlesOk(); }
    // Scene programs the driver holds (for tests).
    int programsHeld() const { return scene_.held(); }

    // Draws into the current framebuffer of the given size in pixels,
    // darkened towards the window's corners by the vignette (0..1).
    SceneStats render(engine::World& world, int width, int height, float vignette = 0.f);
    // Finishes every pass before the next so SceneStats can say what each cost
    // (slower: the passes no longer overlap the CPU's work).
    void timePasses(bool on) { timePasses_ = on; }

private:
    bool particlesOk() const;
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
    SceneStats renderInto(engine::World& world, int width, int height, float vignette,
                          const render::QualityLevel& quality);
    // (Re)makes the shadow map at this many texels across, and the program
    // that draws into it.
    void makeShadowMap(int size);
    // Lets the shadow map and its program go (a level without shadows).
    void dropShadowMap();
    // The smaller framebuffer the scene is drawn into below full scale.
    bool makeSceneTarget(int w, int h);

    Textures& textures_;
    ScenePrograms scene_;
    Program shadow_;  // depth only, into the shadow map
    InstancedRenderer instanced_;  // scenery: many copies of a mesh per draw
    SkyRenderer sky_;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 768;  // texels across the 68 m square the shadows cover
    bool shadowOk_ = false;
    GLuint sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    int sceneW_ = 0, sceneH_ = 0;
    GLuint target_ = 0;  // the framebuffer this frame's scene goes into
    std::map<const render::Mesh*, GpuMesh> meshes_;
    uint64_t frames_ = 0;
    bool timePasses_ = false;
    std::unique_ptr<ParticleRenderer> particles_;
};

}  // namespace desktop
