#pragma once
// The course's checkpoints, speed zones and catch volume.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

// A point of the course: passing it sets the respawn point, may save the
// position, removes a barrier, reveals a path and turns an arrow. It acts
// once: on its first "Player" entry, then it goes away.
class CheckPoint : public engine::Component {
public:
    bool IsSavePostion = false;
    bool IsShowSavePostionPopUp = false;
    engine::Ref<engine::GameObject> ArrowPathOject;
    engine::Ref<engine::GameObject> BlockObject;
    engine::Ref<engine::GameObject> WayObject;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
    // The "Player" entry itself (what a trigger contact leads to).
    void playerEntered();
    bool passed() const { return passed_; }

private:
    engine::Routine HideObject(float t);
    bool passed_ = false;
};

// Raises the bike's top speed while it is inside.
class SpeedCheckPoint : public engine::Component {
public:
    float SpeedIncrement = 0.f;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
};

// The invisible volume under the course: the bike falling into it starts
// the fall-off; anything else that falls in is removed a second later.
class InVisibleGround : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;

private:
    void ResetPlayer();
};
