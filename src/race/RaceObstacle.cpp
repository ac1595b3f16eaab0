/*
 * Decides what a contact with the obstacle does to the rider: a bump that costs speed, or a crash
 * followed by a delayed revival. OnTriggerEnter passes on only objects tagged "Player" that carry
 * a player_movement, hit() chooses the outcome, and revive() runs as a coroutine on the obstacle.
 */
#include "race/RaceObstacle.h"

#include <spdlog/spdlog.h>

#include "anim/Animation.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "physics/Collider.h"
#include "vehicle/player_movement.h"

void RaceObstacle::OnTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().CompareTag("Player")) return;
    if (auto* pm = other.gameObject().GetComponent<player_movement>()) hit(*pm);
}

void RaceObstacle::hit(player_movement& bike) {
    // A dead rider is not hit again, so further contacts neither count as crashes nor start a
    // second revival.
    if (bike.is_player_dead()) return;
    if (!bike.either_death_or_decrease_speed()) {
        ++bumps_;
        // The loss is passed as a negative change: the default slowDown of 20 goes in as -20.
        bike.set_speed_as_being_hit_by_opponent(-slowDown);
        return;
    }
    ++crashes_;
    spdlog::info("{}: the rider crashed at {:.0f}", gameObject().name, bike.current_speed);
    bike.death_happned();
    if (engine::GameObject* rider = bike.animation_obj.get())
        if (auto* anim = rider->GetComponent<anim::Animation>()) anim->CrossFade("death", 0.1f);
    if (reviveAfter > 0.f) StartCoroutine(revive(engine::Ref<player_movement>(&bike)));
}

engine::Routine RaceObstacle::revive(engine::Ref<player_movement> bike) {
    co_await engine::WaitForSeconds{reviveAfter};
    player_movement* pm = bike.get();
    // During the wait the bike may have gone, or the rider may have been revived some other way;
    // neither must be moved.
    if (!pm || !pm->is_player_dead()) co_return;
    engine::Transform& t = pm->transform();
    // Without a route, or with one that has no children, the rider is revived on the spot.
    if (engine::GameObject* route = waypoints.get()) {
        const engine::Transform* best = nullptr;
        float bestD = 1e30f;
        for (engine::Transform* w : route->transform().children()) {
            // Measured from where the bike is after the wait; of equally near waypoints the first
            // wins.
            const float d = glm::length(w->position() - t.position());
            if (d < bestD) bestD = d, best = w;
        }
        if (best) {
            t.setPosition(best->position());
            t.setEulerAngles(best->eulerAngles());
        }
    }
    if (engine::GameObject* rider = pm->animation_obj.get())
        if (auto* anim = rider->GetComponent<anim::Animation>()) {
            anim->Stop("death");
            anim->CrossFade("slow_run", 0.2f);
        }
    // Back to riding from a standstill (the rail state is the one way out of a crash).
    pm->current_speed = 0.f;
    pm->colliding_with_safety_guard();
    pm->no_more_colliding_with_safety_guard();
}
