/*
 * Switches the whole read-out object once, in Awake; a missing key falls back to 0, which hides
 * it.
 */
#include "decor/DevFpsSwitch.h"

#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "prefs/PrefsStore.h"

void DevFpsSwitch::Awake() {
    engine::GameObject* r = readout.get();
    if (!r) return;
    r->SetActive(world().prefs().GetInt(keys::DevShowFps, 0) == 1);
}
