/*
 * Waits for the level to start, counts a few ridden frames, then makes one set of calls on the
 * GameManager chosen by the panel's name. After that beforeFrame does nothing. prepare has to run
 * earlier, because it sets the pref that decides whether the tutorial shows.
 */
#include "gameplay/RidePanelShow.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "gameplay/GameManager.h"
#include "prefs/PrefsStore.h"

namespace {
// The bike settles on the course before the panel opens.
constexpr int kSettleFrames = 20;
// Level times the result views show: a minute and a half is a plain run.
constexpr float kShownLevelTime = 83.f;
}  // namespace

const std::vector<std::string>& RidePanelShow::panels() {
    static const std::vector<std::string> names{"riding", "tutorial", "pause",    "revival", "fireworks",
                                                "complete", "failure", "saved", "resumed"};
    return names;
}

bool RidePanelShow::known(const std::string& panel) {
    const auto& p = panels();
    return std::find(p.begin(), p.end(), panel) != p.end();
}

void RidePanelShow::prepare(prefs::PrefsStore& store, const std::string& panel) {
    store.SetInt(keys::ShowTutorial, panel == "tutorial" ? 0 : 1);
}

void RidePanelShow::beforeFrame() {
    if (done_) return;
    GameManager* gm = GameManager::_instance.get();
    if (!gm || !gm->IsLevelStart) {
        // The tutorial comes up before the level starts, so there is nothing to open and the work
        // ends here.
        if (gm && panel_ == "tutorial") done_ = true;
        return;
    }
    // Counted before the test, so 19 frames pass and the 20th opens the panel.
    if (++riddenFrames_ < kSettleFrames) return;
    // Set for every name, so "riding", which matches no branch below, just ends here.
    done_ = true;
    spdlog::info("ride panel: opening '{}'", panel_);
    if (panel_ == "pause") {
        gm->OnButtonPause();
    } else if (panel_ == "revival") {
        gm->OnButtonFade();
    } else if (panel_ == "failure") {
        // A fall whose revival offer runs out, as a player who lets it go.
        gm->HiddenTimer = kShownLevelTime;
        gm->SavePointCounter = 3;
        gm->OnButtonFade();
    } else if (panel_ == "fireworks" || panel_ == "complete") {
        gm->HiddenTimer = kShownLevelTime;
        gm->SavePointCounter = 3;
        gm->IsLevelComplete = true;
        // The finish trigger is bypassed, so the riding panel is hidden by hand.
        if (gm->GamePlayPanel) gm->GamePlayPanel->SetActive(false);
        if (panel_ == "complete") {
            gm->LevelComplete();
        } else if (engine::GameObject* fw = world_.FindByPath("FireWorks")) {
            fw->SetActive(true);
            gm->ShowFireWorksPanel(fw);
        }
    } else if (panel_ == "saved") {
        gm->ShowSavePositionPopUpFtn();
    } else if (panel_ == "resumed") {
        gm->ShowStartPostionIndicator();
    }
}
