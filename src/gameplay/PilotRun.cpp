/*
 * Builds a world for an unattended run and steps it in fixed frames without waiting for real time,
 * measuring both clocks as it goes. runPilotFrames returns the frame count and the two durations,
 * which pilotTimes can turn into text.
 */
#include "gameplay/PilotRun.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "foundation/GameTypes.h"

std::unique_ptr<engine::World> makePilotWorld(const std::filesystem::path& dataDir,
                                              const std::filesystem::path& assetsDir, uint64_t seed) {
    engine::WorldConfig cfg;
    cfg.dataDir = dataDir;
    cfg.seed = seed;
    // An empty path keeps the default assets directory of WorldConfig.
    if (!assetsDir.empty()) cfg.assetsDir = assetsDir;
    return makeGameWorld(std::move(cfg));
}

// maxSeconds limits simulated time, and a negative maxFrames means no frame limit. When
// beforeFrame returns false the run ends before that frame is stepped or counted.
PilotLoop runPilotFrames(engine::World& world, const std::function<bool()>& beforeFrame,
                         double maxSeconds, long maxFrames, const std::function<bool()>& timed) {
    constexpr float kDelta = 1.f / 60.f;
    const auto wallStart = std::chrono::steady_clock::now();
    PilotLoop loop;
    bool clockRuns = true;
    // Takes both readings together and only once, so they cover the same stretch. After timed
    // first returns false, later frames still run and count but add no time.
    auto stopClock = [&] {
        if (!clockRuns) return;
        clockRuns = false;
        loop.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        loop.simulatedSeconds = world.time().unscaledTime;
    };
    while (world.time().unscaledTime < maxSeconds && (maxFrames < 0 || loop.frames < maxFrames) &&
           !world.platform().quitRequested) {
        if (!beforeFrame()) break;
        if (timed && !timed()) stopClock();
        world.step(kDelta);
        ++loop.frames;
    }
    world.sendApplicationQuit();
    // Does nothing if the clock was stopped earlier; otherwise the measured time includes the quit
    // handling.
    stopClock();
    return loop;
}

std::string threeSignificant(double v) {
    if (!(v > 0) || !std::isfinite(v)) return "0";
    const int magnitude = static_cast<int>(std::floor(std::log10(v)));
    const double unit = std::pow(10.0, magnitude - 2);
    double r = std::round(v / unit) * unit;
    // Rounding may carry into the next decade (999.6 -> 1000).
    const int m = static_cast<int>(std::floor(std::log10(r)));
    const int decimals = m >= 2 ? 0 : 2 - m;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
    return buf;
}

std::string pilotTimes(double simulatedSeconds, double wallSeconds) {
    char buf[160];
    const double ms = wallSeconds * 1000.0;
    std::snprintf(buf, sizeof buf, "simulated %.2f s, wall-clock %s ms", simulatedSeconds,
                  threeSignificant(ms).c_str());
    std::string s = buf;
    // Guards the division: without any measured time the speed factor is left out.
    if (wallSeconds > 0) s += " (" + threeSignificant(simulatedSeconds / wallSeconds) + "x real time)";
    return s;
}
