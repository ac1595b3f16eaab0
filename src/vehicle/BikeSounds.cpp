#include "vehicle/BikeSounds.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "gameplay/GameManager.h"
#include "prefs/PrefsStore.h"
#include "vehicle_kit/VehicleController.h"

using vehicle_kit::VehicleController;

namespace {

constexpr float kHalfPi = 1.57079632679f;
constexpr float kSilent = 0.002f;  // a loop quieter than this stops

// Where v lies between lo and hi, from 0 to 1.
float share(float v, float lo, float hi) {
    if (hi <= lo) return v >= hi ? 1.f : 0.f;
    return std::clamp((v - lo) / (hi - lo), 0.f, 1.f);
}

// Moves `v` towards `target` with time constant `tau` seconds.
float ease(float v, float target, float dt, float tau) {
    if (tau <= 0.f) return target;
    return v + (target - v) * (1.f - std::exp(-dt / tau));
}

}  // namespace

bool BikeSounds::ridePaused() {
    const GameManager* gm = GameManager::_instance.get();
    return (gm && gm->IsGamePause) || engine::GameTime::timeScale() <= 0.f;
}

VehicleController* BikeSounds::bike() { return vehicle.get(); }

void BikeSounds::Start() {
    if (!vehicle) vehicle = gameObject().GetComponent<VehicleController>();
    if (!vehicle)
        spdlog::warn("BikeSounds on '{}': no vehicle controller; the bike is silent", gameObject().path());
    // The gearbox: each gear's top speed above the one before.
    bool gearsOk = !gearShares.empty();
    for (size_t i = 0; i < gearShares.size(); ++i)
        gearsOk = gearsOk && gearShares[i] > 0.f && (i == 0 || gearShares[i] > gearShares[i - 1]);
    if (!gearsOk) {
        spdlog::warn("BikeSounds on '{}': gear shares must rise from above 0; using one gear",
                     gameObject().path());
        gearShares = {1.f};
    }
    if (VehicleController* v = bike()) landingsSeen_ = v->landings();
    rpm_ = idleRpm;
}

void BikeSounds::Update() {
    VehicleController* v = bike();
    if (!v) return;
    if (!world().presenting()) {
        // Nobody hears the ride: nothing plays, and the landings so far count
        // as heard, so none thuds late should the ride be heard again.
        for (audio::AudioSource* s : {engineLow.get(), engineHigh.get(), skid.get(), wind.get()})
            if (s && s->isPlaying()) s->Stop();
        landingsSeen_ = v->landings();
        return;
    }
    const bool pause = ridePaused();
    if (pause != paused_) setPaused(pause);
    if (pause) return;
    const float sfx = std::clamp(world().prefs().GetFloat(keys::GameSounds), 0.f, 1.f);
    follow(*v, engine::GameTime::deltaTime(), sfx);
}

void BikeSounds::setPaused(bool pause) {
    paused_ = pause;
    for (audio::AudioSource* s : {engineLow.get(), engineHigh.get(), skid.get(), wind.get()}) {
        if (!s) continue;
        if (pause) s->Pause();
        else s->UnPause();
    }
}

void BikeSounds::loopAt(audio::AudioSource* s, float volume, float pitch) {
    if (!s) return;
    s->volume = volume;
    s->pitch = pitch;
    if (volume > kSilent) {
        if (!s->isPlaying()) {
            s->loop = true;
            s->Play();
        }
    } else if (s->isPlaying()) {
        s->Stop();
    }
}

float BikeSounds::targetRpm(const VehicleController& v, float throttle) {
    const float top = v.wakeTopSpeed > 0.f ? v.wakeTopSpeed : v.topSpeed;
    const float gearTop = std::max(1.f, top * gearShares[static_cast<size_t>(gear_)]);
    // The rear wheel turns the engine through the gear...
    const float wheelRpm = redlineRpm * std::fabs(v.forwardSpeed()) / gearTop;
    const bool driven = v.wheel(1).grounded && v.handbrakeInput <= 0.5f;
    if (driven) {
        // ...and below the idle the clutch slips: it pulls away from the launch revs.
        const float clutch = idleRpm + (launchRpm - idleRpm) * throttle;
        return std::clamp(std::max(wheelRpm, clutch), idleRpm, redlineRpm);
    }
    // The wheel is in the air or locked: the engine revs with the throttle.
    const float free = idleRpm + (redlineRpm * 0.95f - idleRpm) * throttle;
    return std::clamp(v.wheel(1).grounded ? free : std::max(free, wheelRpm), idleRpm, redlineRpm);
}

void BikeSounds::follow(VehicleController& v, float dt, float sfx) {
    const int gears = static_cast<int>(gearShares.size());
    gear_ = std::clamp(gear_, 0, gears - 1);
    const float throttleIn = v.engineRunning ? std::clamp(v.throttleInput, 0.f, 1.f) : 0.f;
    throttle_ = ease(throttle_, throttleIn, dt, 0.12f);

    // Gear changes, only while the rear wheel drives the bike.
    const float top = v.wakeTopSpeed > 0.f ? v.wakeTopSpeed : v.topSpeed;
    const float speed = std::fabs(v.forwardSpeed());
    if (v.wheel(1).grounded && v.handbrakeInput <= 0.5f) {
        bool up = false;
        while (gear_ < gears - 1 && speed > top * gearShares[static_cast<size_t>(gear_)] * upshiftAt) {
            ++gear_;
            up = true;
        }
        while (gear_ > 0 && speed < top * gearShares[static_cast<size_t>(gear_ - 1)] * downshiftAt) --gear_;
        if (up) rpm_ = std::min(rpm_, targetRpm(v, throttle_));  // the revs fall with the shift at once
    }
    const float target = targetRpm(v, throttle_);
    rpm_ = ease(rpm_, target, dt, target > rpm_ ? revRise : revFall);

    // Engine: two loops crossfaded by the revs, quieter off the throttle.
    const float revShare = share(rpm_, idleRpm, redlineRpm);
    float loud = engineVolume * (offThrottleShare + (1.f - offThrottleShare) * throttle_) *
                 (0.8f + 0.2f * revShare);
    if (!v.engineRunning) loud = 0.f;
    const float x = share(rpm_, blendLowRpm, blendHighRpm) * kHalfPi;
    loopAt(engineLow.get(), loud * std::cos(x) * sfx, rpm_ / std::max(1.f, lowLoopRpm));
    loopAt(engineHigh.get(), loud * std::sin(x) * sfx, rpm_ / std::max(1.f, highLoopRpm));

    // Tyres: the fastest slide of a wheel on the ground.
    float slip = 0.f;
    for (int i = 0; i < 2; ++i)
        if (v.wheel(i).grounded) slip = std::max(slip, v.wheel(i).slip);
    const float slide = share(slip, skidMinSlip, skidFullSlip);
    const float skidTarget = skidVolume * slide;
    skidGain_ = ease(skidGain_, skidTarget, dt, skidTarget > skidGain_ ? 0.03f : 0.12f);
    if (skidGain_ < kSilent && skidTarget <= 0.f) skidGain_ = 0.f;
    loopAt(skid.get(), skidGain_ * sfx, 0.9f + 0.25f * slide);

    // Wind: rises with the speed, faster towards the top.
    const float w = share(v.speed(), windMinSpeed, windFullSpeed);
    loopAt(wind.get(), windVolume * std::pow(w, 1.5f) * sfx, 0.8f + 0.5f * w);

    // Landings: one thud each, none for the small bumps.
    if (v.landings() != landingsSeen_) {
        landingsSeen_ = v.landings();
        const float impact = v.lastLandingImpact();
        audio::AudioSource* t = thump.get();
        if (t && sfx > 0.f && impact >= landingMinImpact) {
            const float hard = share(impact, landingMinImpact, landingFullImpact);
            t->pitch = 1.1f - 0.25f * hard;  // harder landings sound deeper
            t->PlayOneShot(landingClip, landingVolume * (0.3f + 0.7f * hard) * sfx);
        }
    }
}
