/*
 * Takes a run from the finish trigger through the fireworks to the result panel's count-up, the
 * diamond shower and the next button, and fills the separate race-mode dialog. The stages share
 * the run controller's flags and HiddenTimer, which must be set before the result panel is
 * enabled, because OnEnable reads them. Waits are coroutines, the panel's stages are animator
 * flags, and the shower hands back to the panel through a component on the same object.
 */
#include "gameplay/ResultSequence.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "gameplay/BikeLink.h"
#include "gameplay/GameManager.h"
#include "gameplay/NumberFormat.h"
#include "prefs/PrefsStore.h"
#include "gameplay/SceneAccess.h"

using ride::show;
using ride::store;

using engine::GameTime;

// ---- finish trigger ----

void LevelComplete::OnTriggerEnter(engine::Collider& other) {
    if (bikelink::objectOf(other).CompareTag("Player")) playerEntered();
}

// Marks the run complete and starts the wait for the fireworks. The flag is set before the
// coroutine starts, so another collider tagged "Player" entering during the four seconds cannot
// start a second finish.
void LevelComplete::playerEntered() {
    GameManager* gm = GameManager::_instance.get();
    if (!gm) {
        spdlog::warn("finish: no run controller in the scene");
        return;
    }
    if (gm->IsLevelComplete) return;
    spdlog::info("Player");
    gm->IsLevelComplete = true;
    show(gm->GamePlayPanel, false);
    StartCoroutine("callLevelComplete", callLevelComplete(4.f));
}

engine::Routine LevelComplete::callLevelComplete(float time) {
    co_await engine::WaitForSeconds{time};
    ShowFireWorks();
}

void LevelComplete::ShowFireWorks() {
    // A course file cannot point into the scene: without its own fireworks the
    // finish uses the scene's "FireWorks".
    if (!FireWorksAndCamere) FireWorksAndCamere = world().FindByPath("FireWorks");
    show(FireWorksAndCamere, true);
    // Looked up again, since the run controller may have gone during the wait.
    if (GameManager* gm = GameManager::_instance.get())
        gm->ShowFireWorksPanel(FireWorksAndCamere.get());
    else
        spdlog::warn("finish: the run controller is gone; no fireworks stage");
}

// ---- result panel ----

void HandleCompleteAnim::OnEnable() {
    GameManager* gm = GameManager::_instance.get();
    if (!gm) {
        spdlog::warn("result panel: no run controller in the scene");
        return;
    }
    // The count-up and the record use the run's level time; one that is no
    // time at all counts up from and to 0.
    TestTime = std::isfinite(gm->HiddenTimer) && gm->HiddenTimer > 0.f ? gm->HiddenTimer : 0.f;
    // The count-up state is reset on every enable, so a panel shown a second time does not
    // continue from the old numbers. TestTime has to be set before TimeRecordPref, which compares
    // it with the stored record.
    counted_ = false;
    ShowTitleText();
    TickTimer = 0.f;
    TimerCounter = 0.f;
    tempTime = 0.f;
    // Holds UpdateTimer back until the flag is raised.
    isCounter = false;
    if (CounterText) CounterText->text = numfmt::minutesSeconds(0.f);
    TimeRecordPref();
}

// Complete is tested first and wins if both flags are set; with neither set, the texts and buttons
// stay as they are. Next and the coin offer belong to a completed run, resume and continue to a
// failed one.
void HandleCompleteAnim::ShowTitleText() {
    GameManager* gm = GameManager::_instance.get();
    if (!gm) return;
    if (gm->IsLevelComplete) {
        if (WhiteText) WhiteText->text = "Level <color=#FFAE00>Complete</color>";
        if (BlueText) BlueText->text = "Level Complete";
        show(NextButton, true);
        show(ResumeBUtton, false);
        show(Dublcoins, true);
        show(Continue, false);
    } else if (gm->IsLevelFail) {
        if (WhiteText) WhiteText->text = "Level Fail";
        if (BlueText) BlueText->text = "Level Fail";
        show(NextButton, false);
        show(ResumeBUtton, true);
        show(Dublcoins, false);
        show(Continue, true);
    }
}

void HandleCompleteAnim::TimeRecordPref() {
    GameManager* gm = GameManager::_instance.get();
    if (!gm || !gm->IsLevelComplete) {
        show(RecordImg, false);
        return;
    }
    const std::string key = keys::withNumber(keys::TimeRecord, store().GetInt(keys::LevelNumber));
    // Only a real time is a record; a stored one that is not counts as none.
    const float stored = store().GetFloat(key);
    const bool haveRecord = store().HasKey(key) && std::isfinite(stored) && stored > 0.f;
    if (store().HasKey(key) && !haveRecord)
        spdlog::warn("result panel: the stored time record {} of '{}' is not a time; ignored", stored,
                     key);
    // Written as a negated comparison so that a NaN would be turned away as well.
    if (!(TestTime > 0.f)) {
        show(RecordImg, false);
    } else if (haveRecord && stored <= TestTime) {
        show(RecordImg, false);
    } else {
        store().SetFloat(key, TestTime);
        show(RecordImg, true);
    }
}

void HandleCompleteAnim::Update() { UpdateTimer(); }

// Adds a fiftieth of the time per update, so the count takes about 50 updates however long the run
// was: 75 s goes up by 1.5 each time. counted_ makes sure the end is signalled once.
void HandleCompleteAnim::UpdateTimer() {
    if (!isCounter || counted_) return;
    if (!(TimerCounter < TestTime)) {
        // Nothing to count (a time of 0): the count-up ends at once.
        counted_ = true;
        StartCoroutine("SetTrigger", SetTrigger(0.f));
        return;
    }
    // The tick sound plays at most once per 0.1 s of game time, not on every update.
    if (TickTimer < GameTime::time()) {
        TickTimer = GameTime::time() + 0.1f;
        if (AdSource) AdSource->PlayOneShot(CounterTick, 1.f);
    }
    const float step = TestTime / 50.f;
    // min() makes the last value exactly TestTime, which the equality test below relies on;
    // without it rounding could step past the end.
    TimerCounter = std::min(TestTime, TimerCounter + step);
    tempTime = TimerCounter;
    if (CounterText) CounterText->text = numfmt::minutesSeconds(tempTime);
    if (TimerCounter == TestTime) {
        counted_ = true;
        StartCoroutine("SetTrigger", SetTrigger(0.f));
    }
}

engine::Routine HandleCompleteAnim::SetTrigger(float time) {
    co_await engine::WaitForSeconds{time};
    if (animtr) animtr->SetBool("timerEnd", true);
}

void HandleCompleteAnim::__ChangeValueOffTimeBack() {
    if (animtr) animtr->SetBool("showTime", true);
}

void HandleCompleteAnim::__PlayStarSound() {
    if (AdSource) AdSource->PlayOneShot(startSound, 1.f);
}

void HandleCompleteAnim::__CallOnLevelFail() {
    GameManager* gm = GameManager::_instance.get();
    if (gm && !gm->IsLevelComplete && gm->IsLevelFail && animtr) animtr->Play("OnStarComplete");
}

// The shower sits on the panel's own object, and enabling it sets off its sound and its launches.
void HandleCompleteAnim::__EnableDiamondGenrationScript() {
    if (auto* g = gameObject().GetComponent<GenrateDiamond>()) g->setEnabled(true);
}

void HandleCompleteAnim::RevealNextButton() {
    StartCoroutine("RevealNextButton", revealNextButton());
}

engine::Routine HandleCompleteAnim::revealNextButton() {
    co_await engine::WaitForSeconds{1.f};
    if (animtr) animtr->SetBool("showNextBtn", true);
}

// ---- diamond shower ----

void GenrateDiamond::OnEnable() {
    if (auto* src = gameObject().GetComponent<audio::AudioSource>())
        src->PlayOneShot(DiamondSoundClip, 1.f);
}

void GenrateDiamond::Start() { counter = 0; }

// Launches one diamond, then waits until duration seconds of game time have passed.
void GenrateDiamond::Update() {
    if (GameTime::time() > timer && counter < NumberOfDiamonds) {
        timer = GameTime::time() + duration;
        launch();
    }
}

// Puts one diamond at the start point and sends it to the end point. The last one disables the
// shower and has the panel reveal its next button.
void GenrateDiamond::launch() {
    if (!DiamondPrefb || !StartPoint || !EndPoint) {
        spdlog::warn("{}: diamond shower without its template or points", gameObject().path());
        // Counts as a finished shower, so the block below still reveals the next button when there
        // is nothing to launch.
        counter = NumberOfDiamonds;
    } else {
        engine::Transform& end = EndPoint->transform();
        temp = world().Instantiate(*DiamondPrefb.get(), StartPoint->transform().position(),
                                   engine::Quat(1, 0, 0, 0));
        if (engine::GameObject* d = temp.get()) {
            d->transform().SetParent(&end, true);
            if (auto* rt = d->GetComponent<ui::RectTransform>()) {
                // Under its new parent the diamond's local position is relative to the end point;
                // it is copied to anchoredPosition because that is the value MoveDiamond reads and
                // moves.
                const engine::Vec3 local = d->transform().localPosition();
                rt->anchoredPosition = {local.x, local.y};
            }
            if (auto* mv = d->GetComponent<MoveDiamond>()) {
                mv->EndPosition = EndPoint->anchoredPosition;
                mv->canMove = true;
            }
        }
        // Counted even if no object was created, so the shower still comes to an end.
        counter += 1;
    }
    if (counter >= NumberOfDiamonds) {
        setEnabled(false);
        if (auto* h = gameObject().GetComponent<HandleCompleteAnim>()) h->RevealNextButton();
    }
}

// startPosition is also the current position: Update moves it along and copies it to the
// RectTransform.
void MoveDiamond::Start() {
    Diamond = gameObject().GetComponent<ui::RectTransform>();
    if (Diamond) startPosition = Diamond->anchoredPosition;
}

void MoveDiamond::Update() {
    if (!canMove) return;
    const engine::Vec2 d = EndPosition - startPosition;
    const float dist = glm::length(d);
    const float step = GameTime::deltaTime() * speed;
    // A distance of 10 with steps of 4 goes 10, 6, 2 and then lands on the end, since 2 is no more
    // than a step. Without the snap the diamond would overshoot, and the zero test keeps the
    // division from a zero length.
    startPosition = (dist <= step || dist == 0.f) ? EndPosition : startPosition + d / dist * step;
    if (Diamond) Diamond->anchoredPosition = startPosition;
    const engine::Vec2 left = EndPosition - startPosition;
    // Compares the squared distance, so the limit is 0.00001 units; the diamond removes itself on
    // arrival.
    if (glm::dot(left, left) < 1e-10f) world().Destroy(&gameObject());
}

// ---- race-mode result dialog ----

engine::Ref<CompFailSet> CompFailSet::instance;

void CompFailSet::Start() {
    instance = this;
    writeNames();
}

void CompFailSet::OnDestroy() {
    // Clears the static only if it still points here, so a newer dialog that has registered itself
    // is left in place.
    if (instance == this) instance.reset();
}

void CompFailSet::writeNames() {
    const std::string name = store().GetString(keys::PlayerName, "Guest");
    if (playerNameFd) playerNameFd->text = name;
    if (playerNameCd) playerNameCd->text = name;
}

// Chooses the dialog's parts by the stored mode name, which must match to the letter, spaces
// included; an unknown name changes nothing. Only the last group writes a message of its own.
void CompFailSet::compFtnCall() {
    const std::string mode = store().GetString(keys::ModeSel);
    if (mode == "KnockOut" || mode == "ChampionShip") {
        show(compPosShow, true);
        show(compRecordShow, true);
        show(compRestartBtn, false);
        show(compMenuBtn, false);
        if (compMsgShow) compMsgShow->gameObject().SetActive(true);
    } else if (mode == "Quick Race") {
        show(compPosShow, true);
        show(compRecordShow, false);
        show(compRestartBtn, true);
        show(compMenuBtn, true);
        if (compMsgShow) compMsgShow->gameObject().SetActive(true);
    } else if (mode == "Time Attack" || mode == "Test Ride") {
        show(compPosShow, false);
        show(compRecordShow, false);
        show(compRestartBtn, true);
        show(compMenuBtn, true);
        if (compMsgShow) compMsgShow->gameObject().SetActive(true);
        msgOnDlg("Well Played ! \nYou are Awesome.");
    }
}

// Writes both the fail and the complete text, so the caller need not know which is showing, and
// reads the player's name again in case it changed since Start.
void CompFailSet::msgOnDlg(std::string msg) {
    if (failMsgShow) failMsgShow->text = msg;
    if (compMsgShow) compMsgShow->text = msg;
    writeNames();
}
