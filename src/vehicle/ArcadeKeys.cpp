/*
 * Each frame turns three analogue axes into held flags and calls the bike's matching pedal
 * operation only when a flag flips.
 */
#include "vehicle/ArcadeKeys.h"

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/Input.h"
#include "vehicle/player_movement.h"

// Looks again on each call while the reference is empty, so a bike component added later is still
// found.
player_movement* ArcadeKeys::target() {
    if (!bike) bike = gameObject().GetComponent<player_movement>();
    return bike.get();
}

void ArcadeKeys::Start() {
    if (!target()) spdlog::warn("ArcadeKeys on '{}': no player_movement to drive", gameObject().path());
    if (!(releaseAt <= pressAt)) {
        spdlog::warn("ArcadeKeys on '{}': releaseAt {} above pressAt {}; using pressAt for both",
                     gameObject().path(), releaseAt, pressAt);
        releaseAt = pressAt;
    }
}

// True when `held` changed this frame.
bool ArcadeKeys::edge(const std::string& axis, bool& held) {
    const float v = engine::Input::GetAxis(axis);
    // With 0.5 and 0.25, a reading of 0.4 keeps a held pedal held but does not press a released
    // one.
    const bool now = held ? v >= releaseAt : v > pressAt;
    if (now == held) return false;
    held = now;
    return true;
}

void ArcadeKeys::Update() {
    player_movement* pm = target();
    if (!pm) return;
    // edge has already stored the new state when the flag picks the call.
    if (edge(throttleAxis, throttle_)) throttle_ ? pm->speed_up_enter() : pm->speed_up_exit();
    if (edge(brakeAxis, brake_)) brake_ ? pm->apply_break() : pm->release_break();
    if (edge(skidAxis, skid_)) skid_ ? pm->apply_skid_break() : pm->release_skid_break();
}

void ArcadeKeys::OnDisable() {
    player_movement* pm = bike.get();
    if (pm && throttle_) pm->speed_up_exit();
    if (pm && brake_) pm->release_break();
    if (pm && skid_) pm->release_skid_break();
    // Cleared so that a key still down after re-enabling counts as a new press.
    throttle_ = brake_ = skid_ = false;
}
