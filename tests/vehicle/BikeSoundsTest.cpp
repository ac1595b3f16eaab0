// The ridden bike's sounds in the real "GamePlay" scene with the real ride
// templates, on the flat road of the yard course: the engine through the
// gears, the tyres, the landings, the wind, and silence when the player turns
// sounds off, pauses, or the engine stops.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "audio/MixerBackend.h"
#include "engine/GameObject.h"
#include "gameplay/RideFixture.h"
#include "support/LogCapture.h"
#include "vehicle/BikeSounds.h"
#include "vehicle_kit/MobileInput.h"
#include "vehicle_kit/VehicleController.h"

using vehicle_kit::VehicleController;

namespace {

// The index of a course file in the ride scene's course list.
int levelOf(const std::string& file) {
    std::ifstream in(std::string(STUNTBIKE_ASSETS_DIR) + "/scenes/GamePlay.json");
    const auto scene = nlohmann::json::parse(in);
    for (const auto& obj : scene["objects"])
        for (const auto& c : obj.value("components", nlohmann::json::array()))
            if (c["type"] == "ChangePlayerInGamePlayTest") {
                const auto& levels = c["fields"]["Levels"];
                for (size_t i = 0; i < levels.size(); ++i)
                    if (levels[i] == file) return static_cast<int>(i);
            }
    ADD_FAILURE() << file << " is not in the ride's course list";
    return 0;
}

struct SoundRide {
    ridetest::Ride r;
    VehicleController* v = nullptr;
    BikeSounds* s = nullptr;

    explicit SoundRide(int bikeNo, float sounds = 1.f,
                       std::unique_ptr<audio::AudioBackend> backend = nullptr) {
        vehicle_kit::MobileInput::releaseAll();
        auto& p = r.h.prefs();
        p.SetString("once", "done");
        p.SetFloat("GameSounds", sounds);
        p.SetFloat("GameMusic", 0.f);  // only the bike is heard
        p.SetInt("level_number", levelOf("templates/courses/yard.json"));
        p.SetInt("BikeCostume", bikeNo);
        if (backend) r.h.world().system<audio::AudioSystem>().setBackend(std::move(backend));
        r.start();
        v = dynamic_cast<VehicleController*>(r.gm().PlyScript.get());
        if (v) {
            s = v->gameObject().GetComponent<BikeSounds>();
            v->useDeviceInput = false;  // the test rides
        }
    }
    ~SoundRide() { vehicle_kit::MobileInput::releaseAll(); }

    float engineVolume() const { return heard(s->engineLow.get()) + heard(s->engineHigh.get()); }
    static float heard(const audio::AudioSource* a) { return a && a->isPlaying() ? a->volume : 0.f; }
    std::vector<audio::AudioSource*> loops() const {
        return {s->engineLow.get(), s->engineHigh.get(), s->skid.get(), s->wind.get()};
    }
    // Thuds played since event `from` of the audio record.
    std::vector<audio::PlayEvent> thumps(size_t from) {
        std::vector<audio::PlayEvent> out;
        const auto& played = r.h.world().system<audio::AudioSystem>().played;
        for (size_t i = from; i < played.size(); ++i)
            if (played[i].oneShot && played[i].source.ends_with("Sounds/Thump")) out.push_back(played[i]);
        return out;
    }
    size_t recorded() { return r.h.world().system<audio::AudioSystem>().played.size(); }
    // Drops the bike from `height` above where it stands and waits for the touchdown.
    bool drop(float height) {
        const int before = v->landings();
        const engine::Vec3 at = v->transform().position() + engine::Vec3(0.f, height, 0.f);
        v->ResetEuler(at, v->transform().eulerAngles());
        const bool landed = r.h.runUntil([&] { return v->landings() > before; }, 4.f);
        r.h.seconds(1.f);  // settle
        return landed;
    }
};

struct Sample {
    float speed, rpm, pitch, engine, wind;
    int gear;
};

// Full throttle from a standstill along the yard's straight road, up to the
// drift approach (which caps the speed).
std::vector<Sample> accelerate(SoundRide& t, float seconds) {
    std::vector<Sample> out;
    t.v->throttleInput = 1.f;
    const float topZ = 100.f;
    for (int i = 0; i < static_cast<int>(seconds * 60.f) && t.v->transform().position().z < topZ; ++i) {
        t.r.h.frames(1);
        out.push_back({t.v->speed(), t.s->rpm(), t.s->engineLow->pitch, t.engineVolume(),
                       SoundRide::heard(t.s->wind.get()), t.s->gear()});
    }
    return out;
}

// Off the throttle into a half-second handbrake skid.
void skid(SoundRide& t) {
    t.v->throttleInput = 0.f;
    t.v->handbrakeInput = 1.f;
    t.r.h.seconds(0.5f);
    t.v->handbrakeInput = 0.f;
}

TEST(BikeSounds, TheEngineIdlesThenRevsUpThroughTheGearsAndDropsAtEachShift) {
    for (int bikeNo : {0, 4}) {
        SCOPED_TRACE(testing::Message() << "bike " << bikeNo);
        SoundRide t(bikeNo);
        ASSERT_TRUE(t.v && t.s);
        t.r.h.seconds(1.f);
        // Standing still: the idle, on the low loop only, off-throttle quiet.
        EXPECT_NEAR(t.s->rpm(), t.s->idleRpm, 60.f);
        EXPECT_TRUE(t.s->engineLow->isPlaying());
        EXPECT_NEAR(t.s->engineLow->pitch, t.s->idleRpm / t.s->lowLoopRpm, 0.03f);
        EXPECT_EQ(SoundRide::heard(t.s->engineHigh.get()), 0.f);
        const float idleVolume = t.engineVolume();
        EXPECT_GT(idleVolume, 0.1f);

        const auto run = accelerate(t, 25.f);
        ASSERT_GT(run.size(), 60u);
        int shifts = 0;
        size_t stintStart = 0;
        for (size_t i = 1; i < run.size(); ++i) {
            ASSERT_GE(run[i].gear, run[i - 1].gear) << "a downshift under full throttle at frame " << i;
            if (run[i].gear > run[i - 1].gear) {
                ++shifts;
                EXPECT_LT(run[i].rpm, 0.85f * run[i - 1].rpm)
                    << "no drop at the shift into gear " << run[i].gear + 1;
                // Through the gear just left, the revs climbed with the speed.
                if (i - stintStart > 20) {
                    EXPECT_GT(run[i - 1].rpm, run[stintStart + 10].rpm + 500.f);
                }
                stintStart = i;
            }
        }
        EXPECT_GE(shifts, 3);
        const Sample& last = run.back();
        EXPECT_GT(last.speed, 0.75f * t.v->wakeTopSpeed);
        EXPECT_GT(last.pitch, 2.f * t.s->idleRpm / t.s->lowLoopRpm);
        EXPECT_GT(t.s->engineHigh->volume, t.s->engineLow->volume);  // high revs: the hard loop
        const float onThrottle = last.engine;
        EXPECT_GT(onThrottle, idleVolume);

        // Off the throttle the engine goes quieter while the bike rolls on.
        t.v->throttleInput = 0.f;
        t.r.h.seconds(0.5f);
        EXPECT_GT(t.v->speed(), 0.5f * last.speed);
        EXPECT_LT(t.engineVolume(), 0.75f * onThrottle);
    }
}

TEST(BikeSounds, TheWindRisesWithSpeed) {
    SoundRide t(0);
    ASSERT_TRUE(t.v && t.s);
    t.r.h.seconds(0.5f);
    EXPECT_EQ(SoundRide::heard(t.s->wind.get()), 0.f);  // no wind standing still
    const auto run = accelerate(t, 25.f);
    Sample prev = run.front();
    for (const Sample& x : run) {
        if (x.speed < t.s->windMinSpeed + 10.f || x.speed < prev.speed + 10.f) continue;
        EXPECT_GT(x.wind, prev.wind) << "at " << x.speed << " km/h";
        prev = x;
    }
    EXPECT_GT(run.back().wind, 0.3f * t.s->windVolume);
}

TEST(BikeSounds, TheTyresScreechOnlyWhileTheySlide) {
    SoundRide t(0);
    ASSERT_TRUE(t.v && t.s);
    audio::AudioSource* skid = t.s->skid.get();
    ASSERT_NE(skid, nullptr);
    // Standing, with the rear wheel locked: nothing slides.
    t.v->handbrakeInput = 1.f;
    t.r.h.seconds(1.f);
    EXPECT_FALSE(skid->isPlaying());
    t.v->handbrakeInput = 0.f;
    // Riding straight on: the tyres roll.
    float loudest = 0.f;
    t.v->throttleInput = 1.f;
    for (int i = 0; i < 240; ++i) {
        t.r.h.frames(1);
        loudest = std::max(loudest, SoundRide::heard(skid));
    }
    EXPECT_EQ(loudest, 0.f);
    // The handbrake locks the rear wheel at speed: it slides and screeches.
    t.v->throttleInput = 0.f;
    t.v->handbrakeInput = 1.f;
    t.r.h.seconds(0.3f);
    EXPECT_GT(t.v->wheel(1).slip, t.s->skidMinSlip);
    EXPECT_GT(SoundRide::heard(skid), 0.2f * t.s->skidVolume);
    // Once the bike has stopped, the screech dies away.
    ASSERT_TRUE(t.r.h.runUntil([&] { return t.v->speed() < 1.f; }, 15.f));
    t.r.h.seconds(1.f);
    EXPECT_FALSE(skid->isPlaying());
}

TEST(BikeSounds, ALandingThudsHarderTheHarderItHitsAndNotAtAllForASmallBump) {
    SoundRide t(0);
    ASSERT_TRUE(t.v && t.s);
    t.r.h.seconds(1.f);
    struct Landing {
        float impact;
        size_t thuds;
        float volume;
    };
    std::vector<Landing> seen;
    for (float height : {0.25f, 0.9f, 2.5f, 6.f}) {
        const size_t from = t.recorded();
        ASSERT_TRUE(t.drop(height)) << "no touchdown from " << height << " m";
        const auto thuds = t.thumps(from);
        seen.push_back({t.v->lastLandingImpact(), thuds.size(), thuds.empty() ? 0.f : thuds[0].volume});
    }
    int quiet = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "impact " << seen[i].impact << " m/s");
        if (seen[i].impact < t.s->landingMinImpact) {
            ++quiet;
            EXPECT_EQ(seen[i].thuds, 0u);
            continue;
        }
        EXPECT_EQ(seen[i].thuds, 1u);
        if (i > 0 && seen[i - 1].thuds == 1) {
            ASSERT_GT(seen[i].impact, seen[i - 1].impact);
            EXPECT_GT(seen[i].volume, seen[i - 1].volume);
        }
    }
    EXPECT_EQ(quiet, 1);  // the smallest drop is a bump, the others are landings
    EXPECT_LE(seen.back().volume, t.s->landingVolume);
}

TEST(BikeSounds, EverythingIsSilentWithSoundsOff) {
    SoundRide t(0, /*sounds=*/0.f);
    ASSERT_TRUE(t.v && t.s);
    const size_t from = t.recorded();
    accelerate(t, 6.f);
    skid(t);
    ASSERT_TRUE(t.drop(4.f));  // a hard landing
    for (audio::AudioSource* a : t.loops()) EXPECT_EQ(SoundRide::heard(a), 0.f) << a->gameObject().name;
    const auto& played = t.r.h.world().system<audio::AudioSystem>().played;
    for (size_t i = from; i < played.size(); ++i)
        EXPECT_FALSE(played[i].source.find("Sounds/") != std::string::npos && played[i].volume > 0.f)
            << played[i].source << " played " << played[i].clip;

    // Turned on again, the engine is heard at once.
    t.r.h.prefs().SetFloat("GameSounds", 1.f);
    t.r.h.frames(1);
    EXPECT_GT(t.engineVolume(), 0.f);
}

TEST(BikeSounds, AnUnheardRidePlaysNothingAndIsHeardAtOnceAgainWithoutLateThuds) {
    SoundRide t(0);
    ASSERT_TRUE(t.v && t.s);
    accelerate(t, 3.f);
    ASSERT_GT(t.engineVolume(), 0.f);
    t.r.h.world().setPresenting(false);
    const size_t from = t.recorded();
    accelerate(t, 2.f);
    skid(t);
    const int landings = t.v->landings();
    ASSERT_TRUE(t.drop(4.f));  // a hard landing
    ASSERT_GT(t.v->landings(), landings);
    for (audio::AudioSource* a : t.loops()) EXPECT_FALSE(a->isPlaying()) << a->gameObject().name;
    const auto& played = t.r.h.world().system<audio::AudioSystem>().played;
    for (size_t i = from; i < played.size(); ++i)
        EXPECT_EQ(played[i].source.find("Sounds/"), std::string::npos) << played[i].source << " played " << played[i].clip;

    t.r.h.world().setPresenting(true);
    const size_t again = t.recorded();
    t.v->throttleInput = 1.f;
    t.r.h.frames(1);
    EXPECT_GT(t.engineVolume(), 0.f);
    t.r.h.seconds(0.5f);
    EXPECT_TRUE(t.thumps(again).empty());
}

TEST(BikeSounds, ThePauseHoldsEverySoundAndTheResumeGoesOnWhereItWas) {
    SoundRide t(0);
    ASSERT_TRUE(t.v && t.s);
    accelerate(t, 4.f);
    t.v->handbrakeInput = 1.f;
    t.r.h.seconds(0.2f);
    ASSERT_TRUE(t.s->skid->isPlaying());
    ASSERT_TRUE(t.s->wind->isPlaying());
    ASSERT_TRUE(t.r.h.click("Canvas/GamePlayPanel/Pause"));
    t.r.h.frames(1);
    ASSERT_TRUE(t.r.gm().IsGamePause);
    std::vector<float> at;
    for (audio::AudioSource* a : t.loops()) at.push_back(a->time());
    t.r.h.seconds(2.f);
    EXPECT_TRUE(t.s->paused());
    for (size_t i = 0; i < at.size(); ++i) {
        EXPECT_FALSE(t.loops()[i]->isPlaying()) << t.loops()[i]->gameObject().name;
        EXPECT_EQ(t.loops()[i]->time(), at[i]) << t.loops()[i]->gameObject().name;
    }
    ASSERT_TRUE(t.r.h.click("Canvas/PausePanel/Resume"));
    t.r.h.frames(1);
    EXPECT_FALSE(t.s->paused());
    EXPECT_GT(t.engineVolume(), 0.f);
    EXPECT_TRUE(t.s->wind->isPlaying());
}

TEST(BikeSounds, TheDriftOutAfterTheFinishScreechesAndTheStoppedEngineFallsSilent) {
    SoundRide t(0);
    ASSERT_TRUE(t.v && t.s);
    t.v->throttleInput = 1.f;
    ASSERT_TRUE(t.r.h.runUntil([&] { return t.r.gm().IsLevelComplete; }, 30.f));
    ASSERT_GT(t.engineVolume(), 0.f);
    // Past the finish the drift-out locks the rear wheel and slews the bike round.
    ASSERT_TRUE(t.r.h.runUntil([&] { return t.v->autoDrift; }, 6.f));
    bool screeched = false;
    ASSERT_TRUE(t.r.h.runUntil([&] {
        screeched = screeched || SoundRide::heard(t.s->skid.get()) > 0.5f * t.s->skidVolume;
        return !t.v->autoDrift;
    }, 20.f));
    EXPECT_TRUE(screeched);
    // The run is complete, so the drift-out switched the engine off.
    ASSERT_FALSE(t.v->engineRunning);
    t.r.h.frames(1);
    EXPECT_EQ(t.engineVolume(), 0.f);
    t.r.h.seconds(1.f);
    EXPECT_EQ(t.engineVolume(), 0.f);
    for (audio::AudioSource* a : t.loops()) EXPECT_FALSE(a->isPlaying()) << a->gameObject().name;
}

TEST(BikeSounds, AGearboxThatMakesNoSenseIsOneGearAndABikeWithoutAVehicleIsSilent) {
    testsupport::LogCapture log;
    engine::testing::Harness h{testsupport::gameOptions()};
    engine::GameObject* go = h.world().CreateGameObject("Odd");
    auto* s = go->AddComponent<BikeSounds>();
    s->gearShares = {0.5f, 0.3f, 1.f};
    auto* engine = h.world().CreateGameObject("Engine", &go->transform())->AddComponent<audio::AudioSource>();
    s->engineLow = engine;
    h.frames(3);
    EXPECT_EQ(s->gearShares, std::vector<float>{1.f});
    EXPECT_EQ(log.count(spdlog::level::warn, {"Odd", "gear shares"}), 1);
    EXPECT_EQ(log.count(spdlog::level::warn, {"Odd", "no vehicle controller"}), 1);
    EXPECT_FALSE(engine->isPlaying());
}

// The same ride through the mixer (silent, rendered here): the bike is
// heard, and the pause silences it.
TEST(BikeSounds, TheBikeIsHeardThroughTheMixerAndThePauseSilencesIt) {
    auto backend = std::make_unique<audio::MixerBackend>();
    audio::MixerBackend* al = backend.get();
    SoundRide t(0, 1.f, std::move(backend));
    ASSERT_TRUE(t.v && t.s);
    auto rms = [&](float seconds) {
        const auto pcm = al->renderSilent(static_cast<int>(seconds * audio::MixerBackend::kRate));
        double sum = 0;
        for (int16_t x : pcm) sum += double(x) * x;
        return pcm.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(pcm.size()));
    };
    t.r.h.seconds(0.5f);
    const double idle = rms(0.2f);
    EXPECT_GT(idle, 100.0);
    accelerate(t, 5.f);
    EXPECT_GT(rms(0.2f), idle);  // on the throttle, with the wind
    ASSERT_TRUE(t.r.h.click("Canvas/GamePlayPanel/Pause"));
    t.r.h.frames(2);
    rms(0.3f);  // let the pause button's click ring out
    EXPECT_LT(rms(0.2f), 1.0);
    ASSERT_TRUE(t.r.h.click("Canvas/PausePanel/Resume"));
    t.r.h.frames(2);
    rms(0.1f);
    EXPECT_GT(rms(0.2f), 100.0);
}

}  // namespace
