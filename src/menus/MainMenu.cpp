/*
 * Answers the main menu's buttons: it switches its own panels, opens store links and resets
 * progress keys, and hands the garage, career pane and sound dialog to the mainSceneHandler
 * instance, logging a skip when there is none. Start and OnEnable both raise the hub's
 * isFromMainMenu, which LodTrackSel uses to return to its defaults. Start also publishes this
 * component through the static instance.
 */
#include "menus/MainMenu.h"

#include <array>
#include <string_view>

#include <spdlog/spdlog.h>

#include "foundation/PrefKeys.h"
#include "menus/MainMenuSupport.h"
#include "menus/mainSceneHandler.h"

using menu::click;
using menu::show;
using menu::store;
using menu::switchedOn;

engine::Ref<MainMenu> MainMenu::instance;

namespace {
void markFromMainMenu() {
    if (mainSceneHandler* h = mainSceneHandler::instance.get()) h->isFromMainMenu = true;
}
mainSceneHandler* hub(const char* what) {
    mainSceneHandler* h = mainSceneHandler::instance.get();
    if (!h) spdlog::info("menu: no menu hub in the scene; {} skipped", what);
    return h;
}
}  // namespace

void MainMenu::Start() {
    instance = this;
    const std::string control = store().GetString(keys::BikeControl);
    // Any other stored text falls back to Buttons, so later readers meet one of the two values.
    if (control != "Tilt" && control != "Buttons") store().SetString(keys::BikeControl, "Buttons");
    markFromMainMenu();
    // The flag is static, so it outlives the scene's components; clearing it keeps the next start
    // of the menu from opening the career pane again.
    if (isComingFromChamp) {
        careerOpen();
        isComingFromChamp = false;
    }
}

// Needed on each return to the menu, because LodTrackSel clears the flag once it has used it.
void MainMenu::OnEnable() { markFromMainMenu(); }

void MainMenu::openQuit() {
    show(quitPanel, true);
    menu::dialogSound();
}

void MainMenu::quitNo() {
    show(quitPanel, false);
    click();
}

void MainMenu::quitYes() {
    world().platform().Quit();
    click();
}

void MainMenu::helpOpen() {
    show(profilePanel, true);
    click();
    StartCoroutine(justForDelay());
}

void MainMenu::helpClose() {
    show(profilePanel, false);
    click();
}

// Suspends for 0.3 seconds, so the caller's click comes first and the dialog sound follows it.
engine::Routine MainMenu::justForDelay() {
    co_await engine::WaitForSeconds{0.3f};
    menu::dialogSound();
}

void MainMenu::RateUsBtn() {
    world().platform().OpenURL(menu::link(menu::kRateUsEnv, menu::kRateUsUrl));
    click();
}

void MainMenu::tryIt() {
    world().platform().OpenURL(menu::link(menu::kMoreGamesEnv, menu::kMoreGamesUrl));
    click();
}

void MainMenu::shareBtnFtn() { click(); }
void MainMenu::driveAssistOpen() { click(); }
void MainMenu::driveAssistClose() { click(); }

void MainMenu::activeStore() {
    if (mainSceneHandler* h = hub("the store")) h->activeGarageBike();
}

void MainMenu::escapeClick() {
    // One press handles one panel, in the order quit, login, profile; only with all three off does
    // it open the quit question.
    if (switchedOn(quitPanel)) {
        quitNo();
    } else if (switchedOn(loginPanel)) {
        show(loginPanel, false);
        click();
    } else if (switchedOn(profilePanel)) {
        show(profilePanel, false);
        click();
    } else {
        show(quitPanel, true);
        menu::dialogSound();
        click();
    }
}

void MainMenu::careerOpen() {
    if (mainSceneHandler* h = hub("the career pane")) h->activeCareerPane();
}

void MainMenu::resetChampionShip() { store().SetInt(keys::GtTrackNo, 0); }

void MainMenu::resetKnockout() {
    // The riders in the order the reset has always written them.
    static constexpr std::array<std::string_view, 13> kRiders = {
        "Quillaro", "Marvane", "Bercan", "Teodrin", "Dolric", "Fennick", "Kazuro",
        "Pellam",   "Ivrel",   "Rho-tan", "Orlen",  "Ketzu",  "Tavo"};
    // Each rider's name is itself the store key.
    for (auto rider : kRiders) store().SetString(rider, "nothing");
    store().SetString(keys::IsKnockOut, "reset");
    store().SetInt(keys::KnockOutNo, 0);
    // The player's own entry is keyed by their name; a name that is empty or
    // equals one of the game's keys would overwrite real data.
    const std::string name = store().GetString(keys::PlayerName);
    if (name.empty() || keys::isTableKey(name))
        spdlog::warn("menu: the player's name '{}' is empty or one of the game's keys; its knockout entry is not written",
                     name);
    else store().SetString(name, "nothing");
}

void MainMenu::soundDlgOpen() {
    if (mainSceneHandler* h = hub("the sound dialog")) h->soundMusicBtns();
    // Without a sound director no delayed sound is scheduled, but the hub call above has been made
    // either way.
    if (menu::hasSoundDirector()) {
        click();
        StartCoroutine(justForDelay());
    }
}

void MainMenu::soundDlgClose() { click(); }
