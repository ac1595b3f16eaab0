#pragma once
// Small sprite particles, simulated on the CPU once a frame (in LateUpdate,
// so game code can move the emitter and ask for bursts in Update first) and
// drawn by the desktop renderer as soft round billboards facing the camera,
// after the opaque geometry, depth-tested but not depth-written. A World that
// is presenting without a window (tests) simulates them the same way and draws
// nothing.
//
// An emitter sends `rate` particles per second while `emitting`, spread evenly
// along the path its object moved during the frame (a moving emitter leaves an
// even trail, not clumps at the frame's positions). Emit() and EmitAt() add
// bursts at once. Each particle starts in a cone of `spread` degrees round the
// emitter's `direction` (in the object's space; 180 is every way), at a speed
// and with a lifetime drawn between the two bounds, then falls with `gravity`
// (a share of 9.81 m/s²), slows with `drag` (per second), and goes from
// startSize to endSize and from startColor to endColor over its life.
// `stretch` draws a fast particle as a streak: that many seconds of its
// motion long (sparks). At most `maxParticles` live at once; a burst beyond
// that is cut short. The random draws come from the system's own generator,
// seeded with `seed` (0: a number made from the object's name), so every run
// is the same and the World's own random numbers are left alone.
// While the World is not presenting nothing is emitted or simulated.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/Math.h"

namespace render {

enum class ParticleBlend { Alpha = 0, Additive = 1 };

struct Particle {
    engine::Vec3 position{0.f};
    engine::Vec3 velocity{0.f};
    float age = 0.f;
    float lifetime = 1.f;
    float size = 0.f;              // now (diameter, metres)
    engine::Color color{1, 1, 1, 1};  // now
    engine::Color tint{1, 1, 1, 1};   // its own colour, multiplied in (bursts of one colour)
    float scale = 1.f;                // its own size factor
};

class ParticleSystem : public engine::Component {
public:
    bool emitting = true;
    float rate = 0.f;  // particles per second while emitting
    engine::Vec3 direction{0.f, 1.f, 0.f};  // object space
    float spread = 25.f;                    // cone half-angle, degrees
    engine::Vec2 speed{1.f, 2.f};           // m/s, min and max
    engine::Vec2 lifetime{1.f, 1.5f};       // seconds, min and max
    float emitRadius = 0.f;                 // start points lie in a ball this big
    float inheritVelocity = 0.f;            // share of the emitter's own motion given to new particles
    float startSize = 0.2f, endSize = 0.4f;
    engine::Color startColor{1, 1, 1, 1};
    engine::Color endColor{1, 1, 1, 0};
    float fadeIn = 0.f;  // share of the life over which a particle fades in
    float gravity = 0.f;
    float drag = 0.f;
    float stretch = 0.f;
    ParticleBlend blend = ParticleBlend::Alpha;
    int maxParticles = 256;
    int seed = 0;

    // A burst of particles somewhere else than the emitter, or with its own
    // direction, spread, speeds or colour.
    struct Burst {
        engine::Vec3 position{0.f};
        engine::Vec3 direction{0.f, 1.f, 0.f};  // world space
        float spread = 180.f;
        engine::Vec2 speed{1.f, 2.f};
        engine::Vec3 baseVelocity{0.f};  // added to every particle
        engine::Color tint{1, 1, 1, 1};
        float sizeScale = 1.f;
    };

    // Emits `count` particles at the emitter now, with its own settings.
    void Emit(int count);
    void EmitAt(int count, const Burst& burst);
    void Clear() { particles_.clear(); }

    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Particles emitted since waking (those the cap cut are not counted).
    uint64_t emittedTotal() const { return emitted_; }

    // Advances every particle and the emission by dt seconds (LateUpdate
    // calls it with the frame's delta time).
    void simulate(float dt);

    void OnEnable() override;
    void LateUpdate() override;

private:
    void spawn(const engine::Vec3& pos, const engine::Vec3& dir, float spreadDeg, engine::Vec2 speeds,
               const engine::Vec3& baseVelocity, const engine::Color& tint, float sizeScale, float preAge);
    engine::Vec3 coneDirection(const engine::Vec3& axis, float spreadDeg);
    float uniform(float a, float b);
    void ensureSeeded();
    void age(Particle& p, float dt) const;

    std::vector<Particle> particles_;
    std::mt19937_64 rng_{1};
    bool seeded_ = false;
    float pending_ = 0.f;  // fraction of a particle owed by the rate
    engine::Vec3 lastPos_{0.f};
    bool havePos_ = false;
    uint64_t emitted_ = 0;
};

}  // namespace render

template <>
struct engine::EnumNames<render::ParticleBlend> {
    static constexpr std::pair<const char*, render::ParticleBlend> table[] = {
        {"alpha", render::ParticleBlend::Alpha},
        {"additive", render::ParticleBlend::Additive},
    };
};
