#pragma once
// A hard thing beside an arcade track (a boulder, a barrier) with a contact
// volume round it. A rider who runs into it fast enough to crash (the bike's
// either_death_or_decrease_speed) dies: the bike's death_happned, and the
// rider's "death" clip is started. A slower rider loses `slowDown` of speed.
// A crashed rider is put back `reviveAfter` seconds later (scaled time), at
// the waypoint of `waypoints` nearest to the crash, facing along the route,
// standing; 0 or less leaves them where they fell.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class player_movement;

class RaceObstacle : public engine::Component {
public:
    int slowDown = 20;
    float reviveAfter = 3.f;
    engine::Ref<engine::GameObject> waypoints;

    void OnTriggerEnter(engine::Collider& other) override;
    // The contact of one bike (what the trigger leads to).
    void hit(player_movement& bike);
    int crashes() const { return crashes_; }
    int bumps() const { return bumps_; }

private:
    engine::Routine revive(engine::Ref<player_movement> bike);
    int crashes_ = 0;
    int bumps_ = 0;
};
