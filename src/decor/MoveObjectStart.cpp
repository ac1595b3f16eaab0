/*
 * Turns the player's entry and exit into enabling and disabling one component of the obstacle,
 * both through setRunning().
 */
#include "decor/MoveObjectStart.h"

#include "anim/Animation.h"
#include "decor/RotateObject.h"
#include "physics/Collider.h"
#include "vehicle/TrackZones.h"

// Nothing here stops the obstacle at scene start, so its component must begin disabled if it is to
// wait for the player.
void MoveObjectStart::setRunning(bool on) {
    engine::GameObject* obj = MovingObject.get();
    if (!obj) return;
    engine::Component* c = nullptr;
    if (obj->CompareTag("tyre")) c = obj->GetComponent<RotateObject>();
    else if (obj->CompareTag("pendolum")) c = obj->GetComponent<anim::Animation>();
    else if (obj->CompareTag("lifter")) c = obj->GetComponent<CarLifter>();
    // An unknown tag or a missing component leaves c null, and nothing changes.
    if (c) c->setEnabled(on);
}

void MoveObjectStart::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag("Player")) setRunning(true);
}

void MoveObjectStart::OnTriggerExit(engine::Collider& other) {
    if (other.gameObject().CompareTag("Player")) setRunning(false);
}
