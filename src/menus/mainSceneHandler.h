#pragma once
// The hub of the menu scene: switches between the main menu, the career
// pane, the season list, the track panel, the garage and the small dialogs;
// keeps the navigation flags that decide where the back key leads; shows the
// cash balance; writes the race setup of each mode entry; and runs the
// settings panel's toggles (sound, music, controls, quality, privacy).
//
// Screens hold no data of their own: every choice goes to the preference
// store, and the gameplay scene reads it there.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Text.h"

class mainSceneHandler : public engine::Component {
public:
    static engine::Ref<mainSceneHandler> instance;

    engine::Ref<engine::GameObject> MainMenuPanel;
    engine::Ref<engine::GameObject> CarSelectionPanel;
    engine::Ref<engine::GameObject> garageObjs;
    engine::Ref<engine::GameObject> noVideoMsg;
    engine::Ref<engine::GameObject> helpDlg;
    engine::Ref<engine::GameObject> controlPanel;
    engine::Ref<engine::GameObject> rewardClaim;
    engine::Ref<engine::GameObject> settingPanel;
    engine::Ref<engine::GameObject> PrivacyPanel;
    engine::Ref<engine::GameObject> RateUsPanel;
    engine::Ref<ui::Image> backImg;
    bool isFromMainMenu = false;
    bool isFromStore = false;
    bool isfromSeason = false;
    engine::Ref<ui::Text> cashText;
    engine::Ref<ui::Text> rewardCashText;
    engine::Ref<engine::GameObject> QuitBtnObj;
    engine::Ref<ui::Button> MenuSoundOnBtn, MenuMusicOnBtn;
    engine::Ref<ui::Button> SettingSoundBtn, SettingMusicBtn, SettingControlBtn, SettingQualityBtn;
    engine::Ref<ui::Button> TopBarGiftBtn;
    std::string MenuSoundOnSp, MenuSoundOffSp, MenuMusicOnSp, MenuMusicOffSp;
    std::string SettingSoundOnSp, SettingSoundOffSp, SettingMusicOnSp, SettingMusicOffSp;
    std::string SettingControlBtnSp, SettingControlTiltSp;
    std::string TopBarGiftSpBlue, TopBarGiftSpBlack;

    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- screens ----
    void activeMenu();
    void activeLodtracks();
    void activeGarageBike();
    void activeGarageDirect();
    void activeGaragePlayer();
    void activeCareerPane();
    void activeSeasonPanel();
    void activeAskPanel();
    void helpDlgOpen();
    void helpDlgClose();

    // ---- dialogs and services ----
    void openRewardClaim(int cash, std::string rewIs);
    void rewardedVideoWatched(int cash);
    void closeRewardClaim();
    void noVideoFtn();
    void closeNovideo();
    void OnButtonFreeGift();
    void OnButtonRateUs();
    void ShortAds();
    void gameAd();
    void OpenCross();
    void CloseCros();
    void escapeClickMain();

    // ---- mode entries ----
    void testRide();
    void timeTrial();
    void quickRace(int num);
    void knockOut();
    void openCareerDlg(int num);
    void championShip();
    void setLODftn();

    // ---- settings ----
    void opensetting();
    void crossContinue();
    void soundOnOff();
    void musicOnOff();
    void soundMusicBtns();
    void OnButtonMenuSound();
    void OnButtonMenuMusic();
    void MenuSoundFtn();
    void MenuMusicFtn();
    void CheckMuneMusicAndSoundBtn();
    void CheckAudioListner();
    void OnButtonQualitySetting();
    void OnButtonChnageControl();
    void controlSelCheck();
    void controlDlgOpen();
    void controlDlgClose();
    void OnBtnPrivcyPolicy();
    void OnBtnDiscardPrivacyPolicy();

    engine::Routine dlgSound();
    engine::Routine justForDelay();

private:
    // One row of the screen table: what a screen operation switches. A
    // state of Keep leaves that object as it is.
    enum class Set { Keep, On, Off };
    struct Screen {
        bool fade;
        Set menu, exitBtn, garageUi, garageSet, background;
        bool giftBlack;
        Set careerPane;
    };
    void showScreen(const Screen& s);
    void startDlgSound();
    // Rule 2 of the back key: the daily reward's panels.
    bool dailyRewardShowing() const;
    void closeDailyRewardFromMenu();
};
