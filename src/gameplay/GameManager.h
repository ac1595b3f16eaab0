#pragma once
// The controller of one ride in "GamePlay": the scene's panels, the run
// flags the other gameplay components read, the level timer, pause, the
// fall-off fade and revival offer, the fireworks, completion and failure
// with their bonuses, and the ways out of the scene (restart, home, next).
#include <limits>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/Text.h"

class GameManager : public engine::Component {
public:
    static engine::Ref<GameManager> _instance;

    engine::Ref<engine::GameObject> GamePlayPanel;
    engine::Ref<engine::GameObject> PausePanel;
    engine::Ref<engine::GameObject> FadePanel;
    engine::Ref<engine::GameObject> CompletePanel;
    engine::Ref<engine::GameObject> RevivalPanel;
    engine::Ref<engine::GameObject> FireworksPanel;
    engine::Ref<engine::GameObject> LoadingPanel;
    engine::Ref<engine::GameObject> TutorialPanel;
    engine::Color FadePanelColor{0, 0, 0, 0};
    engine::Ref<engine::GameObject> PlayerTransform;  // the bike's object, found at start
    engine::Ref<engine::Component> PlyScript;         // the kit's vehicle controller on it
    engine::Ref<engine::GameObject> PlayerCamera;
    bool IsLevelStart = false;
    bool IsLevelComplete = false;
    bool IsLevelFail = false;
    bool IsRevival = false;
    bool IsGamePause = false;
    engine::Vec3 TempPlayerPosition{0.f};
    engine::Vec3 TempPlayerRotation{0.f};
    engine::Ref<engine::GameObject> SavePositionPopUp;
    engine::Ref<engine::GameObject> PositionIndicatorObj;
    bool IsShowPostionIndicator = false;
    bool IsRewardedVideo = false;
    std::string VideoStr;
    float HiddenTimer = 0.f;
    float SavePoistionTimer = 0.f;
    int SavePointCounter = 0;
    engine::Ref<ui::CanvasGroup> BlurImage;
    engine::Ref<engine::GameObject> FireWorksObj;
    int RevivalDiamondLimit = 0;
    engine::Ref<ui::Button> PauseSoundBtn;
    engine::Ref<ui::Button> PauseControlBtn;
    engine::Ref<ui::Button> RevivalOnDiamondBtn;
    std::string PauseSoundOnSp, PauseSoundOffSp;
    std::string PauseControlTiltSp, PauseControlBtnSp;
    engine::Ref<ui::Text> StarsText, DiamondText, RevivalDiamondText, TimeBonusText,
        StuntBonusText, SavePointBonusText, AirSpeedBonusText, TotalBonusText;
    int TimeBonus = 0, StuntBonus = 0, SavePointBonus = 0, AirTimeBonus = 0, TotalBonus = 0;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Buttons of the scene.
    void OnButtonLetsPlay();
    void OnButtonPause();
    void OnButtonResume();
    void OnButtonRestart();
    void OnButtonHome();
    void OnButtonNext();
    void OnButtonChangeControl();
    void OnButtonMusicOnOff();
    void OnButtonChangeMusic();
    void OnButtonRateUs();
    void OnButtonSkipFireWorks();
    void OnNos();
    void OffNos();
    void ShortAds();
    void TestOnButtonPostProcessing();

    // Called by the course's components.
    void OnButtonFade();
    void UpdatePlayerPosition();
    void ShowStartPostionIndicator();
    void ShowSavePositionPopUpFtn();
    void ShowFireWorksPanel(engine::GameObject* obj);
    void LevelComplete();
    void LevelFail();

    // Revival and rewards.
    void AfterVideoComplete();
    void OnButtonRevivalOnDiamond();
    void OnButtonWatchVideo();
    void RewardCountinue();
    void Dublcoins();
    void rewardCoins();

    void _ShowBanner() {}
    void _HideBanner() {}
    void _ShowInterStitial();

    // True while the level time runs: the ride has begun and is neither
    // over nor waiting on the revival offer.
    bool levelClockRunning() const { return IsLevelStart && !IsLevelFail && !IsRevival && !IsLevelComplete; }
    // True while a fall-off (fade, offer, fade back) is under way.
    bool fallOffRunning() const { return fallOffRunning_; }
    // Why this ride could not start (its course did not load); empty when it did.
    const std::string& rideError() const { return rideError_; }

private:
    void desktopKeys();
    void switchCameraView();
    bool farView_ = false;
    engine::Vec3 chaseOffset_{0.f};
    void SelectControlFtn();
    void CheckMusic();
    void ButtonSound();
    void SaveGamePlayedTime();
    void CalculateHiddenTime();
    void OnRevival();
    void CalcuLateScore();
    void RewardDiamondAfterVideo();
    void leaveToMenuAfterResult();
    void endFireworks();
    void setSprite(ui::Button* b, const std::string& sprite);
    void writeFade();
    void followBike();
    bool refuseRide();
    void catchLostBike();

    engine::Routine LoadScene(std::string str);
    engine::Routine HidePostionIndicator();
    engine::Routine HideSavePositionPopUpRoutine();
    engine::Routine OnlyFadeIn();
    engine::Routine OnlyFadeOut();
    engine::Routine OnlyFadeOutOnFail();
    engine::Routine OnVideoNotWatched();
    engine::Routine SkipFireWorks();

    bool fallOffRunning_ = false;
    bool paidOut_ = false;  // the run's bonus has been credited
    std::string rideError_;
    // Below this the bike has missed the catch volume: it counts as a fall.
    float fallFloorY_ = -std::numeric_limits<float>::infinity();
};
