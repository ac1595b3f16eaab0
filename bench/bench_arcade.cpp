// The arcade ride on the waypoint loops, headless, as the game runs it.
//
// BM_ArcadeRace/Level_N: each iteration is one
//   `stuntbike --headless --autopilot --scene Level_N` run in process
//   (runArcadePilot, the function the command calls: the World's making, the
//   scene's load, the start sequence and the race's laps with the arcade
//   autopilot on the on-screen pedals and the steering axis). The counter
//   game_realtime_factor is the figure the game prints at the end of such a
//   run ("... (NNNx real time)": simulated seconds over the wall-clock time of
//   its frame loop), the median over the iterations; simulated_s is the race's
//   length in game seconds and laps the laps ridden.
// BM_ArcadeFrame/Level_N: the cost of one frame of that ride (the pilot's look
//   at the scene, then World::step at 1/60 s: physics steps, the bike, the
//   tracker, the HUD, the decorations), per iteration one frame, in a scene
//   loaded before the timing; a finished race is loaded again outside the
//   timing. frames_per_second is one core's rate.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <regex>
#include <spdlog/spdlog.h>
#include <sstream>
#include <string>
#include <vector>

#include "gameplay/ArcadePilot.h"
#include "gameplay/PilotRun.h"

namespace {

namespace fs = std::filesystem;

fs::path tempDir(const char* what) {
    std::random_device rd;
    const fs::path p = fs::temp_directory_path() /
                       ("sb-bench-" + std::string(what) + "-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(p);
    return p;
}

double number(const std::string& log, const std::regex& re) {
    std::smatch m;
    return std::regex_search(log, m, re) ? std::stod(m[1].str()) : 0.0;
}

void BM_ArcadeRace(benchmark::State& state, std::string scene) {
    spdlog::set_level(spdlog::level::warn);
    static const std::regex factorRe(R"(\(([0-9.]+)x real time\))");
    static const std::regex simRe(R"(simulated ([0-9.]+) s)");
    std::vector<double> factors;
    double simulated = 0;
    int laps = 0;
    bool allCompleted = true;
    for (auto _ : state) {
        const fs::path data = tempDir("arcade-data");
        ArcadeRun run;
        run.dataDir = data;
        run.scene = scene;
        run.maxSeconds = 900;
        std::ostringstream out;
        allCompleted = runArcadePilot(run, out) == 0 && allCompleted;
        const std::string log = out.str();
        factors.push_back(number(log, factorRe));
        simulated = number(log, simRe);
        laps = 0;
        for (size_t at = log.find("] lap "); at != std::string::npos; at = log.find("] lap ", at + 1)) ++laps;
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    std::sort(factors.begin(), factors.end());
    state.counters["game_realtime_factor"] = factors.empty() ? 0 : factors[factors.size() / 2];
    state.counters["simulated_s"] = simulated;
    state.counters["laps"] = laps;
    if (!allCompleted) state.SkipWithError("a run did not finish its laps");
}

void BM_ArcadeFrame(benchmark::State& state, std::string scene) {
    spdlog::set_level(spdlog::level::warn);
    const fs::path data = tempDir("arcade-frame");
    auto world = makePilotWorld(data, {}, 1);
    std::ostringstream out;
    auto pilot = std::make_unique<ArcadePilot>(*world, out);
    if (!world->scenes().start(scene)) {
        state.SkipWithError("the scene does not load");
        return;
    }
    long frames = 0;
    for (auto _ : state) {
        if (pilot->done()) {
            state.PauseTiming();
            world->scenes().LoadScene(scene);
            world->step(1.f / 60.f);
            pilot = std::make_unique<ArcadePilot>(*world, out);
            state.ResumeTiming();
        }
        pilot->beforeFrame();
        world->step(1.f / 60.f);
        ++frames;
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    world.reset();
    std::error_code ec;
    fs::remove_all(data, ec);
}

void registerAll() {
    for (const char* scene : {"Level_1", "Level_2", "Level_3", "Level_4"}) {
        benchmark::RegisterBenchmark((std::string("BM_ArcadeRace/") + scene).c_str(), BM_ArcadeRace, std::string(scene))
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_ArcadeFrame/") + scene).c_str(), BM_ArcadeFrame, std::string(scene))
            ->Unit(benchmark::kMicrosecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
