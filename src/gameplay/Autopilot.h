#pragma once
// Rides a course like a player would: it holds the on-screen pedals and
// steering buttons, presses the panels' buttons, and otherwise only looks at
// the scene (the bike's pose, the checkpoints ahead, the ground below). It
// never moves the bike or changes game state itself, so a finished ride
// proves the course and the bike.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/World.h"
#include "gameplay/PilotRun.h"

class GameManager;
class CarLifter;
class Limit_rotation;
namespace vehicle_kit {
class VehicleController;
}
namespace physics {
class BoxCollider;
}
namespace ui {
class Button;
}

class Autopilot {
public:
    Autopilot(engine::World& world, std::ostream& out);

    // Looks at the scene and works the controls; call once before each frame.
    void beforeFrame();
    // The ride is over (left the scene, or gave up after a failure).
    bool done() const { return done_; }
    bool completed() const { return completed_; }
    // Pressed the result panel's button that leaves the ride: the ride is over.
    bool left() const { return left_; }

    // Whether a point of the segment from `a` to `b` (in a plane) may lie in
    // the box from `lo` to `hi` widened by `margin` on every side: false only
    // when none can.
    static bool segmentMayEnter(glm::vec2 a, glm::vec2 b, glm::vec2 lo, glm::vec2 hi, float margin);

    // The panels and buttons it looks at every frame.
    enum class Spot {
        Tutorial, TutorialPlay, Complete, Next, Home, Fireworks, FireworksSkip,
        Revival, RevivalOnDiamond, Fade, Throttle, Brake, Left, Right, Count
    };

private:
    void phase(std::string_view what);
    void ride(GameManager& gm);
    void hold(Spot pedal, bool down);
    bool click(Spot s);
    bool shown(Spot s) const;
    // The object at a spot's path and its button (null when there is none).
    // Kept while the World's structure version stays the same: the pilot
    // looks at the same few objects every frame, and a scan of a long
    // course's objects each time costs more than the ride's physics.
    struct Found {
        engine::GameObject* object = nullptr;
        ui::Button* button = nullptr;
    };
    const Found& find(Spot s) const;
    // The lifters and swings of the scene (as FindObjectsOfType sees them),
    // with what the pilot asks of each, kept the same way.
    struct Lifter {
        CarLifter* lifter;
        bool deck;  // a Tyre below it: a deck to ride on
        const physics::BoxCollider* box;
    };
    struct Swing {
        Limit_rotation* swing;
        const physics::BoxCollider* box;
    };
    void lookAtObstacles() const;
    void printResult();
    void planPath(const engine::Vec3& start, const engine::Vec3& forward);
    // The point `lookahead` metres on along the line; `turn` is the largest
    // change of direction (radians) on the way there.
    engine::Vec3 target(const engine::Vec3& from, float lookahead, float& turn);
    // The jumps of the course: where each kicker's lip is and the speeds
    // that clear its gap and land on the road after it.
    struct Jump {
        engine::Vec3 lip{0.f}, heading{0.f};
        float slowest = 0.f, fastest = 1e9f;  // km/h at the lip
    };
    void planJumps();
    // Km/h to ride at for the jumps ahead, or a very large number.
    float jumpLimit(const engine::Vec3& pos, const engine::Vec3& fwd, float kmh) const;
    // True while a moving obstacle ahead would be in the way when the bike got there.
    bool obstacleInTheWay(const vehicle_kit::VehicleController& v, const engine::Vec3& fwd) const;

    engine::World& world_;
    std::ostream& out_;
    std::string phase_;
    int saves_ = 0;
    double fireworksSince_ = -1;
    bool resultPrinted_ = false;
    bool done_ = false;
    bool completed_ = false;
    bool left_ = false;      // pressed the button that leaves the scene
    bool reviving_ = false;  // paid for a revival; the screen brightens again
    std::vector<engine::Vec3> path_;
    std::vector<Jump> jumps_;
    size_t segment_ = 0;
    float stuckFor_ = 0.f;
    double reverseUntil_ = -1;
    long traceN_ = 0;
    // M/s² the bike gains at full throttle at low speed, learnt as it rides.
    float accel_ = 5.f;
    float lastKmh_ = 0.f;
    bool throttled_ = false;
    bool trace_ = false;  // SB_PILOT_TRACE is set

    mutable uint64_t spotsAt_ = 0;  // the structure version `spots_` are of
    mutable Found spots_[static_cast<size_t>(Spot::Count)];
    mutable bool spotKnown_[static_cast<size_t>(Spot::Count)] = {};
    mutable uint64_t obstaclesAt_ = 0;
    mutable std::vector<Lifter> lifters_;
    mutable std::vector<Swing> swings_;
    mutable std::vector<float> lifterAhead_, swingAhead_;  // per frame, kept for their room
};

struct AutopilotRun : PilotRunOptions {
    int course = 0;
    int bike = 0;
};

// Starts "GamePlay" on the course and bike and rides it to the end; prints the
// phases, the result panel's texts and the run's times. 0 when it completed.
int runAutopilot(const AutopilotRun& run, std::ostream& out);
