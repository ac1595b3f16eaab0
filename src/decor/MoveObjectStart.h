#pragma once
// A zone that runs an obstacle only while the player is inside: by the
// obstacle's tag, "tyre" runs its RotateObject, "pendolum" its animation and
// "lifter" its CarLifter.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

class MoveObjectStart : public engine::Component {
public:
    engine::Ref<engine::GameObject> MovingObject;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

private:
    void setRunning(bool on);
};
