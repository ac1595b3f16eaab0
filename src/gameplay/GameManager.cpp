// The run controller: start, the frame update, pause, the toggles and the
// ways out of the scene. The fall-off and the result stages live in
// GameManagerFall.cpp and GameManagerResult.cpp.
#include "gameplay/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <spdlog/spdlog.h>

#include "audio/AudioSystem.h"
#include "engine/Input.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/PrefKeys.h"
#include "services/AdManager.h"
#include "gameplay/BikeLink.h"
#include "services/CrossPromController.h"
#include "gameplay/ReplayRecorder.h"
#include "gameplay/SaveManager.h"
#include "gameplay/Spawner.h"
#include "prefs/PrefsStore.h"
#include "render/FollowCamera.h"
#include "gameplay/SceneAccess.h"

using ride::show;
using ride::store;

using engine::GameTime;

// Runs one ride from scene load to exit. Start resets the flags, lets refuseRide stop a ride
// without a course, then finds the bike and sets up panels, controls and sound from the stored
// preferences. Update then hands out video rewards, advances the clock, checks for a lost bike and
// reads the keys, in that order. Button handlers and keys share the same methods, which keep the
// run flags, the visible panels and the time scale in step and note some of the actions for the
// replay.
engine::Ref<GameManager> GameManager::_instance;

void GameManager::Awake() { _instance = this; }

void GameManager::Start() {
    VideoStr.clear();
    SavePointCounter = 0;
    IsGamePause = IsLevelStart = IsLevelComplete = IsLevelFail = IsShowPostionIndicator = false;
    // Has to come before the preferences are touched: a refused ride leaves the tutorial flag and
    // FromMainMenu as they were, so the next ride still sees them.
    if (refuseRide()) return;

    if (engine::Component* v = bikelink::findVehicle(world())) {
        PlyScript = v;
        PlayerTransform = &v->gameObject();
        // A bike lying upside down throws its rider: that is a fall-off too.
        bikelink::onRiderCrash([] {
            // The callback captures nothing and looks the manager up when the crash happens, so it
            // holds no pointer to a manager that a scene change has removed.
            if (GameManager* gm = _instance.get()) gm->OnButtonFade();
        });
    } else {
        spdlog::error("GamePlay: no vehicle controller in the scene; the ride cannot start");
    }
    // OnButtonRestart does not reset the time scale, so a ride restarted from the pause panel
    // would begin at the 0 that the pause set.
    GameTime::setTimeScale(1.f);
    show(SavePositionPopUp, false);
    SelectControlFtn();
    // The end of a ride stores 0.2 for music that is on. CheckMusic and the music toggle match
    // only 0 and 0.5 exactly, so any other non-zero level is brought back to 0.5 here, before
    // CheckMusic runs.
    if (store().GetFloat(keys::GameMusic) != 0.f) store().SetFloat(keys::GameMusic, 0.5f);
    CheckMusic();
    _HideBanner();

    if (!store().HasKey(keys::ShowTutorial)) store().SetInt(keys::ShowTutorial, 0);
    if (store().GetInt(keys::ShowTutorial) != 0) {
        show(TutorialPanel, false);
        show(GamePlayPanel, true);
        IsLevelStart = true;
    } else {
        show(TutorialPanel, true);
        show(GamePlayPanel, false);
        // Stored as soon as the tutorial is shown, not when it is finished. This ride still waits
        // for OnButtonLetsPlay to set IsLevelStart; the next one takes the branch above and starts
        // at once.
        store().SetInt(keys::ShowTutorial, 1);
    }

    if (store().GetInt(keys::FromMainMenu) == 1) {
        spdlog::info("load player data");
        if (SaveManager* sm = SaveManager::_instance.get()) sm->LoadData();
        else spdlog::warn("GamePlay: no SaveManager in the scene; the saved position is not loaded");
        // The request is used up even if there was no SaveManager, so a restart does not load the
        // saved position again unless the flag is set anew.
        store().SetInt(keys::FromMainMenu, 0);
    }
    // Comes after LoadData so that the camera snaps to the bike's place as it is once loading is
    // done.
    followBike();
}

namespace {
// One short line for the error panel: no file system path in front, no
// parser's code, no second line.
std::string oneLine(std::string text) {
    // Without a line break find gives npos, and substr then keeps the whole text.
    text = text.substr(0, text.find('\n'));
    // Only a prefix with a slash in it counts as a path: "courses/a.json: bad value" becomes "bad
    // value", while "bad value: 3" stays whole.
    if (const size_t colon = text.find(": "); colon != std::string::npos &&
                                              text.substr(0, colon).find('/') != std::string::npos)
        text = text.substr(colon + 2);
    // Removes the bracketed code with the space behind it, so "[json.exception.x] bad value"
    // becomes "bad value". A bracket that is never closed is left alone.
    if (const size_t b = text.find("[json.exception."); b != std::string::npos)
        if (const size_t e = text.find("] ", b); e != std::string::npos) text.erase(b, e + 2 - b);
    constexpr size_t kMax = 120;
    // Keeps 117 characters and adds three dots, so the result is 120 long at most.
    if (text.size() > kMax) text = text.substr(0, kMax - 3) + "...";
    return text;
}
}  // namespace

// Returns true when the ride must not start. rideError_ serves as both message and flag:
// OnButtonLetsPlay and OnButtonFade do nothing while it is set.
bool GameManager::refuseRide() {
    const auto* spawner = world().FindObjectOfType<ChangePlayerInGamePlayTest>();
    if (!spawner) rideError_ = "the ride has no course spawner";
    else if (!spawner->spawnedCourse()) rideError_ = spawner->courseError();
    if (rideError_.empty()) {
        // The spawner cannot be null here, because a missing one has already filled rideError_.
        fallFloorY_ = spawner->area().floorY;
        return false;
    }
    spdlog::error("GamePlay: the ride cannot start: course '{}': {}",
                  spawner ? spawner->courseFile() : std::string(), rideError_);
    // Nothing to ride: only the error and the way back to the menu. The
    // timer, the tutorial and the saved position stay untouched.
    GameTime::setTimeScale(1.f);
    for (auto* panel : {&GamePlayPanel, &TutorialPanel, &PausePanel, &FadePanel, &CompletePanel,
                        &RevivalPanel, &FireworksPanel, &SavePositionPopUp, &PositionIndicatorObj})
        show(*panel, false);
    // Looked up afresh because Start calls this before it sets PlyScript.
    if (engine::Component* v = bikelink::findVehicle(world())) bikelink::setFrozen(*v, true);
    engine::GameObject* panel = world().FindByPath("Canvas/CourseErrorPanel");
    if (!panel) {
        spdlog::error("GamePlay: the scene has no course error panel");
        return true;
    }
    panel->SetActive(true);
    if (engine::GameObject* r = world().FindByPath("Canvas/CourseErrorPanel/Reason"))
        if (auto* t = r->GetComponent<ui::Text>())
            t->text = "The course could not be loaded: " + oneLine(rideError_);
    return true;
}

void GameManager::catchLostBike() {
    // A bike that slipped past the catch volume, or whose position is no
    // number any more, has fallen just as if it had dropped into it.
    if (!PlayerTransform || fallOffRunning_ || IsLevelComplete || IsLevelFail) return;
    const engine::Vec3 p = PlayerTransform->transform().position();
    // Tested apart from the height because a NaN in x or z alone would pass the floor comparison.
    const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    if (finite && p.y >= fallFloorY_) return;
    spdlog::warn("GamePlay: the bike is at ({}, {}, {}), below the catch volume; it has fallen",
                 p.x, p.y, p.z);
    // Sets fallOffRunning_, so the check at the top keeps the following frames from reporting the
    // same fall again.
    OnButtonFade();
}

// Start calls this, and so does UpdatePlayerPosition after each return to the respawn point, where
// the bike has jumped and the camera must jump with it. Without a bike the target is cleared and
// there is no snap.
void GameManager::followBike() {
    // The riding camera chases the bike the spawner placed.
    if (!PlayerCamera) return;
    if (auto* cam = PlayerCamera->GetComponent<render::FollowCamera>()) {
        cam->target = PlayerTransform;
        if (PlayerTransform) cam->snap();
    }
}

void GameManager::Update() {
    ReplayRecorder::beforeRunTimer();
    if (IsRewardedVideo) {
        if (VideoStr == "life") AfterVideoComplete();
        else if (VideoStr == "diamond") RewardDiamondAfterVideo();
        // Cleared whatever VideoStr holds, so one video pays at most once and an unknown name pays
        // nothing.
        IsRewardedVideo = false;
    }
    CalculateHiddenTime();
    ReplayRecorder::afterRunTimer();
    // Follows the clock, so the frame in which the bike is found lost still counts towards the
    // level time.
    catchLostBike();
    // A replayed ride takes its actions from the replay, not from the keys.
    if (!ReplayRecorder::playing()) desktopKeys();
}

void GameManager::desktopKeys() {
    using engine::Input;
    using engine::Key;
    // What a desktop player expects of the keyboard: Enter (the gamepad's A)
    // starts the ride from the tutorial, Escape or P pauses the ride and
    // resumes it, M switches the music on and off.
    if (Input::GetKeyUp(Key::Return) && !IsLevelStart && TutorialPanel && TutorialPanel->activeInHierarchy()) {
        OnButtonLetsPlay();
        // Leaves at once so that Escape or P released in the same frame cannot pause the ride that
        // has just begun.
        return;
    }
    if (Input::GetKeyUp(Key::Escape) || Input::GetKeyUp(Key::P)) {
        // A pause is allowed only in a ride under way with its panel showing. Otherwise resuming
        // would bring GamePlayPanel up over a fade or a result.
        const bool riding = IsLevelStart && !IsLevelComplete && !IsLevelFail && !fallOffRunning_ &&
                            GamePlayPanel && GamePlayPanel->activeInHierarchy();
        if (IsGamePause && PausePanel && PausePanel->activeInHierarchy()) OnButtonResume();
        else if (!IsGamePause && riding) OnButtonPause();
    }
    if (Input::GetKeyUp(Key::M)) OnButtonMusicOnOff();
    if (Input::GetKeyUp(Key::Camera)) switchCameraView();
}

void GameManager::switchCameraView() {
    // The camera key swaps the close chase view for a higher one further
    // back, which shows more of the course ahead, and back again.
    auto* cam = PlayerCamera ? PlayerCamera->GetComponent<render::FollowCamera>() : nullptr;
    if (!cam) return;
    // The close offset is saved only on the way out, so coming back restores it exactly instead of
    // dividing the factors out again.
    if (!farView_) chaseOffset_ = cam->offset;
    farView_ = !farView_;
    // A close offset of (0, 2, -5) becomes (0, 3.6, -8.5); the sideways part does not change.
    cam->offset = farView_ ? engine::Vec3(chaseOffset_.x, chaseOffset_.y * 1.8f, chaseOffset_.z * 1.7f) : chaseOffset_;
}

void GameManager::CalculateHiddenTime() {
    // IsGamePause is not part of this test; during a pause it is the time scale of 0 that has to
    // hold both timers.
    if (levelClockRunning()) {
        HiddenTimer += GameTime::deltaTime();
        SavePoistionTimer += GameTime::deltaTime();
    }
}

void GameManager::setSprite(ui::Button* b, const std::string& sprite) {
    if (!b) return;
    if (auto* img = b->gameObject().GetComponent<ui::Image>()) img->sprite = sprite;
}

// A stored mode other than "Tilt" or "Buttons" changes neither the input mode nor the sprite, and
// OnButtonChangeControl does not switch it either.
void GameManager::SelectControlFtn() {
    const std::string mode = store().GetString(keys::BikeControl);
    if (mode == "Tilt") {
        bikelink::setInputMode(bikelink::InputMode::Tilt);
        setSprite(PauseControlBtn.get(), PauseControlTiltSp);
    } else if (mode == "Buttons") {
        bikelink::setInputMode(bikelink::InputMode::Buttons);
        setSprite(PauseControlBtn.get(), PauseControlBtnSp);
    }
}

void GameManager::OnButtonChangeControl() {
    const std::string mode = store().GetString(keys::BikeControl);
    if (mode == "Tilt") store().SetString(keys::BikeControl, "Buttons");
    else if (mode == "Buttons") store().SetString(keys::BikeControl, "Tilt");
    SelectControlFtn();
    ButtonSound();
}

void GameManager::CheckMusic() {
    const float music = store().GetFloat(keys::GameMusic);
    if (music == 0.f) setSprite(PauseSoundBtn.get(), PauseSoundOffSp);
    else if (music == 0.5f) setSprite(PauseSoundBtn.get(), PauseSoundOnSp);
    const float sounds = store().GetFloat(keys::GameSounds);
    // The listener is muted only when music and sounds are both 0; with music 0 and sounds at 0.5
    // it stays at 1.
    audio::AudioListener::setVolume(music != 0.f || sounds != 0.f ? 1.f : 0.f);
}

void GameManager::OnButtonMusicOnOff() {
    const float music = store().GetFloat(keys::GameMusic);
    bool wrote = false;
    if (music == 0.f) {
        store().SetFloat(keys::GameMusic, 0.5f);
        wrote = true;
    } else if (music == 0.5f) {
        store().SetFloat(keys::GameMusic, 0.f);
        wrote = true;
    }
    // The playing source is updated only after a real switch. A level other than 0 or 0.5, such as
    // the 0.2 of a finished ride, is left as it is.
    if (wrote)
        if (GameMusicSetter* d = GameMusicSetter::instance.get())
            if (d->myAudio) d->myAudio->volume = store().GetFloat(keys::GameMusic);
    CheckMusic();
}

void GameManager::OnButtonChangeMusic() {
    if (GameMusicSetter* d = GameMusicSetter::instance.get()) d->ChnageMusicOnClick();
    ButtonSound();
}

void GameManager::ButtonSound() {
    if (GameMusicSetter* d = GameMusicSetter::instance.get()) d->buttonClickYes();
}

void GameManager::OnButtonRateUs() {
    const char* env = std::getenv("STUNTBIKE_RATE_US_URL");
    world().platform().OpenURL(env && *env ? env
                                           : "market://details?id=com.brindlefox.velmora.quintaro");
}

void GameManager::OnButtonLetsPlay() {
    if (!rideError_.empty()) return;  // nothing to ride
    // Catches up on an indicator that ShowStartPostionIndicator held back while the tutorial was
    // on screen, so its four seconds start with the ride.
    if (IsShowPostionIndicator) {
        show(PositionIndicatorObj, false);
        show(PositionIndicatorObj, true);
        StartCoroutine("HidePostionIndicator", HidePostionIndicator());
        IsShowPostionIndicator = false;
    }
    show(TutorialPanel, false);
    show(GamePlayPanel, true);
    IsLevelStart = true;
    ButtonSound();
    ReplayRecorder::note(replay::Event::Start);
}

void GameManager::ShowStartPostionIndicator() {
    if (!TutorialPanel || !TutorialPanel->activeInHierarchy()) {
        show(PositionIndicatorObj, false);
        show(PositionIndicatorObj, true);
        StartCoroutine("HidePostionIndicator", HidePostionIndicator());
    } else {
        IsShowPostionIndicator = true;
    }
}

engine::Routine GameManager::HidePostionIndicator() {
    co_await engine::WaitForSeconds{4.f};
    show(PositionIndicatorObj, false);
}

void GameManager::ShowSavePositionPopUpFtn() {
    show(SavePositionPopUp, false);
    show(SavePositionPopUp, true);
    StartCoroutine("HideSavePositionPopUpRoutine", HideSavePositionPopUpRoutine());
}

engine::Routine GameManager::HideSavePositionPopUpRoutine() {
    co_await engine::WaitForSeconds{3.f};
    show(SavePositionPopUp, false);
}

// OnButtonResume must undo each of these: the flag, both panels and the time scale. desktopKeys
// resumes only if the flag is set and PausePanel is active.
void GameManager::OnButtonPause() {
    _ShowInterStitial();
    _ShowBanner();
    ReplayRecorder::note(replay::Event::Pause);
    IsGamePause = true;
    show(PausePanel, true);
    show(GamePlayPanel, false);
    GameTime::setTimeScale(0.f);
    ButtonSound();
}

void GameManager::OnButtonResume() {
    _HideBanner();
    ReplayRecorder::note(replay::Event::Resume);
    IsGamePause = false;
    show(PausePanel, false);
    show(GamePlayPanel, true);
    GameTime::setTimeScale(1.f);
    ButtonSound();
}

// Each call moves the blur by one step of 0.1 and stops at the limit, so 0.95 goes to 1 and not to
// 1.05. OffNos does the same down to 0.
void GameManager::OnNos() {
    if (BlurImage && BlurImage->alpha < 1.f) BlurImage->alpha = std::min(1.f, BlurImage->alpha + 0.1f);
}

void GameManager::OffNos() {
    if (BlurImage && BlurImage->alpha > 0.f) BlurImage->alpha = std::max(0.f, BlurImage->alpha - 0.1f);
}

void GameManager::ShortAds() {
    if (AdManager* ads = AdManager::instance.get()) ads->Inter();
    else spdlog::info("ads: no ad façade in the scene; interstitial skipped");
}

void GameManager::TestOnButtonPostProcessing() {
    if (engine::Component* fx = world().FindComponentByTypeName("PostProcessing"))
        fx->setEnabled(!fx->enabled());
    else spdlog::info("no post-processing effect in the scene");
}

void GameManager::_ShowInterStitial() { spdlog::info("show interstitial ads"); }

// Adds the whole time since the scene was loaded, so it belongs once on each way out; a second
// call in the same scene would count that time twice.
void GameManager::SaveGamePlayedTime() {
    const float played = store().GetFloat(keys::TotalTimePlayed);
    store().SetFloat(keys::TotalTimePlayed, played + GameTime::timeSinceLevelLoad());
}

// The text is taken by value because the routine resumes after its caller has returned, when a
// reference could dangle. The frame's wait also lets the caller finish first, which rewardCoins
// relies on to store its payout.
engine::Routine GameManager::LoadScene(std::string str) {
    co_await engine::NextFrame{};
    engine::SceneManager::LoadScene(str);
}

// Does not credit TotalBonus: restarting from the result gives up the cash that OnButtonNext would
// have paid.
void GameManager::OnButtonRestart() {
    ReplayRecorder::note(replay::Event::Restart);
    SaveGamePlayedTime();
    show(LoadingPanel, true);
    engine::SceneManager::LoadScene(engine::SceneManager::GetActiveScene().name);
    ButtonSound();
}

void GameManager::OnButtonHome() {
    // A pause may have left the scale at 0, and the menu should not be loaded with time standing
    // still.
    GameTime::setTimeScale(1.f);
    SaveGamePlayedTime();
    show(LoadingPanel, true);
    engine::SceneManager::LoadScene("MainMenu");
    ButtonSound();
    if (CrossPromController* c = CrossPromController::instance.get())
        c->InvokeNewAd();
    else
        spdlog::info("no cross-promotion controller; its new-ad call is skipped");
}
