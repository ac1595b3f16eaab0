/*
 * Chooses between two paths from the stored consent value: straight to the delayed menu load, or
 * the privacy panel until OnButtonAgreed is called. Both paths end in LoadScene.
 */
#include "foundation/LoadMenu.h"

#include <spdlog/spdlog.h>

#include "engine/SceneManager.h"
#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "prefs/PrefsStore.h"

engine::Ref<LoadMenu> LoadMenu::_instance;
bool LoadMenu::IsLoadFirst = false;

namespace {
void show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (engine::GameObject* g = go.get()) g->SetActive(on);
}
}  // namespace

void LoadMenu::Awake() {
    // The first live instance keeps the slot; a later copy leaves it alone.
    if (!_instance) _instance = this;
}

void LoadMenu::Start() {
    if (world().prefs().GetInt(keys::PPStr, 0) == 1) {
        show(PrivacyPanel, false);
        show(LoadingTextObj, true);
        show(AdsmanagerObj, true);
        StartCoroutine("LoadScene", LoadScene());
        return;
    }
    // Waiting for consent: no advertising service may start before it.
    show(LoadingTextObj, false);
    show(AdsmanagerObj, false);
    show(PrivacyPanel, true);
    // Writes the key "bike0"; this runs on every start without consent, not just the first.
    world().prefs().SetString(keys::withNumber(keys::Bike, 0), "unlock");
}

void LoadMenu::OnButtonAgreed() {
    show(LoadingTextObj, true);
    show(PrivacyPanel, false);
    show(AdsmanagerObj, true);  // wakes the advertising services
    // Stored so that the next Start takes the direct path.
    world().prefs().SetInt(keys::PPStr, 1);
    StartCoroutine("LoadScene", LoadScene());
}

engine::Routine LoadMenu::LoadScene() {
    co_await engine::WaitForSeconds{kMenuDelay};
    spdlog::debug("splash: loading the menu");
    engine::SceneManager::LoadScene("MainMenu");
}
