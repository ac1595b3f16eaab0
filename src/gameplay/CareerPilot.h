#pragma once
// Plays the career from the first screen like a player would: agrees to the
// privacy notice, opens the career pane, starts the newest open course, goes
// through the garage, rides the course with the ride autopilot, leaves the
// result by next, and does it again until `courses` courses are completed.
// It only presses buttons a player can press (and the ride autopilot only
// holds the on-screen controls), so a finished run proves the whole loop.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "engine/World.h"
#include "gameplay/Autopilot.h"

class CareerPilot {
public:
    CareerPilot(engine::World& world, std::ostream& out, int courses)
        : world_(world), out_(out), courses_(courses) {}

    // Looks at the screen and presses what comes next; call once before each frame.
    void beforeFrame();
    bool done() const { return done_; }
    // Every course asked for was completed.
    bool completed() const { return completedCourses_ >= courses_; }
    int completedCourses() const { return completedCourses_; }

private:
    void say(const std::string& what);
    bool press(const std::string& path);
    bool usable(const std::string& path) const;
    void menu();

    engine::World& world_;
    std::ostream& out_;
    int courses_ = 1;
    int completedCourses_ = 0;
    std::string scene_;
    std::unique_ptr<Autopilot> ride_;
    int startedCourse_ = -1;  // 1-based level number pressed on the career pane
    double waitUntil_ = 0;    // no presses before this game time (a screen is still fading in)
    bool raceStarted_ = false;  // pressed the garage's start; the ride loads a moment later
    bool done_ = false;
};

struct CareerRun {
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;  // empty: the built-in assets folder
    int courses = 1;
    uint64_t seed = 1;
    double maxSeconds = 3600;  // simulated seconds before giving up
    long maxFrames = -1;       // frames before giving up (< 0: no limit)
};

// Runs the career headless from "Splash"; prints one line per scene change and
// per result, then the simulated and wall-clock time. 0 when every course was
// completed.
int runCareer(const CareerRun& run, std::ostream& out);
