/*
 * Lets gameplay code handle the bike through a plain engine::Component, with the vehicle kit's
 * types kept inside this source. A caller gets the component from one of the three lookups, checks
 * it for null and passes it to the other functions, most of which cast it back. The two rider
 * functions look for a RiderCrash on the same object instead.
 */
#include "gameplay/BikeLink.h"

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "vehicle_kit/RiderCrash.h"
#include "vehicle_kit/VehicleController.h"

using vehicle_kit::VehicleController;

namespace bikelink {

namespace {
// The cast is unchecked, so c has to be a component that came from findVehicle, vehicleOn or
// vehicleInParent.
VehicleController& kit(engine::Component& c) { return static_cast<VehicleController&>(c); }
}  // namespace

engine::GameObject& objectOf(engine::Collider& c) { return c.gameObject(); }

engine::Component* findVehicle(engine::World& w) { return w.FindObjectOfType<VehicleController>(); }

engine::Component* vehicleOn(engine::GameObject& go) { return go.GetComponent<VehicleController>(); }

engine::Component* vehicleInParent(engine::GameObject& go) {
    return go.GetComponentInParent<VehicleController>();
}

void setFrozen(engine::Component& v, bool frozen) {
    // Releasing sets None, which also drops constraints that something else had put on the body.
    if (physics::Rigidbody* rb = kit(v).rigidbody())
        rb->setConstraints(frozen ? physics::RigidbodyConstraints::FreezeAll
                                  : physics::RigidbodyConstraints::None);
}

void setHandbrake(engine::Component& v, float amount) { kit(v).handbrakeInput = amount; }

void placeAt(engine::Component& v, const engine::Vec3& p, const engine::Vec3& e) {
    kit(v).ResetEuler(p, e);
}

float topSpeed(engine::Component& v) { return kit(v).topSpeed; }
void setTopSpeed(engine::Component& v, float kmh) { kit(v).topSpeed = kmh; }

void setInputMode(InputMode mode) {
    VehicleController::SetMobileInputMode(mode == InputMode::Tilt
                                              ? vehicle_kit::MobileInputMode::Tilt
                                              : vehicle_kit::MobileInputMode::Buttons);
}

void riderOff(engine::Component& v) {
    if (vehicle_kit::RiderCrash* c = v.gameObject().GetComponent<vehicle_kit::RiderCrash>()) c->Crash();
}

void riderOn(engine::Component& v) {
    // A rider who has not crashed is left alone, so a caller need not know whether he came off.
    if (vehicle_kit::RiderCrash* c = v.gameObject().GetComponent<vehicle_kit::RiderCrash>(); c && c->crashed()) c->Restore();
}

// There is one static slot for all bikes: a later call replaces the earlier listener.
void onRiderCrash(std::function<void()> fn) { vehicle_kit::RiderCrash::crashedBySelf = std::move(fn); }

}  // namespace bikelink
