/*
 * Sets each level button and its lock from the stored career progress, and stores the mode number
 * passed to SelectMode.
 */
#include "menus/LevelSelectPanel.h"

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "prefs/PrefsStore.h"
#include "ui/Button.h"

namespace {
ui::Button* parentButton(engine::GameObject& lock) {
    engine::Transform* p = lock.transform().parent();
    return p ? p->gameObject().GetComponent<ui::Button>() : nullptr;
}
}  // namespace

void LevelSelectPanel::OnEnable() {
    prefs::PrefsStore& s = engine::World::current().prefs();
    for (size_t j = 0; j < GtLevelLocks.size(); ++j) {
        engine::GameObject* lock = GtLevelLocks[j].get();
        if (!lock) {
            spdlog::warn("career pane: level lock {} is not set", j);
            continue;
        }
        // Indices start at 0 and the progress level itself is open: with 2 stored, 0 to 2 are free
        // and 3 upward locked; with nothing stored, just index 0 is free.
        const bool locked = static_cast<int>(j) > s.GetInt(keys::GtTrackNo, 0);
        lock->SetActive(locked);
        if (ui::Button* b = parentButton(*lock)) b->interactable = !locked;
    }
}

void LevelSelectPanel::SelectMode(int num) {
    engine::World::current().prefs().SetInt(keys::SelectedMode, num);
}
