/*
 * Flips the stored ghost switch on a button press and rewrites the label from the store, keeping
 * no copy of the setting here.
 */
#include "menus/GhostSetting.h"

#include <spdlog/spdlog.h>

#include "engine/World.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/PrefKeys.h"
#include "gameplay/GhostRider.h"
#include "prefs/PrefsStore.h"
#include "ui/Text.h"

void GhostSetting::Start() { show(); }

bool GhostSetting::on() const { return GhostRider::enabled(world().prefs()); }

void GhostSetting::toggle() {
    if (GameMusicSetter* music = GameMusicSetter::instance.get()) music->buttonClickYes();
    // Must be read before the write below, since on() asks the store each time.
    const bool now = !on();
    world().prefs().SetInt(keys::GhostOn, now ? 1 : 0);
    spdlog::info("settings: ghost rider {}", now ? "on" : "off");
    show();
}

void GhostSetting::show() {
    if (ui::Text* t = label.get()) t->text = on() ? "GHOST: ON" : "GHOST: OFF";
}
