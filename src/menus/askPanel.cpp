/*
 * Answers the two buttons of the resume question, reading the stored mode again on each press. For
 * a knockout or championship run, continuing moves the hub to the garage and asks for no reset,
 * while restarting moves it to the track panel and has the main menu reset that mode's run. In
 * another mode a press just closes the panel, which both handlers do last.
 */
#include "menus/askPanel.h"

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "menus/MainMenu.h"
#include "menus/mainSceneHandler.h"
#include "prefs/PrefsStore.h"

namespace {
std::string currentMode() { return engine::World::current().prefs().GetString(keys::ModeSel); }
}  // namespace

void askPanel::continueBtnFtn() {
    const std::string m = currentMode();
    if (m == keys::mode::KnockOut || m == keys::mode::ChampionShip) {
        if (mainSceneHandler* hub = mainSceneHandler::instance.get())
            hub->activeGarageBike();
        else
            spdlog::warn("ask panel: no menu hub in the scene; continue does not open the garage");
    }
    gameObject().SetActive(false);
}

void askPanel::restartBtnFtn() {
    const std::string m = currentMode();
    const bool knockOut = m == keys::mode::KnockOut;
    if (knockOut || m == keys::mode::ChampionShip) {
        if (mainSceneHandler* hub = mainSceneHandler::instance.get())
            hub->activeLodtracks();
        else
            spdlog::warn("ask panel: no menu hub in the scene; restart does not open the track panel");
        // The main menu is looked up apart from the hub, so a scene lacking one of them still gets
        // the other's half of the restart.
        if (MainMenu* menu = MainMenu::instance.get()) {
            if (knockOut)
                menu->resetKnockout();
            else
                menu->resetChampionShip();
        } else {
            spdlog::warn("ask panel: no main menu in the scene; the {} run is not reset", m);
        }
    }
    gameObject().SetActive(false);
}
