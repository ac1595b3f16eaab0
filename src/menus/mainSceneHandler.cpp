// The menu hub: start of the menu scene, the screens, the small dialogs and
// the back key. The mode entries and the settings live in
// mainSceneHandlerModes.cpp and mainSceneHandlerSettings.cpp.
#include "menus/mainSceneHandler.h"

#include <spdlog/spdlog.h>

#include "audio/AudioSystem.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "foundation/PrefKeys.h"
#include "foundation/fadeInOut.h"
#include "services/AdManager.h"
#include "garage/garagenew.h"
#include "menus/MainMenu.h"
#include "menus/MainMenuSupport.h"
#include "profile/DailyBaseStartReward.h"
#include "services/CrossPromController.h"

using menu::click;
using menu::show;
using menu::showing;
using menu::store;
using menu::switchedOn;

// Null until Awake has run, which is why askPanel tests it before each use.
engine::Ref<mainSceneHandler> mainSceneHandler::instance;

void mainSceneHandler::Awake() { instance = this; }

void mainSceneHandler::Start() {
    if (garagenew* g = garagenew::instance.get()) g->bikeSelect(store().GetInt(keys::BikeCostume));
    if (GameMusicSetter* d = GameMusicSetter::instance.get()) d->ChangeBGMusic(0);
    engine::GameTime::setTimeScale(1.f);
    // Full volume is provisional: CheckMuneMusicAndSoundBtn below ends in CheckAudioListner, which
    // sets 0 again when sound and music are both stored as 0.
    audio::AudioListener::setVolume(1.f);
    // The menu plays music at half volume whatever the ride left there.
    if (store().GetFloat(keys::GameMusic) != 0.f) store().SetFloat(keys::GameMusic, 0.5f);
    // Has to follow the music correction above, because the button picture knows just 0 and 0.5. A
    // stored 0.8 has become 0.5 by now and shows as on; read earlier, it would leave the picture
    // unchanged.
    CheckMuneMusicAndSoundBtn();
    Invoke("controlSelCheck", 1.f);
    if (fadeInOut* f = fadeInOut::instance.get()) f->FadeIn();
    else spdlog::info("menu: no fader in the scene; no fade");
    if (GameMusicSetter* d = GameMusicSetter::instance.get()) d->ChangeBGMusicForMainMenu();
}

void mainSceneHandler::Update() {
    // The device's back button arrives as Escape; the reward claim panel can
    // only be left through its own button.
    if (engine::Input::GetKeyUp(engine::Key::Escape) && !switchedOn(rewardClaim)) escapeClickMain();
    // Read from the store on each frame, so a new balance, such as the one rewardedVideoWatched
    // writes, appears without anyone telling the hub.
    if (cashText) cashText->text = numfmt::n0(store().GetInt(keys::TotalCash));
}

// ---- screens ----

void mainSceneHandler::showScreen(const Screen& s) {
    if (s.fade) {
        if (fadeInOut* f = fadeInOut::instance.get()) f->FadeIn();
        else spdlog::info("menu: no fader in the scene; no fade");
    }
    // Keep has to skip the call altogether: turned into a bool it would count as off, since the
    // comparison is with On.
    auto apply = [](const engine::Ref<engine::GameObject>& go, Set v) {
        if (v != Set::Keep) show(go, v == Set::On);
    };
    apply(MainMenuPanel, s.menu);
    apply(QuitBtnObj, s.exitBtn);
    apply(CarSelectionPanel, s.garageUi);
    apply(garageObjs, s.garageSet);
    if (s.background != Set::Keep && backImg) backImg->setEnabled(s.background == Set::On);
    // The gift picture has no Keep state, so each row sets it; the two bike garage rows are the
    // ones that choose black.
    menu::setSprite(TopBarGiftBtn, s.giftBlack ? TopBarGiftSpBlack : TopBarGiftSpBlue);
    if (s.careerPane != Set::Keep) {
        // The career pane belongs to MainMenu, so without that component this column of the row
        // has nothing to act on.
        if (MainMenu* m = MainMenu::instance.get()) apply(m->careerDlg, s.careerPane);
        else spdlog::info("menu: no main menu component; the career pane is left as it is");
    }
}

void mainSceneHandler::startDlgSound() {
    if (menu::hasSoundDirector()) StartCoroutine(dlgSound());
}

// The wait of 0.4 seconds places the dialog sound after the click that many of the screen
// operations play at once.
engine::Routine mainSceneHandler::dlgSound() {
    co_await engine::WaitForSeconds{0.4f};
    menu::dialogSound();
}

// Clears both navigation flags. A garage then opened through activeGarageBike leads back to the
// career pane, unless another screen has set a flag in between.
void mainSceneHandler::activeMenu() {
    showScreen({true, Set::On, Set::Off, Set::Off, Set::Off, Set::On, false, Set::Off});
    click();
    isFromStore = false;
    isfromSeason = false;
    startDlgSound();
}

// Clears isFromStore but leaves isfromSeason alone. After activeSeasonPanel, this panel and then
// activeGarageBike, the flag is still true, and the back key returns from the garage to this
// panel. There is no click here because the mode entries play it after the call.
void mainSceneHandler::activeLodtracks() {
    showScreen({true, Set::Off, Set::On, Set::Off, Set::Off, Set::On, false, Set::Keep});
    isFromStore = false;
    startDlgSound();
}

void mainSceneHandler::activeGarageBike() {
    showScreen({true, Set::Off, Set::On, Set::On, Set::On, Set::Off, true, Set::Keep});
    startDlgSound();
    // The bike on show stays the one last looked at.
    if (garagenew* g = garagenew::instance.get()) g->bikeSelect(g->bikeCount);
}

// Unlike activeGarageBike, this shows the bike stored as chosen and not the one last looked at.
// Setting isFromStore makes the back key lead to the main menu.
void mainSceneHandler::activeGarageDirect() {
    showScreen({true, Set::Off, Set::On, Set::On, Set::On, Set::Off, true, Set::Keep});
    isFromStore = true;
    click();
    startDlgSound();
    if (garagenew* g = garagenew::instance.get()) g->bikeSelect(store().GetInt(keys::BikeCostume));
}

// The one row where the two garage columns differ: garageObjs stays on while the selection panel
// is hidden.
void mainSceneHandler::activeGaragePlayer() {
    showScreen({true, Set::Off, Set::On, Set::Off, Set::On, Set::Off, false, Set::Keep});
    click();
    startDlgSound();
}

void mainSceneHandler::activeCareerPane() {
    showScreen({false, Set::Off, Set::On, Set::Off, Set::Off, Set::Off, false, Set::On});
    isFromStore = false;
    isfromSeason = false;
    click();
    startDlgSound();
}

void mainSceneHandler::activeSeasonPanel() {
    showScreen({true, Set::Off, Set::On, Set::Off, Set::Off, Set::Off, false, Set::Keep});
    isFromStore = false;
    isfromSeason = true;
    click();
    startDlgSound();
}

void mainSceneHandler::activeAskPanel() {
    showScreen({false, Set::Off, Set::On, Set::Off, Set::Off, Set::On, false, Set::Keep});
    startDlgSound();
}

void mainSceneHandler::helpDlgOpen() {
    showScreen({true, Set::Off, Set::On, Set::Off, Set::Off, Set::On, false, Set::Keep});
    show(helpDlg, true);
    click();
    startDlgSound();
}

void mainSceneHandler::helpDlgClose() {
    showScreen({true, Set::On, Set::On, Set::Off, Set::Off, Set::On, false, Set::Keep});
    show(helpDlg, false);
    startDlgSound();
}

// ---- dialogs and services ----

void mainSceneHandler::openRewardClaim(int /*cash*/, std::string /*rewIs*/) {
    // The track panel's reward button calls this; the reward itself arrives
    // through rewardedVideoWatched.
}

// The cash is credited here, as the panel opens; closeRewardClaim just hides the panel. Each call
// credits again, so call it once per watched video.
void mainSceneHandler::rewardedVideoWatched(int cash) {
    show(rewardClaim, true);
    if (rewardCashText) rewardCashText->text = menu::groupedOrEmpty(cash);
    store().SetInt(keys::TotalCash, menu::addCash(store().GetInt(keys::TotalCash), cash));
}

void mainSceneHandler::closeRewardClaim() {
    show(rewardClaim, false);
    click();
}

void mainSceneHandler::noVideoFtn() {
    show(noVideoMsg, true);
    // Restarts the timer. Without the cancel, a second request one second after the first would be
    // hidden by the old timer half a second later; with it, the message stays the full 1.5
    // seconds.
    CancelInvoke("closeNovideo");
    Invoke("closeNovideo", 1.5f);
}

void mainSceneHandler::closeNovideo() { show(noVideoMsg, false); }

void mainSceneHandler::OnButtonFreeGift() {
    if (DailyBaseStartReward* d = DailyBaseStartReward::_instance.get()) d->ShowDailyRewardFromMainMenu();
    else spdlog::info("menu: no daily reward controller in the scene; the free gift is skipped");
    click();
}

void mainSceneHandler::OnButtonRateUs() {
    show(RateUsPanel, true);
    click();
}

void mainSceneHandler::ShortAds() {
    if (AdManager* ads = AdManager::instance.get()) ads->Inter();
    else spdlog::info("ads: no ad façade in the scene; interstitial skipped");
}

void mainSceneHandler::gameAd() { menu::cancelClick(); }

void mainSceneHandler::OpenCross() {
    if (CrossPromController* c = CrossPromController::instance.get())
        c->InvokeNewAd();
    else
        spdlog::info("menu: no cross-promotion controller; its new ad is skipped");
}

void mainSceneHandler::CloseCros() {
    if (CrossPromController* c = CrossPromController::instance.get())
        c->OnQuitClick();
    else
        spdlog::info("menu: no cross-promotion controller; its quit is skipped");
}

// ---- the back key ----

bool mainSceneHandler::dailyRewardShowing() const {
    // True while the daily reward's panel or its reward text is showing.
    const DailyBaseStartReward* d = DailyBaseStartReward::_instance.get();
    return d && (showing(d->DailyRewardPanel) || showing(d->RewardTextPanel));
}

void mainSceneHandler::closeDailyRewardFromMenu() {
    // Only a panel opened from the gift button closes on the back key.
    DailyBaseStartReward* d = DailyBaseStartReward::_instance.get();
    // The flag is cleared below along with the panels, so one opening from the gift button allows
    // one closing by the back key.
    if (!d || !d->IsFromMainMenu) return;
    show(d->DailyRewardPanel, false);
    show(d->CrossBtnOfDailyRewardObj, false);
    d->IsFromMainMenu = false;
}

// Handles one press by the first branch that matches, so the order of the tests is the priority:
// overlays come first, then the main menu and its panels, then the screens. Moving a branch
// changes what a press closes when two objects are on together.
void mainSceneHandler::escapeClickMain() {
    MainMenu* mm = MainMenu::instance.get();
    const engine::Ref<engine::GameObject> none;
    // An empty reference takes the pane's place when there is no main menu, so the branches below
    // can test career without checking mm.
    const auto& career = mm ? mm->careerDlg : none;

    if (showing(PrivacyPanel)) {
        show(PrivacyPanel, false);
        click();
    } else if (dailyRewardShowing()) {
        // The press is used up here even if that call closes nothing, so the screens behind the
        // reward do not react to it.
        closeDailyRewardFromMenu();
    } else if (showing(RateUsPanel)) {
        show(RateUsPanel, false);
    } else if (switchedOn(settingPanel)) {
        crossContinue();
    } else if (switchedOn(MainMenuPanel)) {
        if (mm) mm->escapeClick();
        else spdlog::info("menu: no main menu component; the back key does nothing");
    } else if (mm && switchedOn(mm->profilePanel)) {
        show(mm->profilePanel, false);
    } else if (mm && switchedOn(mm->loginPanel)) {
        show(mm->loginPanel, false);
    } else if (switchedOn(career) && switchedOn(CarSelectionPanel)) {
        // With the garage panel and the career pane both on, the press goes back one step to the
        // pane. This has to precede the test of the pane alone, which would jump to the main menu.
        activeCareerPane();
    } else if (switchedOn(career)) {
        activeMenu();
    } else if (switchedOn(CarSelectionPanel)) {
        // isFromStore is tested first because activeGarageDirect sets it without clearing
        // isfromSeason; a garage opened directly after a season visit still leads to the main
        // menu.
        if (isFromStore) activeMenu();
        else if (isfromSeason) activeLodtracks();
        else activeCareerPane();
    } else if (switchedOn(helpDlg)) {
        helpDlgClose();
    }
}
