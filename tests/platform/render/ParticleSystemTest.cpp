/*
 * Drives a particle emitter through scripted bursts, frames and direct time steps, and checks how
 * many particles live, where they go and how they look. Particles come either from explicit bursts
 * or from a steady rate, so each test sets the rate to suit the source it measures. Time passes
 * through the harness's frames or through the emitter's own stepping call, which lets a test pick
 * exact ages without running a frame. Lifetimes are chosen against the time a test runs, so that a
 * changed count has one cause.
 */
#include <gtest/gtest.h>

#include "engine/GameObject.h"
#include "render/ParticleSystem.h"
#include "testing/Harness.h"

using engine::Vec3;
using engine::testing::Harness;
using render::ParticleSystem;

namespace {

struct Particles : ::testing::Test {
    Harness h;
    // Rate 0 leaves bursts as the only source until a test asks for more, and equal lifetime
    // bounds make each particle live exactly one second. A seed of 0 counts as none given.
    ParticleSystem* make(const std::string& name, int seed = 0) {
        auto* go = h.world().CreateGameObject(name);
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->seed = seed;
        ps->rate = 0.f;
        ps->lifetime = {1.f, 1.f};
        return ps;
    }
};

TEST_F(Particles, UnseenNoneAreMadeAndTheLiveOnesGo) {
    ParticleSystem* ps = make("Smoke", 3);
    ps->rate = 30.f;
    ps->Emit(5);
    h.frames(2);
    // Strictly more than the burst of five, so the rate must have added at least one.
    ASSERT_GT(ps->particleCount(), 5);
    h.world().setPresenting(false);
    ps->Emit(5);
    ps->EmitAt(5, {});
    h.frames(10);
    EXPECT_EQ(ps->particleCount(), 0);
    // Read at the end of the unseen stretch, so any growth in the total comes from the frames
    // after it.
    const uint64_t made = ps->emittedTotal();
    h.world().setPresenting(true);
    h.frames(3);
    EXPECT_GT(ps->emittedTotal(), made);  // the rate runs again once seen
}

TEST_F(Particles, LiveTheirLifetimeThenGo) {
    ParticleSystem* ps = make("Puffs");
    ps->lifetime = {0.5f, 1.f};
    ps->startSize = 0.2f;
    ps->endSize = 1.f;
    ps->startColor = {1, 1, 1, 1};
    ps->endColor = {1, 1, 1, 0};
    h.frames(1);
    ps->Emit(50);
    EXPECT_EQ(ps->particleCount(), 50);
    // Lifetimes lie between 0.5 and 1 s, so the three steps probe ages 0.45 (before any death),
    // 0.75 (some dead) and 1.05 (all dead).
    ps->simulate(0.45f);
    EXPECT_EQ(ps->particleCount(), 50);  // none dies before the shortest lifetime
    for (const render::Particle& p : ps->particles()) {
        const float t = p.age / p.lifetime;
        // Linear over the life: halfway through, the size is 0.6 and the alpha 0.5.
        EXPECT_NEAR(p.size, 0.2f + 0.8f * t, 1e-4f);  // size and colour follow the life
        EXPECT_NEAR(p.color.a, 1.f - t, 1e-4f);
    }
    ps->simulate(0.3f);
    EXPECT_GT(ps->particleCount(), 0);
    EXPECT_LT(ps->particleCount(), 50);
    ps->simulate(0.3f);
    EXPECT_EQ(ps->particleCount(), 0);  // all gone after the longest one
    // The frame loop does the same with the frame's delta.
    ps->Emit(5);
    h.seconds(1.1f);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, NeverMoreThanTheCap) {
    ParticleSystem* ps = make("Capped");
    ps->maxParticles = 40;
    ps->rate = 1000.f;
    // Outlasts the half second below, so no death frees a place and the total made must stop at
    // the cap too.
    ps->lifetime = {5.f, 5.f};
    h.frames(1);
    ps->Emit(100);
    EXPECT_EQ(ps->particleCount(), 40);
    h.seconds(0.5f);
    EXPECT_EQ(ps->particleCount(), 40);
    EXPECT_EQ(ps->emittedTotal(), 40u);  // the rest were never made
    ps->maxParticles = 0;
    // Emptied first, so a count of 0 after the burst shows that a cap of 0 lets nothing in.
    ps->Clear();
    ps->Emit(3);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, SameSeedSameParticles) {
    auto run = [&](ParticleSystem* ps) {
        ps->rate = 40.f;
        ps->spread = 60.f;
        ps->speed = {1.f, 5.f};
        ps->lifetime = {0.5f, 2.f};
        ps->emitRadius = 0.3f;
        ps->gravity = 0.5f;
        ps->drag = 1.f;
    };
    ParticleSystem* a = make("A", 42);
    ParticleSystem* b = make("B", 42);
    ParticleSystem* c = make("C", 43);
    for (auto* ps : {a, b, c}) run(ps);
    h.frames(1);
    for (auto* ps : {a, b, c}) ps->Emit(10);
    h.seconds(1.f);
    ASSERT_GT(a->particleCount(), 10);
    ASSERT_EQ(a->particleCount(), b->particleCount());
    bool differs = c->particleCount() != a->particleCount();
    for (int i = 0; i < a->particleCount(); ++i) {
        const auto& pa = a->particles()[static_cast<size_t>(i)];
        const auto& pb = b->particles()[static_cast<size_t>(i)];
        EXPECT_EQ(pa.position, pb.position);
        EXPECT_EQ(pa.velocity, pb.velocity);
        EXPECT_EQ(pa.lifetime, pb.lifetime);
        // The third emitter may hold fewer particles, hence the index check; a different count
        // already settles it.
        if (!differs && i < c->particleCount()) differs = pa.position != c->particles()[static_cast<size_t>(i)].position;
    }
    EXPECT_TRUE(differs);  // another seed is another spray
    // Without a seed the object's name picks one: the same on every run.
    auto* named = h.world().CreateGameObject("Named")->AddComponent<ParticleSystem>();
    auto* named2 = h.world().CreateGameObject("Named")->AddComponent<ParticleSystem>();
    named->Emit(5);
    named2->Emit(5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(named->particles()[static_cast<size_t>(i)].velocity, named2->particles()[static_cast<size_t>(i)].velocity);
}

TEST_F(Particles, StartInTheirConeAndFallWithGravity) {
    ParticleSystem* ps = make("Cone");
    ps->direction = {1, 0, 0};
    ps->spread = 20.f;
    ps->speed = {2.f, 3.f};
    ps->lifetime = {10.f, 10.f};
    h.frames(1);
    ps->transform().setEulerAngles({0, -90, 0});  // object's +X turned to world +Z
    ps->Emit(200);
    for (const render::Particle& p : ps->particles()) {
        const float s = glm::length(p.velocity);
        EXPECT_GE(s, 2.f - 1e-4f);
        EXPECT_LE(s, 3.f + 1e-4f);
        const Vec3 want = ps->transform().rotation() * Vec3(1, 0, 0);
        // The spread is measured from the axis to the cone's edge, not across the whole cone.
        EXPECT_GE(glm::dot(p.velocity / s, want), std::cos(glm::radians(20.f)) - 1e-4f);
    }
    // Gravity pulls, drag slows: after one second at gravity 1, drag 0 the
    // vertical speed has dropped by 9.81.
    ps->Clear();
    ps->gravity = 1.f;
    ps->spread = 0.f;
    ps->Emit(1);
    const float vy = ps->particles()[0].velocity.y;
    // Ten steps of 0.1 s make the one second, well inside the 10 s lifetime, so the first particle
    // is still there to read.
    for (int i = 0; i < 10; ++i) ps->simulate(0.1f);
    EXPECT_NEAR(ps->particles()[0].velocity.y, vy - 9.81f, 1e-3f);
}

TEST_F(Particles, AMovingEmitterLaysAnEvenTrail) {
    // 60 a second from an emitter moving 30 m/s: half a metre apart, also
    // across frames of very different lengths.
    ParticleSystem* ps = make("Trail");
    ps->rate = 60.f;
    // Without speed of their own, particles keep the x they were born at, so their spacing shows
    // the emitter's path.
    ps->speed = {0.f, 0.f};
    ps->lifetime = {10.f, 10.f};
    h.frames(1);
    float x = 0.f;
    const float frames[] = {1 / 60.f, 1 / 20.f, 1 / 144.f, 1 / 30.f, 1 / 60.f, 0.1f, 1 / 90.f, 1 / 60.f};
    for (int k = 0; k < 4; ++k)
        for (float dt : frames) {
            x += 30.f * dt;
            // Moved before the step, so the frame has a stretch to spread its births along: the
            // 0.1 s one covers 3 m and owes six particles, not six in one spot.
            ps->transform().setPosition({x, 0, 0});
            h.world().step(dt);
        }
    ASSERT_GT(ps->particleCount(), 20);
    const auto& p = ps->particles();
    // Neighbours in the list are neighbours in birth; 30 m/s over 60 a second gives the 0.5 m.
    for (size_t i = 1; i < p.size(); ++i) EXPECT_NEAR(p[i].position.x - p[i - 1].position.x, 0.5f, 0.01f) << i;
    // Switched off: no more.
    const int n = ps->particleCount();
    // The 10 s lifetime keeps the trail alive through the wait, so an equal count means no births
    // rather than births matching deaths.
    ps->emitting = false;
    h.seconds(0.5f);
    EXPECT_EQ(ps->particleCount(), n);
}

}  // namespace
