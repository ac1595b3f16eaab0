// The fall-off: fade to black, back to the respawn point, the revival offer
// (paid with cash or by a rewarded video), and the fade back to riding.
#include <spdlog/spdlog.h>

#include "engine/Time.h"
#include "engine/World.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/PrefKeys.h"
#include "services/AdManager.h"
#include "gameplay/BikeLink.h"
#include "gameplay/GameManager.h"
#include "gameplay/NumberFormat.h"
#include "gameplay/ReplayRecorder.h"
#include "prefs/PrefsStore.h"
#include "gameplay/SceneAccess.h"

using ride::show;
using ride::store;

using engine::GameTime;

void GameManager::writeFade() {
    if (FadePanel)
        if (auto* img = FadePanel->GetComponent<ui::Image>()) img->color = FadePanelColor;
}

void GameManager::OnButtonFade() {
    // One fall-off at a time: a second entry into the catch volume while the
    // screen is fading or the offer is open changes nothing.
    if (fallOffRunning_ || !rideError_.empty()) return;
    // Past the finish the run cannot fail any more: a bike that rolls off the
    // course after it keeps its result.
    if (IsLevelComplete) {
        spdlog::info("fall after the finish ignored");
        return;
    }
    fallOffRunning_ = true;
    spdlog::info("fade");
    if (PlyScript) bikelink::riderOff(*PlyScript);
    StartCoroutine("OnlyFadeIn", OnlyFadeIn());
}

engine::Routine GameManager::OnlyFadeIn() {
    show(FadePanel, true);
    show(GamePlayPanel, false);
    if (FadePanel)
        if (auto* img = FadePanel->GetComponent<ui::Image>()) FadePanelColor = img->color;
    co_await engine::WaitForSeconds{0.5f};
    while (FadePanelColor.a <= 1.f) {
        co_await engine::WaitForSeconds{0.01f};
        FadePanelColor.a += GameTime::deltaTime();
        writeFade();
    }
    UpdatePlayerPosition();
    OnRevival();
}

void GameManager::UpdatePlayerPosition() {
    if (!PlyScript) return;
    bikelink::setFrozen(*PlyScript, true);
    bikelink::placeAt(*PlyScript, TempPlayerPosition, TempPlayerRotation);
    bikelink::riderOn(*PlyScript);
    followBike();
}

engine::Routine GameManager::OnlyFadeOut() {
    co_await engine::WaitForSeconds{1.f};
    co_await OnlyFadeOutOnFail();  // the same clearing of the screen
    show(FadePanel, false);
    show(GamePlayPanel, true);
    fallOffRunning_ = false;
}

engine::Routine GameManager::OnlyFadeOutOnFail() {
    if (PlyScript) bikelink::setFrozen(*PlyScript, false);
    while (FadePanelColor.a >= 0.f) {
        co_await engine::WaitForSeconds{0.02f};
        FadePanelColor.a -= GameTime::deltaTime();
        if (PlyScript) bikelink::setHandbrake(*PlyScript, 1.f);
        writeFade();
    }
}

void GameManager::OnRevival() {
    const int cash = store().GetInt(keys::TotalCash);
    if (RevivalOnDiamondBtn) RevivalOnDiamondBtn->interactable = cash >= RevivalDiamondLimit;
    if (RevivalDiamondText) RevivalDiamondText->text = numfmt::n0(cash);
    show(RevivalPanel, true);
    _ShowBanner();
    // The offer does not count towards the level time.
    IsRevival = true;
    StartCoroutine("OnVideoNotWatched", OnVideoNotWatched());
}

engine::Routine GameManager::OnVideoNotWatched() {
    co_await engine::WaitForSeconds{5.f};
    LevelFail();
}

void GameManager::OnButtonRevivalOnDiamond() {
    const int cash = store().GetInt(keys::TotalCash);
    if (cash < RevivalDiamondLimit) {
        // Only a paid revival revives.
        spdlog::info("revival: {} cash is less than the price {}", cash, RevivalDiamondLimit);
        return;
    }
    store().SetInt(keys::TotalCash, cash - RevivalDiamondLimit);
    AfterVideoComplete();
}

void GameManager::OnButtonWatchVideo() {
    if (AdManager* ads = AdManager::instance.get()) ads->Reward("Couninew");
    else spdlog::info("ads: no ad façade in the scene; no rewarded video");
}

void GameManager::RewardCountinue() {
    VideoStr = "life";
    show(CompletePanel, false);
    AfterVideoComplete();
    ButtonSound();
}

void GameManager::AfterVideoComplete() {
    ReplayRecorder::note(replay::Event::Revive);
    StopCoroutine("OnVideoNotWatched");
    IsRevival = false;
    show(RevivalPanel, false);
    _HideBanner();
    fallOffRunning_ = true;
    StartCoroutine("OnlyFadeOut", OnlyFadeOut());
}
