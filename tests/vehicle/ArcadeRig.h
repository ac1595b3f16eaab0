#pragma once
// A small arcade track for the bike controller's tests: a road box with grass,
// stones and an untagged box beside it (x 100..200, 200..300, 300..400; open
// space beyond), and a bike built in code with the parts the controller
// drives: its visual model, brake lights, skid and dust effects, a rider with
// every clip (the boost clips a layer above the riding ones, the death clip on
// top, as the game's bike has them) and the on-screen lamps and needle.
#include <string>

#include "anim/Animation.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "physics/CharacterController.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "support/GameOptions.h"
#include "testing/Harness.h"
#include "ui/Image.h"
#include "vehicle/player_movement.h"
#include "vehicle/regular_raycast.h"

namespace arcadetest {

using engine::GameObject;
using engine::Vec3;

constexpr float kDt = 1.f / 60.f;
// Tunables of the rig's bike.
constexpr float kMaxSpeed = 150.f, kGrassCap = 50.f, kStonesCap = 60.f, kBreakPower = 40.f, kSkid = 60.f,
                kMaxAcc = 20.f, kMaxTurn = 100.f;
// Clip lengths of the rig's rider.
constexpr float kBackWalk = 0.5f, kBoostEnter = 0.4f, kBoostExit = 0.3f;

struct Rig {
    engine::testing::Harness h{testsupport::gameOptions()};
    GameObject* root = nullptr;
    player_movement* pm = nullptr;
    physics::CharacterController* cc = nullptr;
    regular_raycast* probe = nullptr;
    GameObject *model = nullptr, *rider = nullptr, *back1 = nullptr, *back2 = nullptr, *skid = nullptr;
    GameObject *grassDust = nullptr, *stoneDust = nullptr, *brakeLamp = nullptr, *accLamp = nullptr;
    anim::Animation* clips = nullptr;
    ui::Image* needle = nullptr;

    explicit Rig(bool withProbe = false) {
        player_movement::once = false;
        ground("Road", "road", {0, -0.5f, 0}, {200, 1, 200});
        ground("Grass", "grass", {150, -0.5f, 0}, {100, 1, 200});
        ground("Stones", "stones", {250, -0.5f, 0}, {100, 1, 200});
        ground("Kerb", "Untagged", {350, -0.5f, 0}, {100, 1, 200});
        engine::World& w = h.world();
        root = w.CreateGameObject("Bike");
        root->transform().setPosition({0, 1.1f, 0});
        auto* rb = root->AddComponent<physics::Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        cc = root->AddComponent<physics::CharacterController>();
        pm = root->AddComponent<player_movement>();
        pm->max_speed = kMaxSpeed;
        pm->max_speed_at_grass = kGrassCap;
        pm->max_speed_at_stones = kStonesCap;
        pm->break_power = kBreakPower;
        pm->skid_break_intensity = kSkid;
        pm->max_acceleration = kMaxAcc;
        pm->max_turn_angle = kMaxTurn;
        pm->platform_is_desktop = true;
        model = child("bike", root);
        back1 = child("backlight1", model, false);
        back2 = child("backlight2", model, false);
        skid = child("hard_break_particle", root, false);
        grassDust = child("grass_dust", root, false);
        stoneDust = child("stone_dust", root, false);
        rider = child("Rider", model);
        clips = rider->AddComponent<anim::Animation>();
        clips->playAutomatically = false;
        clip("slow_run", 1.f, anim::WrapMode::Loop, 0);
        clip("stop_run", 0.5f, anim::WrapMode::ClampForever, 0);
        clip("back_walk", kBackWalk, anim::WrapMode::Once, 0);
        clip("back_walk2", 1.f, anim::WrapMode::Loop, 0);
        clip("boost_enter", kBoostEnter, anim::WrapMode::Once, 1);
        clip("boost", 1.f, anim::WrapMode::Loop, 1);
        clip("boost_exit", kBoostExit, anim::WrapMode::Once, 1);
        clip("death", 1.f, anim::WrapMode::ClampForever, 2);
        auto* hud = w.CreateGameObject("Hud");
        needle = child("Needle", hud)->AddComponent<ui::Image>();
        brakeLamp = child("BrakeLamp", hud, false);
        accLamp = child("AccLamp", hud, false);
        pm->animation_obj = rider;
        pm->hard_break_particle = skid;
        pm->bike = model;
        pm->backlight1 = back1;
        pm->backlight2 = back2;
        pm->needle = needle;
        pm->breaklightImg = brakeLamp;
        pm->AcclightImg = accLamp;
        if (withProbe) {
            probe = root->AddComponent<regular_raycast>();
            probe->grass_particle = grassDust;
            probe->stone_particles = stoneDust;
        }
        h.frames(1);  // everything starts
    }

    GameObject* ground(const char* name, const char* tag, Vec3 at, Vec3 size) {
        GameObject* g = h.world().CreateGameObject(name);
        g->tag = tag;
        g->transform().setPosition(at);
        g->AddComponent<physics::BoxCollider>()->size = size;
        return g;
    }
    GameObject* child(const char* name, GameObject* parent, bool active = true) {
        GameObject* g = h.world().CreateGameObject(name, &parent->transform());
        if (!active) g->SetActive(false);
        return g;
    }
    void clip(const char* name, float length, anim::WrapMode wrap, int layer) {
        anim::AnimationClip c;
        c.name = name;
        c.length = length;
        c.wrap = wrap;
        c.layer = layer;
        clips->clips.push_back(c);
    }

    // The only clips playing, by name, in the rider's clip order.
    std::string playing() const {
        std::string out;
        for (const auto& c : clips->clips)
            if (clips->IsPlaying(c.name)) out += (out.empty() ? "" : " ") + c.name;
        return out;
    }
    void pedals(bool throttle, bool brake = false, bool skidBrake = false) {
        pm->speed_up = throttle;
        pm->normal_breaks = brake;
        pm->skid_break = skidBrake;
    }
    // Rides at a steady speed for a second (no acceleration, the throttle
    // held), so the clips of standing still at the start have made way.
    void settle(float speed) {
        pm->max_acceleration = 0;
        pedals(true);
        pm->current_speed = speed;
        h.seconds(1.f);
    }
    void axis(float v) { h.world().input().setAxis("Horizontal", v); }
    void tilt(float x) { h.world().input().setAcceleration({x, -1.f, 0.f}); }
    float lean() const { return model->transform().localEulerAngles().z; }
    void setLean(float z) { model->transform().setLocalEulerAngles({0, 0, z}); }
    float yaw() const { return root->transform().eulerAngles().y; }
};

}  // namespace arcadetest
