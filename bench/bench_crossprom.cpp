// The game's headless frame (World::step at 1/60 s) in the ride scene
// "GamePlay" while the cross-promotion object, carried over from the menu,
// waits on the network. Three situations:
//   Offline   no database address: nothing is sent
//   Stalled   the database accepts the reads and never answers (the reads
//             stay open on the worker thread for the whole run)
//   SlowFile  the records arrived and a 2 MB promotion video is downloading
//             at 20 kB/s for the whole run
// It times the game (the whole frame: physics, the ride's components, the
// cross-promotion's Update that polls the worker), not the server; the
// bike stands at the start with the clock running (physics every step). Counters:
// the slowest frame seen (max_us) next to the mean.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spdlog/spdlog.h>
#include <thread>

#include "PromoServer.h"
#include "engine/Time.h"
#include "foundation/GameTypes.h"
#include "gameplay/GameManager.h"
#include "sdk/RealtimeDatabase.h"
#include "services/CrossPromController.h"

namespace {

namespace fs = std::filesystem;
enum class Net { Offline, Stalled, SlowFile };

void BM_RideFrameWithCrossPromotion(benchmark::State& state, Net net) {
    spdlog::set_level(spdlog::level::err);
    const fs::path dir = fs::temp_directory_path() / ("sb-bench-crossprom-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "files");
    std::ofstream(dir / "files" / "clip.mp4", std::ios::binary) << std::string(2u << 20, 'v');

    promo::PromoServer server;
    server.setFilesDir(dir / "files");
    if (net != Net::Offline) {
        server.start();
        server.setTree({{"addtype", {{"native", 1}, {"numOfAdsToShow", 1}}},
                        {"nativeads",
                         {{"native1",
                           {{"m_Name", "Clip"}, {"m_ImageUrls", server.baseUrl() + "/files/clip.mp4"}}}}}});
        server.setMode(net == Net::Stalled ? promo::Mode::Stall : promo::Mode::Ok);
        server.setModeFor("/files/clip.mp4", promo::Mode::Slow);
        server.slowBytesPerSecond = 20000;
        setenv(sdk::RealtimeDatabase::kUrlEnv, server.baseUrl().c_str(), 1);
    } else {
        unsetenv(sdk::RealtimeDatabase::kUrlEnv);
    }
    {
        engine::WorldConfig cfg;
        cfg.dataDir = dir / "data";
        auto world = makeGameWorld(std::move(cfg));
        world->platform().reachability = engine::Reachability::ViaLocalArea;
        world->scenes().start("MainMenu");
        // Let the reads (and, with SlowFile, the download) begin.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        auto begun = [&] {
            if (net == Net::Offline) return true;
            if (net == Net::Stalled) return server.totalRequests() >= 3;
            return server.requests("/files/clip.mp4") > 0;
        };
        while (!begun() && std::chrono::steady_clock::now() < until) {
            world->step(1.f / 60.f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!begun()) state.SkipWithError("the network requests did not begin");
        world->scenes().LoadScene("GamePlay");
        for (int i = 0; i < 10; ++i) world->step(1.f / 60.f);
        // Past the first run's tutorial, so the bike is riding (the clock runs).
        if (GameManager* gm = GameManager::_instance.get()) gm->OnButtonLetsPlay();
        for (int i = 0; i < 120; ++i) world->step(1.f / 60.f);
        if (world->time().timeScale <= 0.f || world->scenes().GetActiveScene().name != "GamePlay" ||
            !GameManager::_instance)
            state.SkipWithError("the ride did not start");
        state.counters["objects"] = static_cast<double>(world->objectCount());
        double worst = 0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            world->step(1.f / 60.f);
            worst = std::max(worst, std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        }
        state.counters["max_us"] = worst;
        state.counters["still_waiting"] =
            CrossPromController::instance && CrossPromController::instance->updateRunning() ? 1 : 0;
    }
    server.stop();
    unsetenv(sdk::RealtimeDatabase::kUrlEnv);
    fs::remove_all(dir);
}

BENCHMARK_CAPTURE(BM_RideFrameWithCrossPromotion, Offline, Net::Offline)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK_CAPTURE(BM_RideFrameWithCrossPromotion, Stalled, Net::Stalled)->Unit(benchmark::kMicrosecond)->Iterations(3000);
BENCHMARK_CAPTURE(BM_RideFrameWithCrossPromotion, SlowFile, Net::SlowFile)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace
