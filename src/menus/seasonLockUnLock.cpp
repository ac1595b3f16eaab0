/*
 * Compares each season's index with the stored progress on enabling, then either shows the lock
 * and disables its parent button or hides the lock.
 */
#include "menus/seasonLockUnLock.h"

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "prefs/PrefsStore.h"
#include "ui/Button.h"

void seasonLockUnLock::OnEnable() {
    if (seasonLocks.size() != 6)
        spdlog::warn("season list: {} season locks set, expected 6", seasonLocks.size());
    prefs::PrefsStore& s = engine::World::current().prefs();
    for (size_t i = 0; i < seasonLocks.size() && i < 6; ++i) {
        engine::GameObject* lock = seasonLocks[i].get();
        if (!lock) continue;
        // Progress is the highest open index, counted from 0: a stored 2 opens the first three
        // seasons and locks indexes 3 to 5.
        if (static_cast<int>(i) > s.GetInt(keys::SeasonUnlock, 0)) {
            lock->SetActive(true);
            if (engine::Transform* p = lock->transform().parent())
                if (auto* b = p->gameObject().GetComponent<ui::Button>()) b->interactable = false;
        } else {
            // An open season's button keeps the scene's own setting.
            lock->SetActive(false);
        }
    }
}
