/*
 * Gives the menu components and their members text names in the engine's registry. Each component
 * type gets one add call, followed by a chain in which field binds a name to a data member and op
 * binds one to a method. The compiler checks the member pointers but not the text beside them:
 * renaming a member stops the build here, while a changed string still compiles and simply
 * registers a different name. The component headers are included because a member pointer can only
 * be taken from a complete class.
 */
#include "menus/MenusTypes.h"

#include "engine/Registry.h"
#include "menus/ControlsPanel.h"
#include "menus/GhostSetting.h"
#include "menus/LevelSelectPanel.h"
#include "menus/LodTrackSel.h"
#include "menus/MainMenu.h"
#include "menus/askPanel.h"
#include "menus/mainSceneHandler.h"
#include "menus/seasonLoading.h"
#include "menus/seasonLockUnLock.h"
#include "menus/selController.h"

// Each chain hangs on what its add call returns, so a new field or op belongs before the semicolon
// that ends its own class's chain. The short aliases live inside braces, which lets C stand for
// seasonLoading in one block and ControlsPanel in another. To add a component, include its header
// above and start a new add chain here.
void registerMenusTypes(engine::Registry& reg) {
    // ---- hub and main menu ----
    {
        using H = mainSceneHandler;
        // The strings repeat the members' spelling exactly, CheckMuneMusicAndSoundBtn and
        // OnButtonChnageControl included, so a change of spelling has to reach whatever looks the
        // name up as well. isFromMainMenu is a field but also changes at run time: MainMenu raises
        // it and LodTrackSel clears it, so a value given through the registry does not last.
        // openRewardClaim, which LodTrackSel calls directly with an amount and a text, has no op
        // here.
        reg.add<H>("mainSceneHandler")
            .field("MainMenuPanel", &H::MainMenuPanel)
            .field("CarSelectionPanel", &H::CarSelectionPanel)
            .field("garageObjs", &H::garageObjs)
            .field("noVideoMsg", &H::noVideoMsg)
            .field("helpDlg", &H::helpDlg)
            .field("controlPanel", &H::controlPanel)
            .field("rewardClaim", &H::rewardClaim)
            .field("settingPanel", &H::settingPanel)
            .field("PrivacyPanel", &H::PrivacyPanel)
            .field("RateUsPanel", &H::RateUsPanel)
            .field("backImg", &H::backImg)
            .field("isFromMainMenu", &H::isFromMainMenu)
            .field("isFromStore", &H::isFromStore)
            .field("isfromSeason", &H::isfromSeason)
            .field("cashText", &H::cashText)
            .field("rewardCashText", &H::rewardCashText)
            .field("QuitBtnObj", &H::QuitBtnObj)
            .field("MenuSoundOnBtn", &H::MenuSoundOnBtn)
            .field("MenuMusicOnBtn", &H::MenuMusicOnBtn)
            .field("SettingSoundBtn", &H::SettingSoundBtn)
            .field("SettingMusicBtn", &H::SettingMusicBtn)
            .field("SettingControlBtn", &H::SettingControlBtn)
            .field("SettingQualityBtn", &H::SettingQualityBtn)
            .field("TopBarGiftBtn", &H::TopBarGiftBtn)
            .field("MenuSoundOnSp", &H::MenuSoundOnSp)
            .field("MenuSoundOffSp", &H::MenuSoundOffSp)
            .field("MenuMusicOnSp", &H::MenuMusicOnSp)
            .field("MenuMusicOffSp", &H::MenuMusicOffSp)
            .field("SettingSoundOnSp", &H::SettingSoundOnSp)
            .field("SettingSoundOffSp", &H::SettingSoundOffSp)
            .field("SettingMusicOnSp", &H::SettingMusicOnSp)
            .field("SettingMusicOffSp", &H::SettingMusicOffSp)
            .field("SettingControlBtnSp", &H::SettingControlBtnSp)
            .field("SettingControlTiltSp", &H::SettingControlTiltSp)
            .field("TopBarGiftSpBlue", &H::TopBarGiftSpBlue)
            .field("TopBarGiftSpBlack", &H::TopBarGiftSpBlack)
            // screens
            .op("activeMenu", &H::activeMenu)
            .op("activeLodtracks", &H::activeLodtracks)
            .op("activeGarageBike", &H::activeGarageBike)
            .op("activeGarageDirect", &H::activeGarageDirect)
            .op("activeGaragePlayer", &H::activeGaragePlayer)
            .op("activeCareerPane", &H::activeCareerPane)
            .op("activeSeasonPanel", &H::activeSeasonPanel)
            .op("activeAskPanel", &H::activeAskPanel)
            .op("helpDlgOpen", &H::helpDlgOpen)
            .op("helpDlgClose", &H::helpDlgClose)
            // dialogs and services
            .op("rewardedVideoWatched", &H::rewardedVideoWatched)
            .op("closeRewardClaim", &H::closeRewardClaim)
            .op("noVideoFtn", &H::noVideoFtn)
            .op("closeNovideo", &H::closeNovideo)
            .op("OnButtonFreeGift", &H::OnButtonFreeGift)
            .op("OnButtonRateUs", &H::OnButtonRateUs)
            .op("ShortAds", &H::ShortAds)
            .op("gameAd", &H::gameAd)
            .op("OpenCross", &H::OpenCross)
            .op("CloseCros", &H::CloseCros)
            .op("escapeClickMain", &H::escapeClickMain)
            // mode entries
            .op("testRide", &H::testRide)
            .op("timeTrial", &H::timeTrial)
            .op("quickRace", &H::quickRace)
            .op("knockOut", &H::knockOut)
            .op("openCareerDlg", &H::openCareerDlg)
            .op("championShip", &H::championShip)
            .op("setLODftn", &H::setLODftn)
            // settings
            .op("opensetting", &H::opensetting)
            .op("crossContinue", &H::crossContinue)
            .op("soundOnOff", &H::soundOnOff)
            .op("musicOnOff", &H::musicOnOff)
            .op("soundMusicBtns", &H::soundMusicBtns)
            .op("OnButtonMenuSound", &H::OnButtonMenuSound)
            .op("OnButtonMenuMusic", &H::OnButtonMenuMusic)
            .op("MenuSoundFtn", &H::MenuSoundFtn)
            .op("MenuMusicFtn", &H::MenuMusicFtn)
            .op("CheckMuneMusicAndSoundBtn", &H::CheckMuneMusicAndSoundBtn)
            .op("CheckAudioListner", &H::CheckAudioListner)
            .op("OnButtonQualitySetting", &H::OnButtonQualitySetting)
            .op("OnButtonChnageControl", &H::OnButtonChnageControl)
            .op("controlSelCheck", &H::controlSelCheck)
            .op("controlDlgOpen", &H::controlDlgOpen)
            .op("controlDlgClose", &H::controlDlgClose)
            .op("OnBtnPrivcyPolicy", &H::OnBtnPrivcyPolicy)
            .op("OnBtnDiscardPrivacyPolicy", &H::OnBtnDiscardPrivacyPolicy);

        using M = MainMenu;
        // The listed methods take no arguments. Left out are the two static members, instance and
        // isComingFromChamp, which belong to the class and not to one component, and justForDelay,
        // a coroutine that helpOpen and soundDlgOpen start themselves. Start and OnEnable are
        // overrides of the component base and get no op either.
        reg.add<M>("MainMenu")
            .field("quitPanel", &M::quitPanel)
            .field("profilePanel", &M::profilePanel)
            .field("loginPanel", &M::loginPanel)
            .field("careerDlg", &M::careerDlg)
            .op("openQuit", &M::openQuit)
            .op("quitNo", &M::quitNo)
            .op("quitYes", &M::quitYes)
            .op("helpOpen", &M::helpOpen)
            .op("helpClose", &M::helpClose)
            .op("RateUsBtn", &M::RateUsBtn)
            .op("tryIt", &M::tryIt)
            .op("shareBtnFtn", &M::shareBtnFtn)
            .op("driveAssistOpen", &M::driveAssistOpen)
            .op("driveAssistClose", &M::driveAssistClose)
            .op("activeStore", &M::activeStore)
            .op("escapeClick", &M::escapeClick)
            .op("careerOpen", &M::careerOpen)
            .op("resetChampionShip", &M::resetChampionShip)
            .op("resetKnockout", &M::resetKnockout)
            .op("soundDlgOpen", &M::soundDlgOpen)
            .op("soundDlgClose", &M::soundDlgClose);
    }

    // ---- race setup panels and career ----
    {
        using S = selController;
        // Several names here, such as laps, opponents and lapsPlus, appear again in the
        // LodTrackSel chain below, bound to that class's own members. A line copied from one chain
        // to the other needs its alias changed; a forgotten S does not compile there, because the
        // alias ends with this block.
        reg.add<S>("selController")
            .field("laps", &S::laps)
            .field("opponents", &S::opponents)
            .field("difficulty", &S::difficulty)
            .field("mode", &S::mode)
            .field("laps_plus", &S::laps_plus)
            .field("laps_minus", &S::laps_minus)
            .field("opp_plus", &S::opp_plus)
            .field("opp_minus", &S::opp_minus)
            .field("diff_plus", &S::diff_plus)
            .field("diff_minus", &S::diff_minus)
            .field("mode_plus", &S::mode_plus)
            .field("mode_minus", &S::mode_minus)
            .field("diffPanel", &S::diffPanel)
            .field("LapsPanel", &S::LapsPanel)
            .field("OppPanel", &S::OppPanel)
            .field("modePanel", &S::modePanel)
            .field("playBtn", &S::playBtn)
            .field("BackBtn", &S::BackBtn)
            .field("NextBtn", &S::NextBtn)
            .field("lapsText", &S::lapsText)
            .field("difficultyText", &S::difficultyText)
            .field("modeText", &S::modeText)
            .field("oppText", &S::oppText)
            .op("modePlus", &S::modePlus)
            .op("modeMinus", &S::modeMinus)
            .op("lapsPlus", &S::lapsPlus)
            .op("lapsMinus", &S::lapsMinus)
            .op("OppPlus", &S::OppPlus)
            .op("OppMinus", &S::OppMinus)
            .op("difficultyPlus", &S::difficultyPlus)
            .op("difficultyMinus", &S::difficultyMinus)
            .op("nextAfterMode", &S::nextAfterMode)
            .op("backToMode", &S::backToMode)
            .op("LoadGamePlay", &S::LoadGamePlay);
    }
    {
        using L = LodTrackSel;
        // The picture fields must follow the track numbers, because trackObject maps 3 to track3
        // while browseTo(3) stores the third track name and shows entry 2 of the distances, 3.4
        // km. tname depends on order in the same way, its first element being track 1. Values
        // given to laps and opponents last until LodChecker finds the stored mode in its table and
        // overwrites them. selectName and rewardClick take an int, unlike the other methods
        // listed.
        reg.add<L>("LodTrackSel")
            .field("laps", &L::laps)
            .field("opponents", &L::opponents)
            .field("laps_plus", &L::laps_plus)
            .field("laps_minus", &L::laps_minus)
            .field("opp_plus", &L::opp_plus)
            .field("opp_minus", &L::opp_minus)
            .field("diffPanel", &L::diffPanel)
            .field("LapsPanel", &L::LapsPanel)
            .field("OppPanel", &L::OppPanel)
            .field("easySelct", &L::easySelct)
            .field("mediumSelct", &L::mediumSelct)
            .field("hardSelct", &L::hardSelct)
            .field("track1", &L::track1)
            .field("track2", &L::track2)
            .field("track3", &L::track3)
            .field("track4", &L::track4)
            .field("track5", &L::track5)
            .field("track6", &L::track6)
            .field("trackNext", &L::trackNext)
            .field("trackPrev", &L::trackPrev)
            .field("tname", &L::tname)
            .field("lapsText", &L::lapsText)
            .field("oppText", &L::oppText)
            .field("distanceText", &L::distanceText)
            .op("LodChecker", &L::LodChecker)
            .op("trackNextFtn", &L::trackNextFtn)
            .op("trackPrevFtn", &L::trackPrevFtn)
            .op("selectName", &L::selectName)
            .op("lapsPlus", &L::lapsPlus)
            .op("lapsMinus", &L::lapsMinus)
            .op("OppPlus", &L::OppPlus)
            .op("OppMinus", &L::OppMinus)
            .op("easySel", &L::easySel)
            .op("mediumSel", &L::mediumSel)
            .op("hardSel", &L::hardSel)
            .op("playbtnFtn", &L::playbtnFtn)
            .op("rewardClick", &L::rewardClick);
    }
    // The position in GtLevelLocks is the level's index, compared with the career progress. A
    // level without a lock therefore needs an empty slot: dropping the second of three entries
    // would move the third level's lock to index 1 and open it one step early. SelectMode expects
    // an int from its caller.
    reg.add<LevelSelectPanel>("LevelSelectPanel")
        .field("GtLevelLocks", &LevelSelectPanel::GtLevelLocks)
        .op("SelectMode", &LevelSelectPanel::SelectMode);
    // One field and no op, so this entry gives a name to the class's data but to none of its
    // methods.
    reg.add<seasonLockUnLock>("seasonLockUnLock").field("seasonLocks", &seasonLockUnLock::seasonLocks);
    {
        using C = seasonLoading;
        // Fields only. The numbered members are separate fields, not a list, so one more of them
        // needs both a member in the class and a line here.
        reg.add<C>("seasonLoading")
            .field("s1", &C::s1)
            .field("s2", &C::s2)
            .field("s3", &C::s3)
            .field("s4", &C::s4)
            .field("s5", &C::s5)
            .field("s6", &C::s6)
            .field("backImg", &C::backImg)
            .field("easy", &C::easy)
            .field("medium", &C::medium)
            .field("hard", &C::hard)
            .field("t1", &C::t1)
            .field("t2", &C::t2)
            .field("t3", &C::t3)
            .field("t4", &C::t4)
            .field("t5", &C::t5)
            .field("t6", &C::t6)
            .field("racers", &C::racers)
            .field("laps", &C::laps);
    }
    // The reverse case: two methods and no fields, so no data member of this class gets a name
    // here.
    reg.add<askPanel>("askPanel")
        .op("continueBtnFtn", &askPanel::continueBtnFtn)
        .op("restartBtnFtn", &askPanel::restartBtnFtn);
    {
        using C = ControlsPanel;
        // C now means ControlsPanel, the earlier alias having ended with its block. A line pasted
        // from the seasonLoading chain would be looked up in this class instead, and compiles only
        // if a member of that name exists here too.
        reg.add<C>("ControlsPanel")
            .field("panel", &C::panel)
            .field("status", &C::status)
            .field("settingsPanel", &C::settingsPanel)
            .field("listenSeconds", &C::listenSeconds)
            .op("open", &C::open)
            .op("close", &C::close)
            .op("reset", &C::reset)
            .op("selectSlot", &C::selectSlot);
        // toggle takes no argument, so a caller can ask for the opposite state but not for a
        // particular one. label may stay unset: show() then skips the text, and the switch is
        // still stored. on() is public but gets no name, which leaves it to C++ callers.
        reg.add<GhostSetting>("GhostSetting").field("label", &GhostSetting::label).op("toggle", &GhostSetting::toggle);
    }
    (void)reg;
}
