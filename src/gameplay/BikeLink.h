#pragma once
// What the run controller does to the player's bike, in one place: find the
// bike's vehicle controller, freeze and release its body, hold its handbrake,
// and switch the kit's steering between tilt and on-screen buttons.
#include <functional>

#include "engine/Component.h"
#include "engine/World.h"

namespace bikelink {

// The object a collider sits on (its tag is the collider's tag).
engine::GameObject& objectOf(engine::Collider& c);

enum class InputMode { Buttons, Tilt };

// The vehicle controller of the bike in the scene (null when there is none).
engine::Component* findVehicle(engine::World& w);
// All position and rotation axes of the bike's rigid body frozen, or released.
void setFrozen(engine::Component& vehicle, bool frozen);
void setHandbrake(engine::Component& vehicle, float amount);
// Puts the bike at a pose at rest (a respawn or a resumed run).
void placeAt(engine::Component& vehicle, const engine::Vec3& position, const engine::Vec3& euler);
// The vehicle controller on this object (the speed zones' "on its object").
engine::Component* vehicleOn(engine::GameObject& go);
// ... on this object or one of its parents.
engine::Component* vehicleInParent(engine::GameObject& go);
float topSpeed(engine::Component& vehicle);
void setTopSpeed(engine::Component& vehicle, float kmh);
void setInputMode(InputMode mode);
// The rider comes off (the rag-doll) and back on in the riding pose; and who
// hears of a crash the bike had by itself (lying upside down).
void riderOff(engine::Component& vehicle);
void riderOn(engine::Component& vehicle);
void onRiderCrash(std::function<void()> fn);

}  // namespace bikelink
