// The hub's mode entries: each writes the race setup of its mode and leads
// to the track panel, the ask panel or, for a career course, the garage.
#include <spdlog/spdlog.h>

#include "foundation/PrefKeys.h"
#include "menus/MainMenu.h"
#include "menus/MainMenuSupport.h"
#include "menus/mainSceneHandler.h"

using menu::click;
using menu::store;

void mainSceneHandler::testRide() {
    store().SetString(keys::ModeSel, keys::mode::TestRide);
    activeLodtracks();
    click();
}

void mainSceneHandler::timeTrial() {
    store().SetString(keys::ModeSel, keys::mode::TimeAttack);
    activeLodtracks();
    click();
}

void mainSceneHandler::quickRace(int num) {
    store().SetInt(keys::Season, num);
    store().SetString(keys::ModeSel, keys::mode::QuickRace);
    activeLodtracks();
    // A season race runs on that season's track; other numbers choose none.
    if (num >= 1 && num <= static_cast<int>(keys::track::Names.size()))
        store().SetString(keys::withMode(keys::Tracks, keys::mode::QuickRace),
                          keys::track::Names[static_cast<size_t>(num - 1)]);
    click();
}

void mainSceneHandler::knockOut() {
    store().SetString(keys::ModeSel, keys::mode::KnockOut);
    if (store().GetString(keys::IsKnockOut) == "continue") activeAskPanel();
    else activeLodtracks();
    click();
}

void mainSceneHandler::openCareerDlg(int num) {
    store().SetInt(keys::Season, num);
    store().SetInt(keys::LevelNumber, num - 1);
    click();
    championShip();
    store().SetInt(keys::FromMainMenu, 1);
}

void mainSceneHandler::championShip() {
    if (MainMenu* m = MainMenu::instance.get()) menu::show(m->careerDlg, false);
    else spdlog::info("menu: no main menu component; the career pane is left as it is");
    store().SetString(keys::ModeSel, keys::mode::ChampionShip);
    setLODftn();
    activeGarageBike();
}

void mainSceneHandler::setLODftn() {
    const std::string mode = store().GetString(keys::ModeSel);
    store().SetString(keys::DifficultySel, keys::difficulty::Medium);
    store().SetInt(keys::withMode(keys::Opponents, mode), 9);
    store().SetInt(keys::withMode(keys::Laps, mode), 2);
}
