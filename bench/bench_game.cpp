// The headless game's own real-time factor: each iteration is one
// `stuntbike --headless --autopilot --course N` run (N: every course of the
// GamePlay spawner's list), in process (runAutopilot,
// the function the command calls: the GamePlay scene, its course and bike,
// the autopilot working the on-screen controls, through the finish and the
// result panel to the press of its button that leaves the ride). The counter
// is the figure the game prints at the end of such a run ("... (NNNx real
// time)": simulated seconds over the wall-clock time of the frame loop up to
// that press; the menu the press loads is not timed), the median over the
// iterations. The benchmark's own time per iteration also holds the World's
// making, the GamePlay scene's load and the menu's.
//
// "long10x" rides course 3 ten times over (bench/LongCourse.h), a bench
// fixture, not a career course. For the game binary itself:
//   build/bench/bench_game --long-course-assets=DIR   writes the assets folder, then
//   build/stuntbike --headless --autopilot --course 0 --seconds 3000 --assets-dir DIR
// (scripts/bench_game.sh does both and runs every course).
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

#include "LongCourse.h"
#include "gameplay/Autopilot.h"
#include "gameplay/RideLists.h"

namespace {

namespace fs = std::filesystem;

fs::path tempDir(const char* what) {
    std::random_device rd;
    const fs::path p =
        fs::temp_directory_path() / ("sb-bench-" + std::string(what) + "-" + std::to_string(::getpid()) + "-" +
                                     std::to_string(rd()));
    fs::create_directories(p);
    return p;
}

// The number in "(NNNx real time)".
double reportedFactor(const std::string& log) {
    static const std::regex re(R"(\(([0-9.]+)x real time\))");
    std::smatch m;
    return std::regex_search(log, m, re) ? std::stod(m[1].str()) : 0.0;
}

void BM_GameAutopilot(benchmark::State& state, int course, bool longCourse) {
    spdlog::set_level(spdlog::level::warn);
    fs::path assets;
    if (longCourse) {
        assets = tempDir("long-course");
        if (!bench::longCourseAssets(STUNTBIKE_ASSETS_DIR, assets)) {
            state.SkipWithError("cannot write the long course");
            return;
        }
    }
    std::vector<double> factors;
    double simulated = 0;
    bool allCompleted = true;
    for (auto _ : state) {
        const fs::path data = tempDir("game-data");
        AutopilotRun run;
        run.dataDir = data;
        run.assetsDir = assets;
        run.course = course;
        run.maxSeconds = longCourse ? 3000 : 900;
        run.presenting = false;  // as the command runs it
        std::ostringstream out;
        const int code = runAutopilot(run, out);
        allCompleted = allCompleted && code == 0;
        factors.push_back(reportedFactor(out.str()));
        static const std::regex sim(R"(simulated ([0-9.]+) s)");
        std::smatch m;
        const std::string log = out.str();
        if (std::regex_search(log, m, sim)) simulated = std::stod(m[1].str());
        std::error_code ec;
        fs::remove_all(data, ec);
    }
    if (!assets.empty()) {
        std::error_code ec;
        fs::remove_all(assets, ec);
    }
    std::sort(factors.begin(), factors.end());
    state.counters["game_realtime_factor"] = factors.empty() ? 0 : factors[factors.size() / 2];
    state.counters["best_realtime_factor"] = factors.empty() ? 0 : factors.back();
    state.counters["simulated_s"] = simulated;
    if (!allCompleted) state.SkipWithError("a run did not complete the course");
}

// Every course of the spawner's list, by level number, and the long one.
void registerCourses() {
    const auto lists = readRideLists(STUNTBIKE_ASSETS_DIR);
    const int courses = lists ? lists->courses : 0;
    for (int n = 0; n < courses; ++n)
        benchmark::RegisterBenchmark(("BM_GameAutopilot/course" + std::to_string(n)).c_str(), BM_GameAutopilot, n,
                                     false)
            ->Iterations(7)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GameAutopilot/long10x", BM_GameAutopilot, 0, true)
        ->Iterations(5)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string flag = "--long-course-assets=";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind(flag, 0) == 0) {
            const fs::path dir = a.substr(flag.size());
            if (!bench::longCourseAssets(STUNTBIKE_ASSETS_DIR, dir)) return 1;
            return 0;
        }
    }
    registerCourses();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
