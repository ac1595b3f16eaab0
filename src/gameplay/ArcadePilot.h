#pragma once
// Rides a waypoint loop ("Level_1".."Level_4") like a player would: it holds
// the on-screen Gas and Brake pedals and the "Horizontal" steering axis, and
// otherwise only looks at the scene (the bike's pose and speed, the route's
// waypoints, the lap label, the race clock and the wrong-way warning). It
// never moves the bike itself, so finished laps prove the loop, its line and
// the bike.
//
// It waits for the start sequence (the rider's own camera), rides to the line
// and round the loop, and prints a line per event:
//   [t s] riding
//   [t s] race started
//   [t s] lap 1 of 2: 00 : 41 (40.73 s)
//   [t s] wrong way at waypoint 57
//   [t s] right way again at waypoint 55
//   [t s] race complete: 01 : 22
// Asked to (turnBackAt), it turns the bike round once at a waypoint during
// the first lap, rides the wrong way for a while and turns round again.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/World.h"
#include "gameplay/PilotRun.h"

class player_movement;
namespace ui {
class Button;
}

class ArcadePilot {
public:
    struct Options {
        int turnBackAt = -1;           // waypoint at which to ride the wrong way (< 0: never)
        float wrongWaySeconds = 4.f;   // how long to ride it
        float maxSpeedShare = 1.f;     // ride at most this share of the bike's top speed
    };
    ArcadePilot(engine::World& world, std::ostream& out) : ArcadePilot(world, out, Options{}) {}
    ArcadePilot(engine::World& world, std::ostream& out, Options options);

    // Looks at the scene and works the controls; call once before each frame.
    void beforeFrame();
    // The race is over (every lap ridden), or the scene cannot be ridden.
    bool done() const { return done_; }
    bool completed() const { return completed_; }

    int lapsRidden() const { return static_cast<int>(lapTimes_.size()); }
    const std::vector<double>& lapTimes() const { return lapTimes_; }
    int wrongWayEvents() const { return wrongWays_; }
    bool raceStarted() const { return started_; }
    // The waypoint the pilot is nearest to (its own reckoning).
    int nearestWaypoint() const { return static_cast<int>(near_); }
    // Why the scene cannot be ridden (empty when it can).
    const std::string& problem() const { return problem_; }

private:
    enum class Mode { Waiting, Riding, Slowing, TurningBack, Backwards, TurningAgain, Finished };
    void say(const std::string& what);
    bool look();  // finds the bike, the route and the controls; false when they are missing
    void pedal(ui::Button* b, bool down);
    void steerTowards(const engine::Vec3& point, float gain = 1.f);
    void ride();
    void watch();
    // The point `ahead` metres along the route (backwards when negative) from
    // the bike's nearest place on it.
    engine::Vec3 along(float ahead) const;
    // The sharpest bend (the smallest radius) within `distance` metres ahead.
    float tightestRadius(float distance) const;
    // The fastest speed at which the bike turns on a circle of `radius`.
    float speedForRadius(float radius) const;
    void updateNearest();
    float yaw() const;

    engine::World& world_;
    std::ostream& out_;
    Options opt_;
    Mode mode_ = Mode::Waiting;
    player_movement* bike_ = nullptr;
    engine::Ref<engine::GameObject> bikeObject_;
    ui::Button* gas_ = nullptr;
    ui::Button* brake_ = nullptr;
    engine::GameObject* playerCam_ = nullptr;
    engine::GameObject* wrongWay_ = nullptr;
    engine::GameObject* line_ = nullptr;
    engine::GameObject* lapLabel_ = nullptr;
    engine::GameObject* clock_ = nullptr;
    uint64_t lookedAt_ = 0;  // the structure version the pointers above are of

    std::vector<engine::Vec3> route_;    // waypoint positions
    std::vector<float> distance_;        // metres along the route to each waypoint
    float loop_ = 0.f;                   // metres a lap
    size_t near_ = 0;
    float nearT_ = 0.f;                  // fraction from waypoint near_ to the next

    bool started_ = false;
    bool wrongShown_ = false;
    bool wrongArmed_ = false;  // the warning has been hidden once (the start shows it)
    int wrongWays_ = 0;
    bool turnedBack_ = false;
    double modeSince_ = 0;
    double lapStart_ = 0;
    float lineSide_ = 0.f;
    std::vector<double> lapTimes_;
    std::string lastLap_;
    bool done_ = false;
    bool completed_ = false;
    std::string problem_;
    double finishedAt_ = -1;
};

struct ArcadeRun : PilotRunOptions {
    std::string scene = "Level_1";
    ArcadePilot::Options pilot;
    int laps = 0;  // > 0: written as the race's laps before the scene starts
};

// Starts the loop scene and rides it to the end of the race; prints the
// events and the run's times. 0 when every lap was ridden.
int runArcadePilot(const ArcadeRun& run, std::ostream& out);
