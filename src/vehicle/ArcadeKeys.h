#pragma once
// Drives the arcade bike's pedals from the desktop's input axes, so a player
// with a keyboard or a gamepad rides without the on-screen controls: the
// "Throttle", "Brake" and "Handbrake" axes (whatever keys or triggers are bound
// to them) call the pedal operations of the bike's player_movement on their
// press and release edges. An axis counts as pressed above `pressAt` and as
// released again below `releaseAt` (a trigger resting half-way does not
// chatter). Pedals held when the component is disabled are released.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

class player_movement;

class ArcadeKeys : public engine::Component {
public:
    engine::Ref<player_movement> bike;  // empty: the one on this object
    std::string throttleAxis = "Throttle";
    std::string brakeAxis = "Brake";
    std::string skidAxis = "Handbrake";
    float pressAt = 0.5f;
    float releaseAt = 0.25f;

    bool throttleHeld() const { return throttle_; }
    bool brakeHeld() const { return brake_; }
    bool skidHeld() const { return skid_; }

    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    player_movement* target();
    bool edge(const std::string& axis, bool& held);
    bool throttle_ = false, brake_ = false, skid_ = false;
};
