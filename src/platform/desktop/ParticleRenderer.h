#pragma once
// Draws the particle systems (render/ParticleSystem.h) for one camera: one
// camera-facing quad per particle, its corners made in the vertex shader from
// per-particle data in one dynamic instance buffer; a soft round falloff in
// the pixel shader (no texture). Fast particles of a system with `stretch`
// become streaks along their motion. Drawn after the opaque geometry and the
// sky with the depth test on and depth writes off; alpha-blended systems
// back to front, additive ones after them.
#include <glad/gl.h>
#include <vector>

#include "desktop/GlUtil.h"
#include "engine/Math.h"

namespace engine {
class World;
}

namespace desktop {

class ParticleRenderer {
public:
    ParticleRenderer();
    ~ParticleRenderer();
    bool ok() const { return program_.id != 0; }
    // Particles drawn by the last call.
    int drawn() const { return drawn_; }

    void draw(engine::World& world, const glm::mat4& view, const glm::mat4& proj, const engine::Vec3& eye);

private:
    struct Instance {
        float pos[3];
        float radius;
        float color[4];
        float streak[3];  // world-space length and way of the streak (0: round)
        float pad;
    };
    Program program_;
    GLuint vao_ = 0, vbo_ = 0;
    size_t capacity_ = 0;  // instances the buffer holds
    std::vector<Instance> staging_;
    int drawn_ = 0;
};

}  // namespace desktop
