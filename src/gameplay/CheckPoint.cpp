/*
 * Reacts to the bike entering trigger volumes along the course. A checkpoint acts once:
 * playerEntered reports its place to the recorder and the ghost, moves the respawn point held by
 * GameManager, may save, then swaps barrier and path and hides the object. Speed zones change the
 * top speed on entry and change it back on exit, and the catch volume passes the bike's fall on to
 * GameManager. The managers are reached through static instances that may be null, and a
 * checkpoint still changes its scenery without them.
 */
#include "gameplay/CheckPoint.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "gameplay/BikeLink.h"
#include "gameplay/GameManager.h"
#include "gameplay/GhostRider.h"
#include "gameplay/ReplayRecorder.h"
#include "gameplay/SaveManager.h"
#include "gameplay/Scoring.h"
#include "gameplay/Spawner.h"

namespace {
// A checkpoint's place among the built course's checkpoints (-1 outside one).
int placeInCourse(const CheckPoint& cp) {
    // Places count from 0 in the order the search returns, so the third checkpoint is 2.
    const auto* spawner = cp.world().FindObjectOfType<ChangePlayerInGamePlayTest>();
    const engine::GameObject* course = spawner ? spawner->spawnedCourse() : nullptr;
    if (!course) return -1;
    const auto all = course->GetComponentsInChildren<CheckPoint>(true);
    const auto it = std::find(all.begin(), all.end(), &cp);
    return it == all.end() ? -1 : static_cast<int>(it - all.begin());
}
}  // namespace

void CheckPoint::Start() {
    if (BlockObject) BlockObject->SetActive(true);
    if (WayObject) WayObject->SetActive(false);
}

void CheckPoint::OnTriggerEnter(engine::Collider& other) {
    if (!bikelink::objectOf(other).CompareTag("Player")) return;
    playerEntered();
}

void CheckPoint::playerEntered() {
    // A bike has several colliders; only the first entry counts.
    if (passed_) return;
    // Set before the work below, so another collider arriving in the 0.2 s before the object is
    // hidden changes nothing.
    passed_ = true;
    GameManager* gm = GameManager::_instance.get();
    if (gm) {
        const int place = placeInCourse(*this);
        ReplayRecorder::notePassed(place, gm->HiddenTimer);
        GhostRider::playerPassed(place, gm->HiddenTimer);
    }
    if (IsSavePostion && gm) {
        const engine::Vec3 pos = transform().position();
        const engine::Vec3 rot = transform().eulerAngles();
        // The respawn point moves whatever the timer says. The popup and the save also need the
        // popup flag and a timer above 3, so at exactly 3 the respawn point alone changes.
        gm->TempPlayerPosition = pos;
        gm->TempPlayerRotation = rot;
        if (IsShowSavePostionPopUp && gm->SavePoistionTimer > 3.f) {
            gm->SavePointCounter = scoring::addSaturated(gm->SavePointCounter, 1);
            gm->ShowSavePositionPopUpFtn();
            if (SaveManager* sm = SaveManager::_instance.get()) {
                // The pose is handed over before SaveData, which takes no pose of its own.
                sm->GetPostion(pos, rot);
                sm->SaveData();
            } else {
                spdlog::warn("checkpoint: no SaveManager in the scene; position not saved");
            }
        }
    } else if (IsSavePostion) {
        spdlog::warn("checkpoint: no run controller; respawn point not set");
    }
    if (BlockObject) BlockObject->SetActive(false);
    if (WayObject) WayObject->SetActive(true);
    if (ArrowPathOject) {
        engine::Transform& t = ArrowPathOject->transform();
        engine::Vec3 e = t.localEulerAngles();
        // Half a turn about the local z axis, added to the angle the arrow already has: 30 becomes
        // 210.
        e.z += 180.f;
        t.setLocalEulerAngles(e);
    }
    StartCoroutine("HideObject", HideObject(0.2f));
}

engine::Routine CheckPoint::HideObject(float t) {
    co_await engine::WaitForSeconds{t};
    gameObject().SetActive(false);
}

void SpeedCheckPoint::OnTriggerEnter(engine::Collider& other) {
    if (!bikelink::objectOf(other).CompareTag("Player")) return;
    // Looks on the collider's own object and not its parents, so a tagged child part without a
    // controller changes nothing. The change is relative: 100 with an increment of 20 goes to 120
    // and back, and overlapping zones add up. SpeedIncrement must stay the same while a bike is
    // inside, or the exit takes off a different amount.
    if (engine::Component* v = bikelink::vehicleOn(bikelink::objectOf(other)))
        bikelink::setTopSpeed(*v, bikelink::topSpeed(*v) + SpeedIncrement);
}

void SpeedCheckPoint::OnTriggerExit(engine::Collider& other) {
    if (!bikelink::objectOf(other).CompareTag("Player")) return;
    if (engine::Component* v = bikelink::vehicleOn(bikelink::objectOf(other)))
        bikelink::setTopSpeed(*v, bikelink::topSpeed(*v) - SpeedIncrement);
}

void InVisibleGround::OnTriggerEnter(engine::Collider& other) {
    if (bikelink::objectOf(other).CompareTag("Player")) {
        ResetPlayer();
        return;
    }
    // A part of the bike that is not tagged (a wheel, the rider) is never removed.
    if (bikelink::vehicleInParent(bikelink::objectOf(other))) return;
    spdlog::info("foot ball ");
    world().Destroy(&bikelink::objectOf(other), 1.f);
}

void InVisibleGround::ResetPlayer() {
    if (GameManager* gm = GameManager::_instance.get()) gm->OnButtonFade();
    else spdlog::warn("catch volume: no run controller in the scene");
}
