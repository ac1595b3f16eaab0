// What recording and replaying a ride cost, in the game's own "GamePlay"
// scene headless at 60 frames a second, the autopilot at the controls.
//
// BM_RecorderStepVsRideStep/N: first the autopilot rides course N to its
//   result; `ride_step_us` is the wall-clock time of that ride's frame loop
//   divided by its physics steps (everything the ride does, per step). Then,
//   in a freshly loaded GamePlay scene, the recorder's per-step work
//   (ReplayRecorder::stepInputs: reading the bike's four inputs and the
//   nitro control, appending them, and every poseEvery steps the body's
//   pose) is called 200,000 times on the scene's bike; `recorder_ns` is one
//   call, and `recorder_share_pct` its share of the ride's step. The
//   recorder's per-frame work (one frame length appended) is left out; it is
//   less than one step's.
//
// BM_ReplayVsRide/N: the autopilot's ride of course N up to its result, and
//   the re-simulation of the replay it kept (ReplayPlayer, fresh World),
//   each as a real-time factor (simulated seconds over wall-clock seconds of
//   the frame loop); `replay_over_ride` is the replay's wall time over the
//   ride's per simulated second (1: as fast; the replay has no autopilot to
//   run, so it is usually a little faster); medians of the iterations, each
//   iteration running the ride and then its replay. `bytes` is the kept replay file,
//   `bytes_per_min` that per minute of the recorded frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <spdlog/spdlog.h>
#include <sstream>

#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "gameplay/Autopilot.h"
#include "gameplay/BestRuns.h"
#include "gameplay/GameManager.h"
#include "gameplay/PilotRun.h"
#include "gameplay/ReplayPlayer.h"
#include "gameplay/ReplayRecorder.h"
#include "gameplay/BikeLink.h"
#include "prefs/PrefsStore.h"
#include "vehicle_kit/VehicleController.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

struct Ride {
    double wall = 0, simulated = 0;
    long steps = 0;
    std::optional<replay::Replay> best;
    uintmax_t bytes = 0;
};

// The autopilot rides course `course` on bike 0 to its result in a World on `data`.
Ride ride(const fs::path& data, int course) {
    Ride r;
    auto game = makePilotWorld(data, {}, 1);
    engine::World& w = *game;
    w.prefs().SetInt(keys::LevelNumber, course);
    w.prefs().SetInt(keys::BikeCostume, 0);
    w.prefs().SetInt(keys::ShowTutorial, 1);
    if (!w.scenes().start("GamePlay")) return r;
    std::ostringstream log;
    Autopilot pilot(w, log);
    const PilotLoop loop = runPilot(w, pilot, 900, -1, [] {
        const ReplayRecorder* rec = ReplayRecorder::instance.get();
        return rec && !rec->closed();
    });
    r.wall = loop.wallSeconds;
    r.simulated = loop.simulatedSeconds;
    std::string why;
    w.fileJobs().waitIdle();  // the kept files are written on a worker, after the clock stopped
    r.best = bestruns::load(data, course, 0, &why);
    // The recorded steps are the ride's up to its result, where the clock stopped.
    if (r.best) r.steps = static_cast<long>(r.best->steps.size());
    std::error_code ec;
    r.bytes = fs::file_size(bestruns::bestFile(data, course, 0), ec);
    return r;
}

struct TempData {
    fs::path path;
    TempData() {
        std::random_device rd;
        path = fs::temp_directory_path() / ("stuntbike-bench-replay-" + std::to_string(rd()));
        fs::create_directories(path);
    }
    ~TempData() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

void BM_RecorderStepVsRideStep(benchmark::State& state) {
    spdlog::set_level(spdlog::level::off);
    const int course = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TempData data;
        // The ride's step: up to the result, where the recording closes.
        const Ride r = ride(data.path, course);
        if (r.steps <= 0) {
            state.SkipWithError("the ride did not run");
            return;
        }
        double recorderNs = 0;
        {
            TempData fresh;
            auto game = makePilotWorld(fresh.path, {}, 1);
            engine::World& w = *game;
            w.prefs().SetInt(keys::LevelNumber, course);
            w.scenes().start("GamePlay");
            w.step(1.f / 60.f);
            auto* v = dynamic_cast<vehicle_kit::VehicleController*>(bikelink::findVehicle(w));
            ReplayRecorder* rec = ReplayRecorder::instance.get();
            if (!v || !rec) {
                state.SkipWithError("no bike or recorder");
                return;
            }
            constexpr int kCalls = 200000;
            const auto t0 = Clock::now();
            for (int i = 0; i < kCalls; ++i) {
                v->steerInput = static_cast<float>(i % 7) * 0.1f;  // a new run of inputs now and then
                rec->stepInputs(*v);
            }
            recorderNs = secondsSince(t0) * 1e9 / kCalls;
            benchmark::DoNotOptimize(rec->tape().steps.data());
        }
        const double stepUs = r.wall * 1e6 / static_cast<double>(r.steps);
        state.counters["ride_step_us"] = stepUs;
        state.counters["recorder_ns"] = recorderNs;
        state.counters["recorder_share_pct"] = 100.0 * recorderNs / (stepUs * 1000.0);
    }
}
BENCHMARK(BM_RecorderStepVsRideStep)->Arg(2)->Arg(15)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReplayVsRide(benchmark::State& state) {
    spdlog::set_level(spdlog::level::off);
    const int course = static_cast<int>(state.range(0));
    std::vector<double> rideX, replayX, ratio;
    for (auto _ : state) {
        TempData data;
        const Ride r = ride(data.path, course);
        if (!r.best) {
            state.SkipWithError("the ride kept no best run");
            return;
        }
        double replayWall = 0, replaySim = 0;
        bool same = false;
        {
            TempData fresh;
            auto game = makePilotWorld(fresh.path, {}, 1);
            ReplayPlayer p(*game, *r.best);
            std::string why;
            if (!p.start(why)) {
                state.SkipWithError(why.c_str());
                return;
            }
            const auto t0 = Clock::now();
            while (!p.finished()) p.stepFrame();
            replayWall = secondsSince(t0);
            same = p.same();
        }
        for (float d : r.best->frames) replaySim += d;
        if (!same) state.SkipWithError("the replay did not end as recorded");
        rideX.push_back(r.simulated / r.wall);
        replayX.push_back(replaySim / replayWall);
        ratio.push_back((replayWall / replaySim) / (r.wall / r.simulated));
        state.counters["bytes"] = static_cast<double>(r.bytes);
        state.counters["bytes_per_min"] = static_cast<double>(r.bytes) * 60.0 / replaySim;
    }
    // The medians over the iterations.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["ride_realtime_x"] = median(rideX);
    state.counters["replay_realtime_x"] = median(replayX);
    state.counters["replay_over_ride"] = median(ratio);
}
BENCHMARK(BM_ReplayVsRide)->DenseRange(0, 16, 1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
