#pragma once
// The ridden bike's sounds: the engine, the tyres sliding, the thump of a
// landing and the wind, on audio sources of the bike's own objects.
//
// Engine: two loops recorded at `lowLoopRpm` and `highLoopRpm`, played at
// pitch rpm / recorded rpm and crossfaded between `blendLowRpm` and
// `blendHighRpm`. The revs follow the rear wheel through a gearbox of
// `gearShares` (each gear's top speed as a share of the bike's top speed):
// within a gear they rise with speed, at each upshift they drop. Standing
// still the engine idles; with the throttle on it pulls up to `launchRpm`
// (the clutch slipping); with the rear wheel locked or off the ground it
// revs freely with the throttle. Off the throttle it is quieter. A stopped
// engine (the kit's `engineRunning` off) is silent.
//
// Tyres: a screech whose volume follows the fastest sliding wheel on the
// ground (`VehicleController::wheel(i).slip`) between `skidMinSlip` and
// `skidFullSlip` (m/s): a locked rear wheel, a slide, the drift-out.
// Landings: a one-shot thud per touchdown the kit reports, louder with the
// impact (m/s into the ground) from `landingMinImpact` to
// `landingFullImpact`; nothing below the minimum.
// Wind: a loop rising with the bike's speed from `windMinSpeed` to
// `windFullSpeed` (km/h).
//
// Every volume is scaled by the player's effects setting ("GameSounds"), read
// each frame, so switching sounds off silences the loops at once. While the
// ride is paused (the run controller's pause, or the game clock stopped) the
// loops are paused and resume where they were. A ride nobody sees or hears
// (engine::World::presenting off) plays nothing and works out no sound.
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace vehicle_kit {
class VehicleController;
}

class BikeSounds : public engine::Component {
public:
    engine::Ref<vehicle_kit::VehicleController> vehicle;  // empty: the one on this object
    engine::Ref<audio::AudioSource> engineLow;   // looping, clip recorded at lowLoopRpm
    engine::Ref<audio::AudioSource> engineHigh;  // looping, clip recorded at highLoopRpm
    engine::Ref<audio::AudioSource> skid;        // looping
    engine::Ref<audio::AudioSource> wind;        // looping
    engine::Ref<audio::AudioSource> thump;       // one-shots of landingClip
    engine::AssetRef<audio::AudioClip> landingClip;

    // Engine.
    float idleRpm = 1200.f;
    float launchRpm = 4000.f;
    float redlineRpm = 10000.f;
    float lowLoopRpm = 3000.f;
    float highLoopRpm = 7500.f;
    float blendLowRpm = 3500.f;
    float blendHighRpm = 7000.f;
    std::vector<float> gearShares{0.2f, 0.38f, 0.56f, 0.77f, 1.f};
    float upshiftAt = 0.97f;    // share of a gear's top speed where it shifts up
    float downshiftAt = 0.8f;   // share of the lower gear's top speed where it shifts down
    float revRise = 0.1f;       // seconds: how fast the revs follow (rising, falling)
    float revFall = 0.25f;
    float engineVolume = 0.8f;
    float offThrottleShare = 0.45f;  // loudness off the throttle, against full throttle
    // Tyres.
    float skidMinSlip = 1.5f;
    float skidFullSlip = 6.f;
    float skidVolume = 0.7f;
    // Landings.
    float landingMinImpact = 2.f;
    float landingFullImpact = 9.f;
    float landingVolume = 1.f;
    // Wind.
    float windMinSpeed = 15.f;
    float windFullSpeed = 140.f;
    float windVolume = 0.5f;

    void Start() override;
    void Update() override;

    // What the bike sounds like now, for tests and the log.
    float rpm() const { return rpm_; }
    int gear() const { return gear_; }       // 0 is first
    bool paused() const { return paused_; }
    // True while the ride is paused or the game clock stopped.
    static bool ridePaused();

private:
    vehicle_kit::VehicleController* bike();
    void follow(vehicle_kit::VehicleController& v, float dt, float sfx);
    float targetRpm(const vehicle_kit::VehicleController& v, float throttle);
    void setPaused(bool paused);
    void loopAt(audio::AudioSource* s, float volume, float pitch);

    float rpm_ = 0.f;
    float throttle_ = 0.f;  // smoothed
    float skidGain_ = 0.f;  // smoothed
    int gear_ = 0;
    int landingsSeen_ = 0;
    bool paused_ = false;
};
