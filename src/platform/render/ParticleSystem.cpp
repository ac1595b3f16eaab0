#include "render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace render {

using engine::Color;
using engine::Vec3;

namespace {
constexpr float kGravity = 9.81f;

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

uint64_t nameSeed(const std::string& name) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
    return h ? h : 1;
}
}  // namespace

void ParticleSystem::ensureSeeded() {
    // At the first draw, so a seed set after the component was made counts.
    if (seeded_) return;
    rng_.seed(seed ? static_cast<uint64_t>(seed) : nameSeed(gameObject().name));
    seeded_ = true;
}

void ParticleSystem::OnEnable() {
    // A system switched on somewhere new does not draw a trail from where it was.
    havePos_ = false;
    pending_ = 0.f;
}

float ParticleSystem::uniform(float a, float b) {
    ensureSeeded();
    if (b <= a) return a;
    return std::uniform_real_distribution<float>(a, b)(rng_);
}

Vec3 ParticleSystem::coneDirection(const Vec3& axisIn, float spreadDeg) {
    const float len = glm::length(axisIn);
    const Vec3 axis = len > 1e-6f ? axisIn / len : Vec3(0, 1, 0);
    // Uniform over the spherical cap round the axis.
    const float cosMax = std::cos(glm::radians(std::clamp(spreadDeg, 0.f, 180.f)));
    const float z = uniform(cosMax, 1.f);
    const float phi = uniform(0.f, 6.2831853f);
    const float r = std::sqrt(std::max(0.f, 1.f - z * z));
    const Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    const Vec3 u = glm::normalize(glm::cross(helper, axis));
    const Vec3 v = glm::cross(axis, u);
    return axis * z + (u * std::cos(phi) + v * std::sin(phi)) * r;
}

void ParticleSystem::age(Particle& p, float dt) const {
    p.age += dt;
    p.velocity.y -= gravity * kGravity * dt;
    if (drag > 0.f) p.velocity *= std::exp(-drag * dt);
    p.position += p.velocity * dt;
    const float t = std::clamp(p.age / std::max(p.lifetime, 1e-4f), 0.f, 1.f);
    p.size = (startSize + (endSize - startSize) * t) * p.scale;
    Color c = mix(startColor, endColor, t);
    if (fadeIn > 0.f && t < fadeIn) c.a *= t / fadeIn;
    p.color = {c.r * p.tint.r, c.g * p.tint.g, c.b * p.tint.b, c.a * p.tint.a};
}

void ParticleSystem::spawn(const Vec3& pos, const Vec3& dir, float spreadDeg, engine::Vec2 speeds,
                           const Vec3& baseVelocity, const Color& tint, float sizeScale, float preAge) {
    if (static_cast<int>(particles_.size()) >= std::max(maxParticles, 0)) return;
    Particle p;
    p.position = pos;
    if (emitRadius > 0.f) {
        // A point in the ball: a direction and a radius with the cube root's spread.
        p.position += coneDirection(Vec3(0, 1, 0), 180.f) * (emitRadius * std::cbrt(uniform(0.f, 1.f)));
    }
    p.velocity = coneDirection(dir, spreadDeg) * uniform(speeds.x, speeds.y) + baseVelocity;
    p.lifetime = uniform(lifetime.x, lifetime.y);
    p.tint = tint;
    p.scale = sizeScale;
    age(p, std::max(preAge, 0.f));
    particles_.push_back(p);
    ++emitted_;
}

void ParticleSystem::Emit(int count) {
    if (!world().presenting()) return;
    const Vec3 pos = transform().position();
    const Vec3 dir = transform().rotation() * direction;
    for (int i = 0; i < count; ++i) spawn(pos, dir, spread, speed, Vec3(0), Color{}, 1.f, 0.f);
}

void ParticleSystem::EmitAt(int count, const Burst& b) {
    if (!world().presenting()) return;
    for (int i = 0; i < count; ++i) spawn(b.position, b.direction, b.spread, b.speed, b.baseVelocity, b.tint, b.sizeScale, 0.f);
}

void ParticleSystem::simulate(float dt) {
    if (!world().presenting()) {
        // Unseen: none live, and once seen again the emitter starts afresh
        // where it is.
        particles_.clear();
        pending_ = 0.f;
        havePos_ = false;
        return;
    }
    if (dt <= 0.f) return;
    for (Particle& p : particles_) age(p, dt);
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());

    const Vec3 pos = transform().position();
    const Vec3 from = havePos_ ? lastPos_ : pos;
    const Vec3 motion = (pos - from) / dt;
    lastPos_ = pos;
    havePos_ = true;
    if (!emitting || rate <= 0.f) {
        pending_ = 0.f;
        return;
    }
    // The k-th particle owed this frame fell due when the debt carried in
    // plus rate * t reached k: it left from where the emitter was then and
    // has aged since.
    const float owedBefore = pending_;
    pending_ += rate * dt;
    const int n = static_cast<int>(pending_);
    pending_ -= static_cast<float>(n);
    const Vec3 dir = transform().rotation() * direction;
    for (int k = 1; k <= n; ++k) {
        const float due = std::clamp((static_cast<float>(k) - owedBefore) / rate, 0.f, dt);
        spawn(glm::mix(from, pos, due / dt), dir, spread, speed, motion * inheritVelocity, Color{}, 1.f, dt - due);
    }
}

void ParticleSystem::LateUpdate() { simulate(world().time().deltaTime); }

}  // namespace render
