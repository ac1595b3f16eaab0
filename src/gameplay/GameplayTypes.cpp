/*
 * Builds the table that ties text names to the gameplay components. Each add call names one class,
 * and the field and op calls chained to it pair a string with a pointer to one of that class's
 * data members or methods. The compiler checks the pointers but not the strings, so a string that
 * no longer matches still builds. The work is done by one function, which keeps no state of its
 * own and writes only to the registry it is given.
 */
#include "gameplay/GameplayTypes.h"

#include "engine/Registry.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/FireworksShow.h"
#include "gameplay/GameManager.h"
#include "gameplay/GhostRider.h"
#include "gameplay/KeyHints.h"
#include "gameplay/ReplayRecorder.h"
#include "gameplay/ResultSequence.h"
#include "gameplay/RideEffects.h"
#include "gameplay/SaveManager.h"
#include "gameplay/Spawner.h"

// Takes the registry by reference and only adds to it. A new component needs its own add call
// here, and a new member needs its own line in that chain. This is a free function, so it can name
// only members it has access to: private state such as GhostRider's best_ or KeyHints' shown_
// cannot be listed. The short aliases declared along the way only keep the member pointers
// readable.
void registerGameplayTypes(engine::Registry& reg) {
    using G = GameManager;
    // The chain lists data members first, through field, and methods after them, through op. When
    // a member is renamed the compiler forces the pointer to follow, while the string stays as it
    // was, so anything that looks the member up by its text keeps the old name until the string is
    // changed too.
    reg.add<G>("GameManager")
        .field("GamePlayPanel", &G::GamePlayPanel)
        .field("PausePanel", &G::PausePanel)
        .field("FadePanel", &G::FadePanel)
        .field("CompletePanel", &G::CompletePanel)
        .field("RevivalPanel", &G::RevivalPanel)
        .field("FireworksPanel", &G::FireworksPanel)
        .field("LoadingPanel", &G::LoadingPanel)
        .field("TutorialPanel", &G::TutorialPanel)
        .field("FadePanelColor", &G::FadePanelColor)
        .field("PlayerCamera", &G::PlayerCamera)
        .field("SavePositionPopUp", &G::SavePositionPopUp)
        .field("PositionIndicatorObj", &G::PositionIndicatorObj)
        .field("HiddenTimer", &G::HiddenTimer)
        .field("BlurImage", &G::BlurImage)
        .field("RevivalDiamondLimit", &G::RevivalDiamondLimit)
        .field("PauseSoundBtn", &G::PauseSoundBtn)
        .field("PauseControlBtn", &G::PauseControlBtn)
        .field("RevivalOnDiamondBtn", &G::RevivalOnDiamondBtn)
        .field("PauseSoundOnSp", &G::PauseSoundOnSp)
        .field("PauseSoundOffSp", &G::PauseSoundOffSp)
        .field("PauseControlTiltSp", &G::PauseControlTiltSp)
        .field("PauseControlBtnSp", &G::PauseControlBtnSp)
        .field("StarsText", &G::StarsText)
        .field("DiamondText", &G::DiamondText)
        .field("RevivalDiamondText", &G::RevivalDiamondText)
        .field("TimeBonusText", &G::TimeBonusText)
        .field("StuntBonusText", &G::StuntBonusText)
        .field("SavePointBonusText", &G::SavePointBonusText)
        .field("AirSpeedBonusText", &G::AirSpeedBonusText)
        .field("TotalBonusText", &G::TotalBonusText)
        .field("TimeBonus", &G::TimeBonus)
        .field("StuntBonus", &G::StuntBonus)
        .field("SavePointBonus", &G::SavePointBonus)
        .field("AirTimeBonus", &G::AirTimeBonus)
        .op("OnButtonLetsPlay", &G::OnButtonLetsPlay)
        .op("OnButtonPause", &G::OnButtonPause)
        .op("OnButtonResume", &G::OnButtonResume)
        .op("OnButtonRestart", &G::OnButtonRestart)
        .op("OnButtonHome", &G::OnButtonHome)
        .op("OnButtonNext", &G::OnButtonNext)
        .op("OnButtonChangeControl", &G::OnButtonChangeControl)
        .op("OnButtonMusicOnOff", &G::OnButtonMusicOnOff)
        .op("OnButtonChangeMusic", &G::OnButtonChangeMusic)
        .op("OnButtonRateUs", &G::OnButtonRateUs)
        .op("OnButtonSkipFireWorks", &G::OnButtonSkipFireWorks)
        .op("OnNos", &G::OnNos)
        .op("OffNos", &G::OffNos)
        .op("ShortAds", &G::ShortAds)
        .op("TestOnButtonPostProcessing", &G::TestOnButtonPostProcessing)
        .op("OnButtonFade", &G::OnButtonFade)
        .op("LevelFail", &G::LevelFail)
        .op("OnButtonRevivalOnDiamond", &G::OnButtonRevivalOnDiamond)
        .op("OnButtonWatchVideo", &G::OnButtonWatchVideo)
        .op("Dublcoins", &G::Dublcoins);

    // Bound by name alone: no field or method of this class is exposed here.
    reg.add<SaveManager>("SaveManager");
    // The strings repeat the members' spelling exactly, "IsSavePostion" and "ArrowPathOject"
    // included. Changing the spelling of a string alone would part it from whatever refers to the
    // member by that text.
    reg.add<CheckPoint>("CheckPoint")
        .field("IsSavePostion", &CheckPoint::IsSavePostion)
        .field("IsShowSavePostionPopUp", &CheckPoint::IsShowSavePostionPopUp)
        .field("ArrowPathOject", &CheckPoint::ArrowPathOject)
        .field("BlockObject", &CheckPoint::BlockObject)
        .field("WayObject", &CheckPoint::WayObject);
    // Only SpeedIncrement is bound under this name; the five fields above are listed for
    // CheckPoint and are not repeated here.
    reg.add<SpeedCheckPoint>("SpeedCheckPoint")
        .field("SpeedIncrement", &SpeedCheckPoint::SpeedIncrement);
    reg.add<InVisibleGround>("InVisibleGround");

    reg.add<LevelComplete>("LevelComplete")
        .field("FireWorksAndCamere", &LevelComplete::FireWorksAndCamere);
    using H = HandleCompleteAnim;
    // The number of leading underscores is part of the name: "___IsCounterValue" has three, the
    // other four ops have two. "Dublcoins" is a data member here but a method in GameManager's
    // chain, so the same text stands for different kinds of member depending on the class.
    reg.add<H>("HandleCompleteAnim")
        .field("RecordImg", &H::RecordImg)
        .field("BlueText", &H::BlueText)
        .field("WhiteText", &H::WhiteText)
        .field("animtr", &H::animtr)
        .field("CounterText", &H::CounterText)
        .field("CounterTick", &H::CounterTick)
        .field("startSound", &H::startSound)
        .field("AdSource", &H::AdSource)
        .field("TimerCounter", &H::TimerCounter)
        .field("TestTime", &H::TestTime)
        .field("isCounter", &H::isCounter)
        .field("NextButton", &H::NextButton)
        .field("ResumeBUtton", &H::ResumeBUtton)
        .field("Dublcoins", &H::Dublcoins)
        .field("Continue", &H::Continue)
        .op("___IsCounterValue", &H::___IsCounterValue)
        .op("__ChangeValueOffTimeBack", &H::__ChangeValueOffTimeBack)
        .op("__PlayStarSound", &H::__PlayStarSound)
        .op("__CallOnLevelFail", &H::__CallOnLevelFail)
        .op("__EnableDiamondGenrationScript", &H::__EnableDiamondGenrationScript);
    // This class has EndPoint, while MoveDiamond below has EndPosition. They are separate members
    // of separate classes, and setting one here does not set the other.
    reg.add<GenrateDiamond>("GenrateDiamond")
        .field("StartPoint", &GenrateDiamond::StartPoint)
        .field("EndPoint", &GenrateDiamond::EndPoint)
        .field("DiamondPrefb", &GenrateDiamond::DiamondPrefb)
        .field("NumberOfDiamonds", &GenrateDiamond::NumberOfDiamonds)
        .field("duration", &GenrateDiamond::duration)
        .field("DiamondSoundClip", &GenrateDiamond::DiamondSoundClip);
    reg.add<MoveDiamond>("MoveDiamond")
        .field("EndPosition", &MoveDiamond::EndPosition)
        .field("canMove", &MoveDiamond::canMove)
        .field("speed", &MoveDiamond::speed);
    using C = CompFailSet;
    // The last two fields differ in one letter only, playerNameFd and playerNameCd, so check both
    // the string and the pointer when editing either line.
    reg.add<C>("CompFailSet")
        .field("failMsgShow", &C::failMsgShow)
        .field("compPosShow", &C::compPosShow)
        .field("compRecordShow", &C::compRecordShow)
        .field("compMsgShow", &C::compMsgShow)
        .field("compRestartBtn", &C::compRestartBtn)
        .field("compMenuBtn", &C::compMenuBtn)
        .field("compDlgPic", &C::compDlgPic)
        .field("failDlgPic", &C::failDlgPic)
        .field("playerNameFd", &C::playerNameFd)
        .field("playerNameCd", &C::playerNameCd)
        .op("compFtnCall", &C::compFtnCall)
        .op("msgOnDlg", &C::msgOnDlg);

    using S = ChangePlayerInGamePlayTest;
    // The order of Players carries meaning: GhostRider::Start uses the bike number as an index
    // into it when the best run's own bike template cannot be loaded. Reordering the list
    // therefore changes which bike a number stands for. The static LevelNumber and PlayerNumber
    // are not bound here.
    reg.add<S>("ChangePlayerInGamePlayTest")
        .field("Players", &S::Players)
        .field("PlayerSpawnPosition", &S::PlayerSpawnPosition)
        .field("Levels", &S::Levels)
        .field("LevelSpawnPosition", &S::LevelSpawnPosition)
        .op("OnButtonNext", &S::OnButtonNext)
        .op("OnButtonPrev", &S::OnButtonPrev)
        .op("OnButtonNextLevel", &S::OnButtonNextLevel)
        .op("OnButtonPrevLevel", &S::OnButtonPrevLevel);
    reg.add<SelectSkybox>("SelectSkybox").field("skybox", &SelectSkybox::skybox);

    // Both fields hold the text before expansion, with placeholders such as {keys:throttle} still
    // in it. KeyHints fills them each time it writes its label, so the bound values themselves
    // never change with the player's bindings.
    reg.add<KeyHints>("KeyHints")
        .field("keyboard", &KeyHints::keyboard)
        .field("gamepad", &KeyHints::gamepad);

    using R = RideEffects;
    // PlayerCamera is also a field of GameManager; each class has its own member, so each needs
    // its own value. findRails is the one method exposed, and the rest are data members.
    reg.add<R>("RideEffects")
        .field("Dust", &R::Dust)
        .field("Smoke", &R::Smoke)
        .field("Sparks", &R::Sparks)
        .field("Trail", &R::Trail)
        .field("NitroButton", &R::NitroButton)
        .field("PlayerCamera", &R::PlayerCamera)
        .field("minLandingImpact", &R::minLandingImpact)
        .field("dustPerImpact", &R::dustPerImpact)
        .field("minShakeImpact", &R::minShakeImpact)
        .field("shakePerImpact", &R::shakePerImpact)
        .field("maxShake", &R::maxShake)
        .field("shakeSeconds", &R::shakeSeconds)
        .field("skidSlip", &R::skidSlip)
        .field("skidDustRate", &R::skidDustRate)
        .field("exhaustOffset", &R::exhaustOffset)
        .field("idleSmokeRate", &R::idleSmokeRate)
        .field("throttleSmokeRate", &R::throttleSmokeRate)
        .field("railMargin", &R::railMargin)
        .field("minScrapeSpeed", &R::minScrapeSpeed)
        .field("sparkRate", &R::sparkRate)
        .field("trailOffset", &R::trailOffset)
        .op("findRails", &R::findRails);
    // gapText may be left unset: the ghost still rides, and playerPassed returns before showing a
    // gap. alpha is clamped to 0.05 to 0.95 when the ghost is built, so later changes to it do not
    // reach a ghost that already exists. gapSeconds is read at each checkpoint and takes effect
    // from the next one.
    reg.add<GhostRider>("GhostRider")
        .field("gapText", &GhostRider::gapText)
        .field("gapSeconds", &GhostRider::gapSeconds)
        .field("alpha", &GhostRider::alpha);
    // poseEvery is the one setting exposed; the static instance and the tape that GhostRider reads
    // are reached in code, not by name.
    reg.add<ReplayRecorder>("ReplayRecorder").field("poseEvery", &ReplayRecorder::poseEvery);
    using F = FireworksShow;
    // As elsewhere, capitals count: Bursts and Trails start with one, while burstSize and
    // burstSpeed do not.
    reg.add<F>("FireworksShow")
        .field("Bursts", &F::Bursts)
        .field("Trails", &F::Trails)
        .field("colors", &F::colors)
        .field("interval", &F::interval)
        .field("distance", &F::distance)
        .field("width", &F::width)
        .field("height", &F::height)
        .field("climbTime", &F::climbTime)
        .field("burstSize", &F::burstSize)
        .field("burstSpeed", &F::burstSpeed)
        .field("frameTheFinish", &F::frameTheFinish)
        .field("seed", &F::seed);
}
