#pragma once
// Small helpers the menu scene's hub and main menu share: the store, the
// sound director's clicks, object and picture switches, the cash formats and
// the store links.
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "foundation/GameMusicSetter.h"
#include "gameplay/NumberFormat.h"
#include "prefs/PrefsStore.h"
#include "ui/Button.h"
#include "ui/Image.h"

namespace menu {

inline prefs::PrefsStore& store() { return engine::World::current().prefs(); }

// Switches an object a scene field names; nothing when the field is not set.
inline void show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
// Its own active flag.
inline bool switchedOn(const engine::Ref<engine::GameObject>& go) { return go && go->activeSelf(); }
// It and all its parents are switched on.
inline bool showing(const engine::Ref<engine::GameObject>& go) {
    return go && go->activeInHierarchy();
}

// The sound director's sounds; silent when there is none.
inline void click() {
    if (GameMusicSetter* d = GameMusicSetter::instance.get()) d->buttonClickYes();
}
inline void cancelClick() {
    if (GameMusicSetter* d = GameMusicSetter::instance.get()) d->buttonClickNo();
}
inline void dialogSound() {
    if (GameMusicSetter* d = GameMusicSetter::instance.get()) d->dlgSoundPlay();
}
inline bool hasSoundDirector() { return GameMusicSetter::instance.get() != nullptr; }

// Puts a picture on a button (the image on the button's object).
inline void setSprite(const engine::Ref<ui::Button>& b, const std::string& sprite) {
    if (!b) return;
    if (auto* img = b->gameObject().GetComponent<ui::Image>()) img->sprite = sprite;
}

// "#,###": digit groups, and nothing at all for zero.
inline std::string groupedOrEmpty(long long v) { return v == 0 ? std::string{} : numfmt::n0(v); }

// Adds to the cash without wrapping the balance round.
inline int addCash(int cash, long long add) {
    const long long sum = static_cast<long long>(cash) + add;
    if (sum > INT32_MAX) return INT32_MAX;
    if (sum < INT32_MIN) return INT32_MIN;
    return static_cast<int>(sum);
}

// A store link: the environment variable when it is set and not empty,
// otherwise the game's own address.
inline std::string link(const char* envName, std::string_view fallback) {
    const char* v = std::getenv(envName);
    return v && *v ? std::string(v) : std::string(fallback);
}
inline constexpr const char* kRateUsEnv = "STUNTBIKE_RATE_US_URL";
inline constexpr std::string_view kRateUsUrl = "market://details?id=com.brindlefox.velmora.quintaro";
inline constexpr const char* kMoreGamesEnv = "STUNTBIKE_MORE_GAMES_URL";
inline constexpr std::string_view kMoreGamesUrl = "market://search?q=pub:Brindlefox";

}  // namespace menu
