/*
 * Gathers the visible particles of every active system into one array, uploads it once and draws
 * it with one instanced call per system. Each system owns a contiguous range of the array, so
 * particles are sorted inside their range while the systems are ordered separately through a small
 * list of batches. The constructor sets up the vertex array that draw() re-points for each range.
 * draw() changes blending, depth and culling state, and on its way out turns blending off and
 * depth writes back on.
 */
#include "desktop/ParticleRenderer.h"

#include <algorithm>
#include <cstddef>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "render/ParticleSystem.h"

namespace desktop {

using engine::Vec3;

namespace {

// Corners come from gl_VertexID (a four-vertex strip). In view space a round
// particle is a square facing the eye; a streak is a quad from the particle
// back along its motion, as wide as the particle.
const char* kVs = R"(#version 330 core
layout(location=0) in vec4 iPosRadius;
layout(location=1) in vec4 iColor;
layout(location=2) in vec4 iStreak;
uniform mat4 uView, uProj;
out vec2 vUv; out vec4 vColor;
void main() {
  vec2 c = vec2((gl_VertexID & 1) != 0 ? 1.0 : -1.0, (gl_VertexID & 2) != 0 ? 1.0 : -1.0);
  vec3 p = (uView * vec4(iPosRadius.xyz, 1.0)).xyz;
  float r = iPosRadius.w;
  vec3 s = mat3(uView) * iStreak.xyz;
  vec2 s2 = s.xy;
  float len = length(s2);
  vec3 corner;
  if (len > r * 0.5) {
    vec2 along = s2 / len;
    vec2 side = vec2(-along.y, along.x);
    // From r ahead of the particle to the tail of its streak.
    float t = c.y * 0.5 + 0.5;
    corner = p + vec3(along * mix(-len - r * 0.5, r, t) + side * (c.x * r), 0.0);
  } else {
    corner = p + vec3(c * r, 0.0);
  }
  // Drawn a little towards the eye, so a puff on the ground is not cut
  // straight across where it meets it.
  corner -= normalize(p) * min(r * 0.6, max(-p.z - 0.2, 0.0));
  vUv = c;
  vColor = iColor;
  gl_Position = uProj * vec4(corner, 1.0);
})";

// Opacity falls as (1 - d) squared, with d the squared distance from the centre: halfway out d is
// 0.25, which leaves 0.75 * 0.75 = 0.5625 of the alpha. The quad's corners, where d reaches 1, are
// discarded. On a streak the same circle is stretched into an ellipse.
const char* kFs = R"(#version 330 core
in vec2 vUv; in vec4 vColor;
out vec4 fragColor;
void main() {
  float d = dot(vUv, vUv);
  if (d >= 1.0) discard;
  float a = (1.0 - d);
  fragColor = vec4(vColor.rgb, vColor.a * a * a);
})";

}  // namespace

ParticleRenderer::ParticleRenderer() {
    program_.id = buildProgram("particles", kVs, kFs);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Instance);
    glEnableVertexAttribArray(0);
    // Reads four floats from `pos`, so `radius` must directly follow it in Instance; it arrives as
    // the w of iPosRadius. The streak is read the same way, with `pad` as its fourth float.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Instance, pos)));
    // A divisor of 1 advances the attribute once per particle, so all four corners see the same
    // data.
    glVertexAttribDivisor(0, 1);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Instance, color)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Instance, streak)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);
}

ParticleRenderer::~ParticleRenderer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_.id) glDeleteProgram(program_.id);
}

// The count is cleared before any early return, so drawn() gives 0 after a pass that drew nothing.
void ParticleRenderer::draw(engine::World& world, const glm::mat4& view, const glm::mat4& proj, const Vec3& eye) {
    drawn_ = 0;
    if (!program_.id) return;
    struct Batch {
        const render::ParticleSystem* system;
        // A range in staging_, held as indices because the array may move while later systems are
        // added.
        size_t first, count;
        float distance;
    };
    std::vector<Batch> batches;
    staging_.clear();
    for (auto* ps : world.FindObjectsOfType<render::ParticleSystem>()) {
        if (!ps->isActiveAndEnabled() || ps->particleCount() == 0) continue;
        const size_t first = staging_.size();
        Vec3 centre(0.f);
        for (const render::Particle& p : ps->particles()) {
            // Invisible particles are dropped before the upload, so a system's count here can be
            // lower than its particleCount().
            if (p.color.a <= 0.004f || p.size <= 0.f) continue;
            Instance in{};
            in.pos[0] = p.position.x, in.pos[1] = p.position.y, in.pos[2] = p.position.z;
            in.radius = p.size * 0.5f;
            in.color[0] = p.color.r, in.color[1] = p.color.g, in.color[2] = p.color.b, in.color[3] = p.color.a;
            const Vec3 s = p.velocity * ps->stretch;
            in.streak[0] = s.x, in.streak[1] = s.y, in.streak[2] = s.z;
            staging_.push_back(in);
            centre += p.position;
        }
        const size_t count = staging_.size() - first;
        // Also guards the division by `count` below, when all of a system's particles were
        // dropped.
        if (count == 0) continue;
        if (ps->blend == render::ParticleBlend::Alpha) {
            // Back to front within the system.
            std::sort(staging_.begin() + static_cast<std::ptrdiff_t>(first), staging_.end(),
                      [&](const Instance& a, const Instance& b) {
                          const Vec3 pa(a.pos[0], a.pos[1], a.pos[2]), pb(b.pos[0], b.pos[1], b.pos[2]);
                          // Squared distances give the same order without a square root: particles
                          // 3 and 5 away compare as 9 and 25, and the one at 25 is drawn first.
                          return glm::dot(pa - eye, pa - eye) > glm::dot(pb - eye, pb - eye);
                      });
        }
        // A system is placed by the mean position of its kept particles, so two overlapping
        // systems are drawn one after the other and not interleaved.
        batches.push_back({ps, first, count, glm::length(centre / static_cast<float>(count) - eye)});
    }
    if (staging_.empty()) return;
    // Alpha-blended systems far to near, then the additive ones (order-free).
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
        const bool aa = a.system->blend == render::ParticleBlend::Additive;
        const bool ba = b.system->blend == render::ParticleBlend::Additive;
        // Puts alpha before additive whatever the distances; only systems of the same kind reach
        // the comparison below.
        if (aa != ba) return !aa;
        return a.distance > b.distance;
    });

    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const size_t bytes = staging_.size() * sizeof(Instance);
    // Capacity counts instances, not bytes, and at least doubles: needing 1001 with room for 1000
    // gives 2000.
    if (staging_.size() > capacity_) capacity_ = std::max(staging_.size(), capacity_ * 2);
    // New storage each pass (the old is orphaned): no wait on draws still using it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), staging_.data());

    glUseProgram(program_.id);
    program_.set("uView", view);
    program_.set("uProj", proj);
    glBindVertexArray(vao_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Particles are still hidden by the scene in front of them but leave no depth, so one soft
    // quad does not cut out those drawn behind it later.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    for (const Batch& b : batches) {
        // Additive blending leaves what is already there at full strength and adds to it, whereas
        // alpha blending covers it in proportion and so depends on the order.
        if (b.system->blend == render::ParticleBlend::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Base instance by offsetting the attribute pointers (GL 3.3 has no baseInstance).
        const GLsizei stride = sizeof(Instance);
        // An Instance is 12 floats, 48 bytes, so a range starting at particle 100 begins at byte
        // 4800. All three attributes must move by the same base, or colours and streaks would come
        // from other particles.
        const size_t base = b.first * sizeof(Instance);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, pos)));
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, color)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, streak)));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(b.count));
        drawn_ += static_cast<int>(b.count);
    }
    glDisable(GL_BLEND);
    // glClear obeys the depth mask too, so leaving it off would keep a later depth clear from
    // working.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace desktop
