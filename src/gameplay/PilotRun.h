#pragma once
// What the headless pilots (one ride, or the career from the first screen)
// share: a game World on a data folder, the frame loop bounded by simulated
// seconds and frames, and the closing line with simulated seconds, wall-clock
// time in milliseconds to three significant digits, and how much faster than
// real time that was.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/World.h"

// What every headless run is given.
struct PilotRunOptions {
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;  // empty: the built-in assets folder
    uint64_t seed = 1;
    double maxSeconds = 900;  // simulated seconds before giving up
    long maxFrames = -1;      // frames before giving up (< 0: no limit)
    // Whether the frames count as seen (engine::World::presenting); the
    // headless commands turn it off, which changes nothing in the ride.
    bool presenting = true;
};

// A World with every game type, on `dataDir`; an empty `assetsDir` is the built-in one.
std::unique_ptr<engine::World> makePilotWorld(const std::filesystem::path& dataDir,
                                              const std::filesystem::path& assetsDir, uint64_t seed);
inline std::unique_ptr<engine::World> makePilotWorld(const PilotRunOptions& o) {
    auto world = makePilotWorld(o.dataDir, o.assetsDir, o.seed);
    world->setPresenting(o.presenting);
    return world;
}

struct PilotLoop {
    long frames = 0;
    double wallSeconds = 0;       // wall-clock time of the timed frames
    double simulatedSeconds = 0;  // game time (unscaled) when the clock stopped
};
// Runs frames at 1/60 s, calling `beforeFrame` before each, until it returns
// false, the game quits, or `maxSeconds` of game time or `maxFrames` frames
// (< 0: no limit) have passed; then sends the quit to the game. The clock
// runs from the first frame until then, quit included; or, when `timed` is
// given, it stops before the first frame for which `timed` (asked after
// `beforeFrame`) returns false, and the frames after it run untimed.
PilotLoop runPilotFrames(engine::World& world, const std::function<bool()>& beforeFrame,
                         double maxSeconds, long maxFrames, const std::function<bool()>& timed = {});

// The same for a pilot (beforeFrame(), done()): runs until it is done.
template <class Pilot>
PilotLoop runPilot(engine::World& world, Pilot& pilot, double maxSeconds, long maxFrames,
                   const std::function<bool()>& timed = {}) {
    return runPilotFrames(
        world,
        [&] {
            if (pilot.done()) return false;
            pilot.beforeFrame();
            return true;
        },
        maxSeconds, maxFrames, timed);
}

std::string pilotTimes(double simulatedSeconds, double wallSeconds);
// A positive value to three significant digits, without an exponent
// (1234 -> "1230", 31.24 -> "31.2", 0.4567 -> "0.457").
std::string threeSignificant(double v);
