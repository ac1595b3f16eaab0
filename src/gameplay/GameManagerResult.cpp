// The end of a ride: fireworks, completion and failure, the bonuses, and
// the payout when the player leaves.
#include <spdlog/spdlog.h>

#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/PrefKeys.h"
#include "services/AdManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/NumberFormat.h"
#include "gameplay/ReplayRecorder.h"
#include "gameplay/SaveManager.h"
#include "gameplay/Scoring.h"
#include "prefs/PrefsStore.h"
#include "gameplay/SceneAccess.h"
#include "menus/MainMenu.h"

using ride::show;
using ride::store;

using engine::GameTime;

namespace {
// Takes a ride from its finish or failure to the payout and back to the menu. The fireworks end by
// a timer or the skip button, both through endFireworks into LevelComplete, while LevelFail
// follows a revival offer that ran out. Both results go through CalcuLateScore, which fills the
// bonus fields but pays nothing; OnButtonNext or rewardCoins credits them, with paidOut_ shared
// between the two. IsLevelComplete is only read here, so it must be set before LevelComplete
// scores the ride.
void lowerMusic() {
    if (store().GetFloat(keys::GameMusic) != 0.f) store().SetFloat(keys::GameMusic, 0.2f);
}
void coinSound() {
    if (GameMusicSetter* d = GameMusicSetter::instance.get()) d->coinPurPlay();
}
}  // namespace

void GameManager::ShowFireWorksPanel(engine::GameObject* obj) {
    // Kept so that endFireworks can hide the same object later, whichever way the show ends.
    FireWorksObj = obj;
    show(FireworksPanel, true);
    show(PlayerCamera, false);
    StartCoroutine("SkipFireWorks", SkipFireWorks());
}

void GameManager::endFireworks() {
    show(FireworksPanel, false);
    show(FireWorksObj, false);
    show(PlayerCamera, true);
    LevelComplete();
}

engine::Routine GameManager::SkipFireWorks() {
    // Real time, so the show ends after ten seconds whatever the time scale is.
    co_await engine::WaitForSecondsRealtime{10.f};
    endFireworks();
}

void GameManager::OnButtonSkipFireWorks() {
    ReplayRecorder::note(replay::Event::SkipFireworks);
    // Without this the timer would still fire and run LevelComplete again, adding another ten
    // stars and scoring the ride twice.
    StopCoroutine("SkipFireWorks");
    endFireworks();
    ButtonSound();
}

void GameManager::LevelComplete() {
    if (SaveManager* sm = SaveManager::_instance.get()) sm->ClearData();
    else spdlog::warn("GamePlay: no SaveManager in the scene; the saved position stays");
    show(GamePlayPanel, false);
    show(CompletePanel, true);
    // Music that is switched off stays at 0; otherwise 0.2 is stored, and the next ride's Start
    // raises it to 0.5.
    lowerMusic();

    store().SetInt(keys::Stars, scoring::addSaturated(store().GetInt(keys::Stars), 10));
    const int unlocked = store().GetInt(keys::GtTrackNo);
    // Only finishing the newest unlocked track opens another. With both numbers at 5 the next is
    // 6, riding track 3 again changes nothing, and the last step is from 15 to 16.
    if (unlocked <= 15 && store().GetInt(keys::LevelNumber) == unlocked) {
        spdlog::info(" LEVEL PREF SAVE");
        store().SetInt(keys::GtTrackNo, unlocked + 1);
    }
    CalcuLateScore();
}

void GameManager::LevelFail() {
    // Set before CalcuLateScore, which picks the outcome from it. fallOffRunning_ stays true, so
    // the bike cannot start another fall-off behind the result.
    IsLevelFail = true;
    IsRevival = false;
    show(RevivalPanel, false);
    _HideBanner();
    StartCoroutine("OnlyFadeOutOnFail", OnlyFadeOutOnFail());
    show(CompletePanel, true);
    lowerMusic();
    CalcuLateScore();
}

void GameManager::CalcuLateScore() {
    // Completion is tested first, so it wins if both flags are set.
    const scoring::Outcome outcome = IsLevelComplete ? scoring::Outcome::Completed
                                     : IsLevelFail   ? scoring::Outcome::Failed
                                                     : scoring::Outcome::None;
    const scoring::Bonuses before{TimeBonus, StuntBonus, SavePointBonus, AirTimeBonus};
    const scoring::Bonuses b =
        scoring::compute(outcome, HiddenTimer, SavePointCounter, before,
                         [](int lo, int hi) { return engine::Random::Range(lo, hi); });
    TimeBonus = b.time;
    StuntBonus = b.stunt;
    SavePointBonus = b.savePoint;
    AirTimeBonus = b.airTime;
    TotalBonus = b.total();
    auto put = [](const engine::Ref<ui::Text>& t, long long v) {
        if (t) t->text = numfmt::n0(v);
    };
    put(TimeBonusText, TimeBonus);
    put(StuntBonusText, StuntBonus);
    put(SavePointBonusText, SavePointBonus);
    put(AirSpeedBonusText, AirTimeBonus);
    put(TotalBonusText, TotalBonus);
    // Shows the balance before this ride's bonus, which is credited only on leaving.
    put(DiamondText, store().GetInt(keys::TotalCash));
    put(StarsText, store().GetInt(keys::Stars));
    ReplayRecorder::rideOver();
}

// With neither result flag set, no scene is loaded. Only a completed ride sets isComingFromChamp
// for the menu.
void GameManager::leaveToMenuAfterResult() {
    if (IsLevelComplete) {
        MainMenu::isComingFromChamp = true;
        StartCoroutine("LoadScene", LoadScene("MainMenu"));
    } else if (IsLevelFail) {
        StartCoroutine("LoadScene", LoadScene("MainMenu"));
    }
}

namespace {
// Cash can only grow so far; a payout never wraps the balance round.
int addCash(int cash, long long add) { return scoring::addSaturated(cash, add); }
}  // namespace

void GameManager::OnButtonNext() {
    ButtonSound();
    _ShowInterStitial();
    show(LoadingPanel, true);
    show(CompletePanel, false);
    SaveGamePlayedTime();
    // With 500 cash and a bonus of 120 this stores 620, where rewardCoins would store 740.
    // paidOut_ keeps a second press from paying again.
    if (!paidOut_) store().SetInt(keys::TotalCash, addCash(store().GetInt(keys::TotalCash), TotalBonus));
    paidOut_ = true;
    GameTime::setTimeScale(1.f);
    leaveToMenuAfterResult();
}

void GameManager::Dublcoins() {
    if (AdManager* ads = AdManager::instance.get()) ads->Reward("Dublcoins");
    else spdlog::info("ads: no ad façade in the scene; no rewarded video");
}

// The 2LL makes the doubling run in long long, so a large TotalBonus cannot overflow int before
// addSaturated limits the sum.
void GameManager::rewardCoins() {
    ButtonSound();
    _ShowInterStitial();
    show(LoadingPanel, true);
    show(CompletePanel, false);
    SaveGamePlayedTime();
    GameTime::setTimeScale(1.f);
    // The scene load waits for the next frame, so the payout below is still stored before the menu
    // opens.
    leaveToMenuAfterResult();
    // The doubled payout takes the place of the single one, never both.
    if (!paidOut_)
        store().SetInt(keys::TotalCash, addCash(store().GetInt(keys::TotalCash), 2LL * TotalBonus));
    paidOut_ = true;
}

// Reached from Update for a "diamond" video. It pays 300 at once and apart from the ride's bonus,
// so paidOut_ is neither checked nor set.
void GameManager::RewardDiamondAfterVideo() {
    store().SetInt(keys::TotalCash, addCash(store().GetInt(keys::TotalCash), 300));
    if (DiamondText) DiamondText->text = numfmt::n0(store().GetInt(keys::TotalCash));
    coinSound();
}
