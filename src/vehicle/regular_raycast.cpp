/*
 * Feeds the ground flags that player_movement reads for its speed caps and friction. Start finds
 * that component on the same object; Update casts, keeps the hit, then sets flags and dust from
 * the tag. A miss or any other tag leaves both as they were.
 */
#include "vehicle/regular_raycast.h"

#include "engine/GameObject.h"
#include "vehicle/player_movement.h"

namespace {

void show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.get(); g && g->activeSelf() != on) g->SetActive(on);
}
bool shown(const engine::Ref<engine::GameObject>& go) {
    engine::GameObject* g = go.get();
    return g && g->activeSelf();
}

}  // namespace

void regular_raycast::Start() { pm = gameObject().GetComponent<player_movement>(); }

void regular_raycast::Update() {
    pos = transform().position() + engine::Vec3(0.f, 0.1f, 0.f);
    // Riders' own capsules are not ground: the ray starts inside this bike's.
    physics::RayQuery q;
    q.mask = physics::kAllSolid & ~physics::kCharacter;
    physics::RaycastHit h;
    // The result goes into a local first, so a miss does not overwrite the last hit.
    if (!physics::Physics::Raycast(pos, {0.f, -1.f, 0.f}, h, 1e6f, q)) return;
    hit = h;
    player_movement* p = pm.get();
    if (!p) return;
    const std::string& tag = hit.tag();
    const bool dust = p->current_speed > kDustSpeed;
    if (tag == "grass") {
        // Setting one flag clears the other, because the speed steps test grass first and would
        // ignore stones.
        p->at_grass = true;
        p->at_stones = false;
        show(grass_particle, dust);
        show(stone_particles, false);
    } else if (tag == "stones") {
        p->at_stones = true;
        p->at_grass = false;
        show(stone_particles, dust);
        show(grass_particle, false);
    } else if (tag == "road") {
        p->at_grass = false;
        p->at_stones = false;
        if (shown(grass_particle) || shown(stone_particles)) {
            show(grass_particle, false);
            show(stone_particles, false);
        }
    }
}
