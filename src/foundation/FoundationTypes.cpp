/*
 * Adds the foundation components to the engine's type registry, each under a text name and, where
 * it has them, with fields and callable operations. Each field or op pairs a string with a member
 * pointer, so renaming a C++ member leaves the string as it was. Runtime state such as preNum or
 * Load_Scene is not listed and keeps its C++ initial value.
 */
#include "foundation/FoundationTypes.h"

#include "engine/Registry.h"
#include "foundation/CoroutineHandler.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/LoadMenu.h"
#include "foundation/LoadSceneAsync.h"
#include "foundation/fadeInOut.h"
#include "foundation/splashManager.h"

// Adds to the given registry in place; makeGameWorld gets here through registerGameTypes.
void registerFoundationTypes(engine::Registry& reg) {
    reg.add<fadeInOut>("fadeInOut")
        .field("FadeImage", &fadeInOut::FadeImage)
        .field("fadein", &fadeInOut::fadein)
        .field("fadeout", &fadeInOut::fadeout)
        .op("FadeIn", &fadeInOut::FadeIn)
        .op("FadeOut", &fadeInOut::FadeOut);
    // No fields or ops: the handler's data members are static and its functions are called from
    // C++.
    reg.add<CoroutineHandler>("CoroutineHandler");
    // IsLoadFirst and _instance are static, so they belong to no single object and are not listed.
    reg.add<LoadMenu>("LoadMenu")
        .field("LoadingTextObj", &LoadMenu::LoadingTextObj)
        .field("PrivacyPanel", &LoadMenu::PrivacyPanel)
        .field("AdsmanagerObj", &LoadMenu::AdsmanagerObj)
        .field("LoadingTime", &LoadMenu::LoadingTime)
        .op("OnButtonAgreed", &LoadMenu::OnButtonAgreed);
    reg.add<splashManager>("splashManager").op("loadMainMmenu", &splashManager::loadMainMmenu);
    // LoadSceneAsync::Start passes "LoadMenu" and "Wait" to Invoke as text, so these op names and
    // that code must change together. A value set for isload does not last, since Start sets it to
    // true.
    reg.add<LoadSceneAsync>("LoadSceneAsync")
        .field("isload", &LoadSceneAsync::isload)
        .field("LoadTime", &LoadSceneAsync::LoadTime)
        .op("LoadMenu", &LoadSceneAsync::LoadMenu)
        .op("Wait", &LoadSceneAsync::Wait);
    using G = GameMusicSetter;
    // The hurrySecond op binds to startHurrySecond, not to the coroutine of the same name, because
    // calling the coroutine directly would only return a Routine that is not handed to
    // StartCoroutine.
    reg.add<G>("GameMusicSetter")
        .field("myAudio", &G::myAudio)
        .field("buttonSound", &G::buttonSound)
        .field("effectSound", &G::effectSound)
        .field("BgMusic", &G::BgMusic)
        .field("RadioClip", &G::RadioClip)
        .field("MainMenuClip", &G::MainMenuClip)
        .field("buttonClick1", &G::buttonClick1)
        .field("buttonClick2", &G::buttonClick2)
        .field("buttonShort", &G::buttonShort)
        .field("arrowWoosh", &G::arrowWoosh)
        .field("settingBarSound", &G::settingBarSound)
        .field("dlgSound", &G::dlgSound)
        .field("countSound", &G::countSound)
        .field("goSound", &G::goSound)
        .field("coinPurSound", &G::coinPurSound)
        .field("timeAttack", &G::timeAttack)
        .field("oppDeath", &G::oppDeath)
        .field("playerDeath", &G::playerDeath)
        .field("getHurt", &G::getHurt)
        .field("hurrySound", &G::hurrySound)
        .field("countDownSound", &G::countDownSound)
        .field("playerHitOpp", &G::playerHitOpp)
        .field("completeSound", &G::completeSound)
        .field("deletePrefs", &G::deletePrefs)
        .op("buttonClickYes", &G::buttonClickYes)
        .op("buttonClickNo", &G::buttonClickNo)
        .op("buttonClickShort", &G::buttonClickShort)
        .op("arrowWooshPlay", &G::arrowWooshPlay)
        .op("settingBarPlay", &G::settingBarPlay)
        .op("dlgSoundPlay", &G::dlgSoundPlay)
        .op("countDownPlay", &G::countDownPlay)
        .op("CountSoundPlay", &G::CountSoundPlay)
        .op("goSoundPlay", &G::goSoundPlay)
        .op("coinPurPlay", &G::coinPurPlay)
        .op("timeAttackPlay", &G::timeAttackPlay)
        .op("oppDeathPlay", &G::oppDeathPlay)
        .op("playerDeathPlay", &G::playerDeathPlay)
        .op("playeHurtPlay", &G::playeHurtPlay)
        .op("playerHurryPlay", &G::playerHurryPlay)
        .op("hitOppPlay", &G::hitOppPlay)
        .op("playerCompPlay", &G::playerCompPlay)
        .op("hurrySecond", &G::startHurrySecond)
        .op("ChangeBGMusic", &G::ChangeBGMusic)
        .op("ChangeBGMusicForMainMenu", &G::ChangeBGMusicForMainMenu)
        .op("ChnageMusicOnClick", &G::ChnageMusicOnClick);
}
