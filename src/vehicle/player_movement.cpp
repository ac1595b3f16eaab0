#include "vehicle/player_movement.h"

#include <cmath>

bool player_movement::once = false;
bool player_movement::isbreak = false;

// TODO(arcade): the frame step; until it lands the bike stands still.
void player_movement::Start() {}
void player_movement::Update() {}
void player_movement::speed_up_enter() {}
void player_movement::speed_up_exit() {}
void player_movement::apply_break() {}
void player_movement::release_break() {}
void player_movement::apply_skid_break() { skid_break = true; }
void player_movement::release_skid_break() { skid_break = false; }
void player_movement::apply_friction_function() {}
void player_movement::collision_decrease_speed() {}

void player_movement::colliding_with_safety_guard() { current_state = state::colliding_with_safety_rails; }
void player_movement::no_more_colliding_with_safety_guard() {
    if (current_state != state::death) current_state = state::alive;
}
void player_movement::death_happned() { current_state = state::death; }
void player_movement::race_complete() { current_state = state::lap_complete; }
void player_movement::set_speed_as_being_hit_by_opponent(int s) {
    current_speed += static_cast<float>(s);
    mytempSpeed = static_cast<int>(std::trunc(current_speed));
}

float player_movement::MapInterval(float val, float srcMin, float srcMax, float dstMin, float dstMax) {
    if (val >= srcMax) return dstMax;
    if (val <= srcMin) return dstMin;
    return dstMin + (val - srcMin) / (srcMax - srcMin) * (dstMax - dstMin);
}
