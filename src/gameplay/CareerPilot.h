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
#include <utility>
#include <vector>

#include "engine/World.h"
#include "ui/Button.h"
#include "gameplay/Autopilot.h"
#include "gameplay/PilotRun.h"

class CareerPilot {
public:
    // `buy`: in the garage, first buy the cheapest bike the cash covers, if any.
    CareerPilot(engine::World& world, std::ostream& out, int courses, bool buy = false)
        : world_(world), out_(out), courses_(courses), buy_(buy) {}

    // Looks at the screen and presses what comes next; call once before each frame.
    void beforeFrame();
    bool done() const { return done_; }
    // Every course asked for was completed.
    bool completed() const { return completedCourses_ >= courses_; }
    int completedCourses() const { return completedCourses_; }

private:
    void say(const std::string& what);
    bool press(const std::string& path);
    bool usable(const std::string& path);
    void menu();
    // Looks through the garage's bikes and buys the cheapest one it can;
    // true while that is still going on.
    bool shop();

    engine::World& world_;
    std::ostream& out_;
    int courses_ = 1;
    int completedCourses_ = 0;
    std::string scene_;
    std::unique_ptr<Autopilot> ride_;
    int startedCourse_ = -1;  // 1-based level number pressed on the career pane
    double waitUntil_ = 0;    // no presses before this game time (a screen is still fading in)
    bool raceStarted_ = false;  // pressed the garage's start; the ride loads a moment later
    bool buy_ = false;
    std::vector<ui::Button*> reachable_;  // the buttons a player could press this frame
    uint64_t reachableFrame_ = 0;
    bool reachableKnown_ = false;
    // Shopping in the garage: look at every bike once (Next round the list),
    // then step to the cheapest one Buy takes and buy it.
    enum class Shop { Idle, Looking, Going, Done } shop_ = Shop::Idle;
    std::vector<std::pair<std::string, int>> seen_;  // bike name, price (-1: cannot buy)
    int goal_ = -1, steps_ = 0;
    bool done_ = false;
};

struct CareerRun : PilotRunOptions {
    CareerRun() { maxSeconds = 3600; }
    int courses = 1;
    bool buy = false;  // buy the cheapest bike the cash covers in the garage
};

// Runs the career headless from "Splash"; prints one line per scene change and
// per result, then the simulated and wall-clock time. 0 when every course was
// completed.
int runCareer(const CareerRun& run, std::ostream& out);
