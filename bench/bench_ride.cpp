// A 60-second scripted ride on the longest course, headless at 60 frames a
// second: the cost of one fixed step of the whole ride (frame loop, the bike,
// course triggers, physics) against Bullet's step, and how many times faster
// than real time the ride runs on one core. The bike's wheels are simulated
// inside Bullet's step (as Bullet's own vehicles are); their share is
// reported too, as is the ratio with them counted outside.
#include <benchmark/benchmark.h>

#include <chrono>
#include <spdlog/spdlog.h>

#include "course/CourseBuilder.h"
#include "course/ScriptedRider.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "physics/PhysicsWorld.h"
#include "testing/Harness.h"
#include "vehicle_kit/VehicleController.h"

namespace {

void BM_Ride60s(benchmark::State& state, const char* coursePath) {
    spdlog::set_level(spdlog::level::warn);
    engine::testing::Harness h;
    std::string err;
    auto* root = course::BuildCourse(h.world(), coursePath, nullptr, err);
    if (!root) {
        state.SkipWithError(err.c_str());
        return;
    }
    auto* c = root->GetComponent<course::Course>();
    auto t = h.world().assets().load<engine::Template>("templates/bikes/bike0.json", err);
    auto* bike = h.world().Instantiate(*t, c->spawn->transform().position(), c->spawn->transform().rotation());
    auto* vc = bike->GetComponent<vehicle_kit::VehicleController>();
    course::ScriptedRider rider(*c, *vc);
    auto& pw = physics::PhysicsWorld::of(h.world());
    const int frames = 60 * 60;
    double wall = 0, bullet = 0, system = 0, wheels = 0;
    uint64_t steps = 0, laps = 0;
    for (auto _ : state) {
        rider.restart();
        const uint64_t s0 = pw.steps;
        const auto b0 = pw.bulletTime;
        const auto y0 = pw.systemTime;
        const auto a0 = pw.stepActionTime;
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            if (rider.done() || bike->transform().position().y < -20.f) {
                rider.restart();
                ++laps;
            }
            rider.step();
            h.frames(1);
        }
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        bullet += std::chrono::duration<double>(pw.bulletTime - b0).count();
        system += std::chrono::duration<double>(pw.systemTime - y0).count();
        wheels += std::chrono::duration<double>(pw.stepActionTime - a0).count();
        steps += pw.steps - s0;
    }
    const double perStep = wall / double(steps) * 1e6;
    const double bulletPerStep = bullet / double(steps) * 1e6;
    state.counters["us_per_step"] = perStep;
    state.counters["bullet_us_per_step"] = bulletPerStep;
    state.counters["whole_over_bullet"] = perStep / bulletPerStep;
    const double wheelsPerStep = wheels / double(steps) * 1e6;
    state.counters["wheels_us_per_step"] = wheelsPerStep;
    state.counters["whole_over_bullet_without_wheels"] = perStep / (bulletPerStep - wheelsPerStep);
    // The physics system's whole step (Bullet plus syncing, write-back and contacts).
    state.counters["physics_us_per_step"] = system / double(steps) * 1e6;
    state.counters["realtime_factor"] = 60.0 * double(state.iterations()) / wall;
    state.counters["restarts"] = double(laps) / double(state.iterations());
}

BENCHMARK_CAPTURE(BM_Ride60s, course3, "courses/course3.json")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ride60s, course1, "courses/course1.json")->Unit(benchmark::kMillisecond);

}  // namespace
