#include "menus/GhostSetting.h"

#include <spdlog/spdlog.h>

#include "engine/World.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/PrefKeys.h"
#include "prefs/PrefsStore.h"
#include "ui/Text.h"

void GhostSetting::Start() { show(); }

bool GhostSetting::on() const {
    const prefs::PrefsStore& store = world().prefs();
    return !(store.HasKey(keys::GhostOn) && store.GetInt(keys::GhostOn) == 0);
}

void GhostSetting::toggle() {
    if (GameMusicSetter* music = GameMusicSetter::instance.get()) music->buttonClickYes();
    const bool now = !on();
    world().prefs().SetInt(keys::GhostOn, now ? 1 : 0);
    spdlog::info("settings: ghost rider {}", now ? "on" : "off");
    show();
}

void GhostSetting::show() {
    if (ui::Text* t = label.get()) t->text = on() ? "GHOST: ON" : "GHOST: OFF";
}
