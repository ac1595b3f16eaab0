/*
 * Drives the arcade bike from pedal flags and a state to a position, a lean and a rider clip.
 * Pedal and contact events only set flags, the state or the speed; Update then runs the steps that
 * the current state calls for. Each speed step changes current_speed and ends in adopt_speed,
 * which moves the body. The speed bands turn the new speed into turn and lean angles, which
 * steering applies, and the clip steps come last. Start must have found the character mover, or
 * the speed changes while the bike stays in place.
 */
#include "vehicle/player_movement.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "anim/Animation.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "physics/CharacterController.h"
#include "physics/Rigidbody.h"
#include "ui/Image.h"

// Both flags are static, so all bikes share them. once keeps the walk-back fade and its delayed
// call from restarting on every braking frame; it stays set until the throttle is pressed again.
bool player_movement::once = false;
bool player_movement::isbreak = false;

namespace {

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
float roundHalfEven(float v) {
    const float down = std::floor(v);
    const float diff = v - down;
    if (diff < 0.5f) return down;
    if (diff > 0.5f) return down + 1.f;
    // This also holds below zero: -1.5 gives down = -2, whose remainder equals 0, so the result is
    // -2.
    return std::fmod(down, 2.f) == 0.f ? down : down + 1.f;
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void player_movement::Start() {
    isbreak = false;
    engine::GameTime::setTimeScale(1.f);
    if (auto* rb = gameObject().GetComponent<physics::Rigidbody>()) rb->setKinematic(false);
    mover_ = gameObject().GetComponent<physics::CharacterController>();
    if (!mover_) spdlog::warn("player_movement on '{}': no character mover; the bike stays put", gameObject().path());
    current_state = state::alive;
    standing_flag = false;
    boosted_flag = false;
    play("slow_run");
}

void player_movement::Update() {
    // Kept in a member because every step below scales by it. The steps that can also be called
    // from outside use the value of the latest Update.
    dt_ = world().time().deltaTime;
    // Full acceleration up to 40% of max_speed, then a straight fall to none at the top. With
    // max_speed 200 and a speed of 140, (140 - 80) / 120 is 0.5, so half of max_acceleration is
    // left.
    acceleration = MapInterval(current_speed, max_speed / 2.5f, max_speed, max_acceleration, 0.f);
    speedometer();
    // Only the alive state refreshes the speed bands, so steering along the rails keeps the turn
    // and lean angles of the last alive frame. Death and a finished lap do not steer at all.
    switch (current_state) {
    case state::alive:
        alive_speed_step();
        speed_bands();
        steering();
        boost_and_standing();
        break;
    case state::death:
        apply_break_after_death();
        break;
    case state::lap_complete:
        race_complete_func();
        boost_and_standing();
        break;
    case state::colliding_with_safety_rails:
        collision_decrease_speed();
        steering();
        break;
    }
    riding_clip_recovery();
}

// ------------------------------------------------------------------- pedals

void player_movement::speed_up_enter() {
    // alive_speed_step tests the brake before the throttle, so a brake flag left set here would
    // keep the throttle from acting.
    normal_breaks = false;
    isbreak = false;
    show(AcclightImg, true);
    speed_up = true;
    once = false;
    if (anim::Animation* a = rider()) {
        a->Stop("back_walk2");
        a->Stop("back_walk");
        if (!a->IsPlaying("slow_run") && !a->IsPlaying("death")) cross_fade("slow_run", 0.2f);
    }
    // Drops the delayed call that break_function may have queued less than a second ago.
    CancelInvoke("backCamSwitch");
}

void player_movement::speed_up_exit() {
    speed_up = false;
    standing_flag = false;
    show(AcclightImg, false);
}

void player_movement::apply_break() {
    // While the bike still rolls forward the throttle flag is kept, so releasing the brake with
    // the throttle held speeds the bike up again. At a standstill or in reverse it is dropped.
    if (current_speed <= 0.f) {
        speed_up = false;
        standing_flag = false;
    }
    normal_breaks = true;
    isbreak = true;
    show(breaklightImg, true);
    show(backlight1, true);
    show(backlight2, true);
}

void player_movement::release_break() {
    normal_breaks = false;
    isbreak = false;
    show(breaklightImg, false);
    show(backlight1, false);
    show(backlight2, false);
}

void player_movement::apply_skid_break() { skid_break = true; }

void player_movement::release_skid_break() {
    // Hidden here because skid_break_function, which otherwise switches it, stops running once the
    // flag is cleared.
    show(hard_break_particle, false);
    skid_break = false;
}

// ------------------------------------------------------------ state changes

void player_movement::colliding_with_safety_guard() { current_state = state::colliding_with_safety_rails; }
void player_movement::no_more_colliding_with_safety_guard() {
    // A death that came during the rail contact must outlast it; without this check the end of the
    // contact would revive the rider.
    if (current_state != state::death) current_state = state::alive;
}
void player_movement::death_happned() { current_state = state::death; }
void player_movement::race_complete() { current_state = state::lap_complete; }
void player_movement::set_speed_as_being_hit_by_opponent(int s) {
    current_speed += static_cast<float>(s);
    mytempSpeed = static_cast<int>(std::trunc(current_speed));
}

// The range checks come first, so values outside are clamped and equal source bounds never reach
// the division.
float player_movement::MapInterval(float val, float srcMin, float srcMax, float dstMin, float dstMax) {
    if (val >= srcMax) return dstMax;
    if (val <= srcMin) return dstMin;
    return dstMin + (val - srcMin) / (srcMax - srcMin) * (dstMax - dstMin);
}

// -------------------------------------------------------------- speedometer

void player_movement::speedometer() {
    const float r = roundHalfEven(current_speed);
    // The dial shows about one and a half times the speed, without its sign. At 41 this is 41 +
    // 20.5, cut to 61, and the needle stands at 330 - 91.5 = 238.5 degrees; at -1.5 it shows 2.
    tempspeed = static_cast<int>(std::trunc(std::fabs(r + 0.5f * current_speed)));
    if (ui::Image* n = needle.get())
        n->transform().setLocalEulerAngles({0.f, 0.f, 330.f - 1.5f * static_cast<float>(tempspeed)});
}

// -------------------------------------------------------------- speed steps

void player_movement::alive_speed_step() {
    // The order is the priority: skid brake, brake, throttle, then coasting. One step runs per
    // frame, so the bike is moved once.
    if (skid_break) skid_break_function();
    else if (normal_breaks) break_function();
    else if (speed_up) speed_manager_function();
    else apply_friction_function();
}

void player_movement::adopt_speed() {
    physics::CharacterController* cc = mover_.get();
    if (!cc || !cc->enabled()) return;
    const engine::Vec3 fwd = transform().forward();
    // The drop is a fresh step each frame and does not build up like a real fall: level at a frame
    // time of 0.02 it is 0.196 down. The second move carries the signed speed, so a negative one
    // goes backwards.
    cc->Move({0.f, fwd.y - 9.8f * dt_, 0.f});
    cc->Move(fwd * current_speed * dt_);
}

void player_movement::skid_break_function() {
    // A step can end slightly below zero, and the next frame brings it back to 0 here. This also
    // stops a backward roll at once.
    if (current_speed <= 0.f) current_speed = 0.f;
    else current_speed -= skid_break_intensity * dt_;
    show(hard_break_particle, current_speed > 1.f);
    adopt_speed();
}

void player_movement::break_function() {
    if (current_speed > 0.f) current_speed -= 0.5f * break_power * dt_;
    // Tested again instead of with an else, so the frame that uses up the forward speed already
    // starts the reverse roll. At 0.3 per second, going from 0 to the limit of -1.5 takes five
    // seconds.
    if (current_speed <= 0.f) {
        // Rolling backwards: one small step a frame, down to the limit.
        if (current_speed > kReverseLimit)
            current_speed = std::max(kReverseLimit, current_speed - kReverseCreep * dt_);
        if (!once) {
            cross_fade("back_walk", 0.3f);
            standing_flag = false;
            Invoke("backCamSwitch", 1.f);
            once = true;
        }
        // When back_walk is over, back_walk2 carries on the reverse. While either plays,
        // standing() returns early and does not fade in the stop clip.
        if (!playing("back_walk") && !playing("back_walk2")) {
            standing_flag = false;
            cross_fade("back_walk2", 0.3f);
        }
    }
    adopt_speed();
}

void player_movement::speed_manager_function() {
    if (!at_grass && !at_stones) {
        current_speed += acceleration * dt_;
    } else {
        const float cap = at_grass ? max_speed_at_grass : max_speed_at_stones;
        // Between the cap and 10 above it neither branch acts and the speed holds. With a cap of
        // 40, the bike gains below 40, coasts from 40 to 50 and is slowed above 50, which avoids
        // jitter around the cap.
        if (current_speed < cap) current_speed += acceleration * dt_;
        else if (current_speed > cap + 10.f) current_speed -= 0.2f * break_power * dt_;
    }
    adopt_speed();
}

void player_movement::apply_friction_function() {
    // Grass and stones scale with break_power, while on the road the loss is a flat 2 per second.
    if (current_speed <= 0.f) current_speed = 0.f;
    else if (at_grass) current_speed -= 0.25f * break_power * dt_;
    else if (at_stones) current_speed -= 0.5f * break_power * dt_;
    else current_speed -= 2.f * dt_;
    adopt_speed();
}

void player_movement::collision_decrease_speed() {
    if (speed_up) {
        // With the throttle held the speed settles around 9 along the rails: above it the scraping
        // loss wins, below it the bike accelerates.
        if (current_speed >= 9.f) current_speed -= 1.25f * break_power * dt_;
        else current_speed += acceleration * dt_;
    } else if (current_speed > 0.f) {
        current_speed -= 1.25f * break_power * dt_;
    }
    adopt_speed();
}

void player_movement::apply_break_after_death() {
    if (current_speed <= 0.f) current_speed = 0.f;
    else current_speed -= 2.f * break_power * dt_;
    adopt_speed();
    straighten_bike();
}

void player_movement::race_complete_func() {
    if (current_speed <= 0.f) current_speed = 0.f;
    else current_speed -= 0.5f * break_power * dt_;
    adopt_speed();
    straighten_bike();
}

void player_movement::straighten_bike() {
    if (engine::GameObject* b = bike.get()) {
        engine::Vec3 e = b->transform().localEulerAngles();
        // Only the lean is cleared; the model's other two angles are written back as read.
        e.z = 0.f;
        b->transform().setLocalEulerAngles(e);
    }
}

// ------------------------------------------------------ speed bands, steering

void player_movement::speed_bands() {
    // Several bands set just one of the two angles and leave the other from the band before, so
    // the result depends on the direction of change. At 60, bend_angle is 50 when speeding up from
    // 30, but 65 when slowing down from 80.
    const float s = current_speed;
    if (s > 150.f) {
        turn_angle = max_turn_angle - 70.f;
    } else if (s > 100.f) {
        turn_angle = max_turn_angle - 60.f;
    } else if (s > 75.f) {
        turn_angle = max_turn_angle - 45.f;
        bend_angle = 65.f;
    } else if (s > 40.f) {
        turn_angle = max_turn_angle - 30.f;
    } else if (s > 25.f) {
        turn_angle = max_turn_angle - 20.f;
        bend_angle = 50.f;
    } else if (s > 3.f) {
        bend_angle = 35.f;
    } else if (s > 1.f) {
        turn_angle = max_turn_angle;
    } else if (s < 0.f) {
        turn_angle = 5.f;
    } else if (speed_up) {
        turn_angle = 20.f;
        bend_angle = 20.f;
    } else {
        turn_angle = 0.f;
        bend_angle = 0.f;
    }
}

void player_movement::steering() {
    const bool desktop = platform_is_desktop;
    // Right (a positive axis or tilt) must turn and lean the bike to the
    // rider's right. The engine is right-handed with +y up: seen from behind
    // the bike, +x is on the left, so a growing yaw turns left and a growing
    // z angle leans right. The steps below are written for the opposite
    // hand, so the input is mirrored once here and both come out right.
    const float raw = desktop ? engine::Input::GetAxis("Horizontal") : engine::Input::acceleration().x;
    const float x = -raw;
    const bool active = desktop ? x != 0.f : (x > 0.1f || x < -0.1f);
    // Half an axis already gives the full turn rate: 0.5 * 1.75 is 0.875, so a turn_angle of 40
    // yields at most 35 degrees per second.
    if (active) transform().Rotate({0.f, turn_angle * std::clamp(x, -0.5f, 0.5f) * 1.75f * dt_, 0.f}, true);

    engine::GameObject* model = bike.get();
    if (!model) return;
    // While reversing with the axis the rider's feet are down: the bike stays as it leans.
    if (desktop && current_state == state::alive && (playing("back_walk") || playing("back_walk2"))) return;
    // target is the lean in degrees and share the part of the way covered this frame. A lean to
    // the negative side is written as 360 minus the angle: a full axis gives f = 1.25, and with
    // bend_angle 35 the target is 43.75 or 316.25.
    float target = 0.f, share = 0.f;
    if (!desktop) {
        const float f = std::fabs(std::clamp(x, -0.18f, 0.18f) * 5.f);
        if (x > 0.1f) target = 360.f - f * bend_angle, share = 1.75f * dt_;
        else if (x < -0.1f) target = f * bend_angle, share = 1.75f * dt_;
        else share = 3.f * dt_;
    } else {
        const float f = std::fabs(std::clamp(x, -0.5f, 0.5f) * 2.5f);
        if (x > 0.f) target = 360.f - f * bend_angle, share = 1.5f * dt_;
        else if (x < 0.f) target = f * bend_angle, share = 1.5f * dt_;
        else if (current_state == state::alive) share = 5.f * engine::Time::kFixedDelta;
        else share = 5.f * dt_;
    }
    engine::Vec3 e = model->transform().localEulerAngles();
    e.z = engine::LerpAngle(e.z, target, share);
    model->transform().setLocalEulerAngles(e);
}

// ------------------------------------------------------------- rider clips

void player_movement::boost_and_standing() {
    // The two flags let each change fire on crossing its threshold instead of on every frame
    // beyond it.
    if (current_speed > 75.f && !boosted_flag) enter_in_boosted_state();
    if (current_speed <= 75.f && boosted_flag) exit_from_boosted_state();
    if (current_speed < 0.25f && !standing_flag) standing();
    if (current_speed >= 0.25f && standing_flag) running();
}

void player_movement::riding_clip_recovery() {
    if (current_speed <= 3.f) return;
    anim::Animation* a = rider();
    if (!a) return;
    a->Stop("back_walk2");
    a->Stop("back_walk");
    // This runs in every state, so the death clip has to be spared explicitly.
    if (!a->IsPlaying("slow_run") && !a->IsPlaying("death")) cross_fade("slow_run", 0.2f);
}

void player_movement::enter_in_boosted_state() {
    // Returning before the flag is set means the caller tries again next frame.
    if (playing("boost_enter")) return;
    boosted_flag = true;
    play("boost_enter");
    // The looping part follows when the entry clip has run its length; without a rider that length
    // is 0.
    Invoke("invoked_in_boosted", clip_length("boost_enter"));
}

void player_movement::exit_from_boosted_state() {
    if (playing("boost_exit")) return;
    boosted_flag = false;
    play("boost_exit");
    Invoke("running", clip_length("boost_exit"));
}

void player_movement::invoked_in_boosted() { play("boost"); }

void player_movement::running() {
    if (playing("slow_run")) return;
    standing_flag = false;
    cross_fade("slow_run", 0.2f);
}

void player_movement::standing() {
    if (playing("stop_run") || playing("back_walk") || playing("back_walk2")) return;
    standing_flag = true;
    cross_fade("stop_run", 0.3f);
}

// ----------------------------------------------------------------- helpers

anim::Animation* player_movement::rider() {
    // Looked up on each call and null when the object or its Animation is absent; the clip helpers
    // below then do nothing.
    engine::GameObject* go = animation_obj.get();
    return go ? go->GetComponent<anim::Animation>() : nullptr;
}

bool player_movement::playing(std::string_view clip) {
    anim::Animation* a = rider();
    return a && a->IsPlaying(clip);
}

void player_movement::cross_fade(std::string_view clip, float seconds) {
    if (anim::Animation* a = rider()) a->CrossFade(clip, seconds, anim::PlayMode::StopAll);
}

void player_movement::play(std::string_view clip) {
    if (anim::Animation* a = rider()) a->Play(clip);
}

float player_movement::clip_length(std::string_view clip) {
    anim::Animation* a = rider();
    return a ? a->clipLength(clip) : 0.f;
}

void player_movement::show(const engine::Ref<engine::GameObject>& go, bool on) {
    // Callers ask every frame, so SetActive is reached only when the state really changes.
    if (engine::GameObject* g = go.get(); g && g->activeSelf() != on) g->SetActive(on);
}
