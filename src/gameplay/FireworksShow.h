#pragma once
// The finish's fireworks, on the scene's fireworks object (its own camera).
// While the object is shown it launches a rocket every `interval` seconds
// (drawn between the two bounds) from the ground ahead of its camera; each
// climbs on a spark trail and bursts into a ball of sparks of one colour of
// `colors` high in the sky in front of the camera. When it is shown it puts
// its camera behind the course's finish line (or the bike, on a course
// without one), looking on along the road into the sky where the bursts go
// (unless `frameTheFinish` is off), so the show plays over the finish
// wherever the course ends.
#include <random>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "render/ParticleSystem.h"

class FireworksShow : public engine::Component {
public:
    engine::Ref<render::ParticleSystem> Bursts;  // the sparks of the bursts
    engine::Ref<render::ParticleSystem> Trails;  // the rockets' trails
    std::vector<engine::Color> colors;
    engine::Vec2 interval{0.3f, 0.7f};  // seconds between launches
    float distance = 55.f;              // metres ahead of the camera
    float width = 40.f;                 // metres across
    engine::Vec2 height{18.f, 32.f};    // burst height above the launch point
    engine::Vec2 climbTime{0.9f, 1.3f}; // seconds a rocket climbs
    int burstSize = 150;
    engine::Vec2 burstSpeed{7.f, 11.f};
    bool frameTheFinish = true;
    int seed = 7;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    int launched() const { return launched_; }
    int burst() const { return burst_; }

private:
    struct Rocket {
        engine::Vec3 position{0.f}, velocity{0.f};
        float fuse = 0.f;
        engine::Color color;
    };
    float uniform(float a, float b);
    void frame();
    void launch();
    void explode(const Rocket& r);

    std::mt19937 rng_;
    std::vector<Rocket> rockets_;
    float next_ = 0.f;
    engine::Vec3 ground_{0.f};   // centre of the launch area
    engine::Vec3 across_{1.f, 0.f, 0.f};
    int launched_ = 0, burst_ = 0;
};
