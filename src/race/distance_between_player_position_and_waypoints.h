#pragma once
// Follows the rider's bike around a closed loop of waypoints (the children of
// `waypoint_parent`, in order, each facing along the track): counts the
// waypoints covered, flags riding the wrong way and shows the warning,
// re-finds the nearest waypoint when the bike has strayed, drives the turn
// signs and keeps the lap count. Sits on the bike's object beside its
// `player_movement`.
//
// A loop with fewer than two waypoints, or a tracker without its route or its
// bike controller, stays idle (one log line).
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Registry;
}  // namespace engine
namespace ui {
class Text;
}
class player_movement;

class distance_between_player_position_and_waypoints : public engine::Component {
public:
    engine::Ref<engine::GameObject> waypoint_parent;
    engine::Ref<engine::GameObject> wrong_way;
    engine::Ref<engine::GameObject> cam_handler;    // set in the scene, not used here
    engine::Ref<engine::GameObject> race_over_obj;  // set in the scene, not used here
    engine::Ref<engine::GameObject> left_turn_45;
    engine::Ref<engine::GameObject> right_turn_45;
    engine::Ref<engine::GameObject> left_turn_90;
    engine::Ref<engine::GameObject> right_turn_90;
    engine::Ref<engine::GameObject> left_turn_180;
    engine::Ref<engine::GameObject> right_turn_180;
    engine::Ref<engine::GameObject> current_waypoint;
    int threshold = 35;
    int current_lap = 0;
    int total_laps = 0;
    int points_covered = 0;
    bool right_direcion = false;
    int current = 1;
    int total_waypoints = 0;
    int points_to_cover = 0;
    bool invoked_one_time = false;
    bool in_45dgree_turn_left = false;
    bool in_45dgree_turn_right = false;
    bool in_90dgree_turn_left = false;
    bool in_90dgree_turn_right = false;
    bool in_180dgree_turn_left = false;
    bool in_180dgree_turn_right = false;
    engine::Ref<player_movement> pm;
    int laps_completed = 0;
    engine::Ref<ui::Text> current_lap_text;
    bool show_turn_indigator = false;

    static engine::Ref<distance_between_player_position_and_waypoints> instance;

    // Reach distances: the wide one holds on the stretch of waypoints below.
    static constexpr int kThreshold = 35;
    static constexpr int kWideThreshold = 150;
    static constexpr int kWideFrom = 69;
    static constexpr int kWideTo = 92;
    // How long the bike may stray heading the right way before the nearest
    // waypoint is looked up again, and the speed it must be above for that.
    static constexpr float kSearchDelay = 1.5f;
    static constexpr float kSearchMinSpeed = 5.f;
    static constexpr float kSearchRange = 1000.f;

    void Start() override;
    void Update() override;

    // Lap operations (events of the track scene).
    void race_start();
    void lap_completed();
    void moving_wrong_way();

    bool is_lap_completed() const { return points_to_cover < points_covered; }
    bool either_covered_all_laps() const { return laps_completed >= total_laps; }
    bool direction() const { return right_direcion; }
    int return_current_lap() const { return current_lap; }
    int get_waypoint() const { return current; }
    int get_points_covered() const { return points_covered; }
    // World position and local rotation angles of the waypoint headed for
    // (zero when there is no such waypoint).
    engine::Vec3 get_position() const;
    engine::Vec3 get_rotation() const;

    // Whether the loop is too short or not wired, so the tracker does nothing.
    bool idle() const { return idle_; }

private:
    friend void registerRaceTypes(engine::Registry& reg);

    // The nearest-waypoint search; also called by name after kSearchDelay.
    void invoked_func_to_calculate_distance();

    engine::GameObject* waypoint(int index) const;
    bool sceneCountsPoints() const;
    void cancelSearch();
    void stepBack();
    void updateTurnSigns();
    bool checkWiring();

    bool idle_ = false;
    bool idleLogged_ = false;
};
