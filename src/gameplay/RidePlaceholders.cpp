/*
 * Changes scene from a coroutine begun in Start, or from StartRide once the ride's choices are in
 * the prefs store.
 */
#include "gameplay/RidePlaceholders.h"

#include "engine/SceneManager.h"
#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "prefs/PrefsStore.h"

void LoadSceneAfter::Start() { StartCoroutine("wait", wait()); }

engine::Routine LoadSceneAfter::wait() {
    co_await engine::WaitForSeconds{seconds};
    engine::SceneManager::LoadScene(scene);
}

void StartRideButton::StartRide() {
    auto& store = world().prefs();
    store.SetInt(keys::LevelNumber, course);
    store.SetInt(keys::BikeCostume, bike);
    // When false, the key keeps whatever value it had.
    if (fromCareer) store.SetInt(keys::FromMainMenu, 1);
    engine::SceneManager::LoadScene("GamePlay");
}
