#pragma once
// The ride's dust, smoke and sparks, and the camera's jolt on a hard landing.
// It finds the spawned bike at start (the scene's vehicle controller) and
// each frame reads what the bike did:
//  - a touchdown of at least minLandingImpact m/s throws a ring of dust at
//    the wheels, more for a harder one, and from minShakeImpact on it jolts
//    the riding camera; a softer one raises nothing;
//  - a tyre sliding faster than skidSlip m/s kicks up dust at its contact;
//  - the exhaust puffs smoke, more with throttle;
//  - the bike's hull rubbing a rail of the course (within railMargin of a
//    "rail" piece while moving along it) sprays sparks where they touch;
//  - while the nitro control is held the bike draws a glowing trail.
// The particle systems are objects of the scene; this only places and feeds
// them. Everything is placed at the bike's drawn pose (InterpolatedPose), so
// trails and puffs stay with the bike as it is seen.
// While the World is not presenting it raises nothing (the nitro key still
// works the nitro control).
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "render/ParticleSystem.h"
#include "ui/Button.h"

namespace vehicle_kit {
class VehicleController;
}
namespace render {
class InterpolatedPose;
}

class RideEffects : public engine::Component {
public:
    static engine::Ref<RideEffects> instance;

    engine::Ref<render::ParticleSystem> Dust, Smoke, Sparks, Trail;
    engine::Ref<ui::Button> NitroButton;
    engine::Ref<engine::GameObject> PlayerCamera;

    float minLandingImpact = 2.5f;  // m/s into the ground
    float dustPerImpact = 7.f;      // particles per m/s of impact, per wheel
    float minShakeImpact = 4.f;     // m/s: harder touchdowns also jolt the camera
    float shakePerImpact = 0.03f;   // metres of shake per m/s above that
    float maxShake = 0.3f;
    float shakeSeconds = 0.45f;
    float skidSlip = 2.5f;          // m/s of tyre slide
    float skidDustRate = 5.f;       // particles per second per m/s of slide
    engine::Vec3 exhaustOffset{0.16f, 0.05f, -0.85f};  // bike space, when it has no "Exhaust" child
    float idleSmokeRate = 3.f;      // puffs per second
    float throttleSmokeRate = 12.f; // more at full throttle
    float railMargin = 0.12f;       // metres
    float minScrapeSpeed = 2.f;     // m/s
    float sparkRate = 6.f;          // sparks per second per m/s of speed
    engine::Vec3 trailOffset{0.f, 0.3f, -0.95f};

    void Awake() override;
    void Start() override;
    void Update() override;

    // Looks for the course's rails again (a course built after start).
    void findRails();
    // The nitro control held now; a replay's nitro (0 or 1) stands in for
    // it while replayNitro is not negative.
    bool nitroHeld() const;
    int replayNitro = -1;
    // What the last frame saw.
    bool nitroOn() const { return nitro_; }
    bool scraping() const { return scraping_; }
    int landingBursts() const { return landingBursts_; }
    size_t railCount() const { return rails_.size(); }

private:
    struct Rail {
        engine::Ref<engine::GameObject> piece;
        engine::Vec3 center{0.f}, half{0.f};  // box in the piece's space
    };
    bool findBike();
    void nitroKey();
    void landings(vehicle_kit::VehicleController& v, const glm::mat4& drawn);
    void skids(vehicle_kit::VehicleController& v, const glm::mat4& drawn, float dt);
    void exhaust(vehicle_kit::VehicleController& v, const engine::Vec3& pos, const engine::Quat& rot);
    void rails(vehicle_kit::VehicleController& v, const glm::mat4& drawn, float dt);
    void trail(const engine::Vec3& pos, const engine::Quat& rot, float speed);
    void hullFromBike();

    engine::Ref<engine::Component> bike_;
    engine::Ref<engine::GameObject> exhaustPoint_;
    engine::Ref<render::InterpolatedPose> pose_;  // the bike's drawn pose
    std::vector<Rail> rails_;
    engine::Vec3 hullCenter_{0.f, 0.2f, 0.f}, hullHalf_{0.225f, 0.275f, 0.8f};
    int seenLandings_ = 0;
    float skidOwed_[2] = {0.f, 0.f};
    float sparkOwed_ = 0.f;
    bool nitro_ = false, scraping_ = false;
    int landingBursts_ = 0;
};
