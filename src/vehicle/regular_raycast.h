#pragma once
// The arcade bike's ground probe: each frame a ray straight down from just
// above the bike says whether it rides on road, grass or stones (by the tag of
// what it hits), tells its player_movement, and shows the matching dust.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "physics/PhysicsWorld.h"

class player_movement;

class regular_raycast : public engine::Component {
public:
    physics::RaycastHit hit;  // the last hit; its collider is only sure to live during the frame of the cast
    engine::Vec3 pos{0.f};    // where the last ray started
    engine::Ref<player_movement> pm;
    engine::Ref<engine::GameObject> cam_handler;  // kept for the scene; the probe does not use it
    engine::Ref<engine::GameObject> grass_particle;
    engine::Ref<engine::GameObject> stone_particles;

    // Dust shows above this speed.
    static constexpr float kDustSpeed = 5.f;

    void Start() override;
    void Update() override;
};
