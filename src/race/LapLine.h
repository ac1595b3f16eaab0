#pragma once
// The start/finish line of a waypoint loop: a contact volume across the road
// that runs the race's laps through the rider's tracker
// (distance_between_player_position_and_waypoints on `rider`).
//
// The rider's first crossing starts the race: the tracker's race_start, the
// clock's Begin and `onStart`. A later crossing completes the lap under way
// when the tracker has covered it. The tracker counts its waypoints on over
// the laps (a reached waypoint sets the count to its index plus the route's
// length times the laps before), so its own is_lap_completed holds for good
// after the first lap; here the count must pass the lap's share
// (points_to_cover) on top of the whole laps before the current one. Then:
// the tracker's lap_completed and `onLap`; after the last lap the bike's
// race_complete, the clock stops, the lap label keeps the last lap's number,
// the finish panel shows the time and the best lap, and `onFinish` runs.
// Crossings against the direction of the line (its forward) do nothing.
#include <vector>

#include "engine/Binding.h"
#include "engine/Component.h"
#include "engine/Object.h"

class distance_between_player_position_and_waypoints;
class player_movement;
class RaceClock;
namespace ui {
class Text;
}

class LapLine : public engine::Component {
public:
    engine::Ref<engine::GameObject> rider;  // the bike: tracker and player_movement
    engine::Ref<engine::GameObject> clock;  // carries the RaceClock
    engine::Ref<ui::Text> totalLapsText;    // "/N"
    engine::Ref<engine::GameObject> finishPanel;
    engine::Ref<ui::Text> finishTime;
    engine::Ref<ui::Text> bestLap;
    engine::BindingList onStart;
    engine::BindingList onLap;
    engine::BindingList onFinish;

    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    // The rider crossing the line (what its contact leads to).
    void crossed();

    bool started() const { return started_; }
    bool finished() const { return finished_; }
    // Whether the tracker has covered the lap under way.
    bool lapCovered() const;
    // Game seconds of each completed lap.
    const std::vector<double>& lapTimes() const { return laps_; }

private:
    distance_between_player_position_and_waypoints* tracker() const;
    player_movement* bike() const;
    void finish();

    bool started_ = false;
    bool finished_ = false;
    double lapStart_ = 0;
    std::vector<double> laps_;
    int shownTotal_ = -1;
};
