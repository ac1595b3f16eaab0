// The hub's settings: the sound and music toggles of the main menu and of the
// settings panel, the overall volume, the control scheme, the graphics
// quality and the privacy consent.
#include <spdlog/spdlog.h>

#include "audio/AudioSystem.h"
#include "engine/SceneManager.h"
#include "foundation/PrefKeys.h"
#include "menus/MainMenuSupport.h"
#include "menus/mainSceneHandler.h"
#include "render/QualityLevels.h"
#include "render/RenderSettings.h"
#include "ui/Text.h"

using menu::click;
using menu::setSprite;
using menu::show;
using menu::store;

namespace {

// The quality levels the panel knows, with their labels and what a press
// leads to. Other levels are left alone.
struct QualityStep {
    int level;
    const char* label;
    int next;
};
// Presses cycle 2, 3, 5 and back to 2, passing over 4. Each next value must itself be a level in
// this table, because OnButtonQualitySetting uses the result of that lookup without testing for
// null.
constexpr QualityStep kQualitySteps[] = {{2, "LOW", 3}, {3, "MEDIUM", 5}, {5, "HIGH", 2}};

// Returns null for a level outside the table, which callers take as leave the label and level
// alone. The pointer refers to the static table, so it stays valid.
const QualityStep* qualityStep(int level) {
    for (const auto& s : kQualitySteps)
        if (s.level == level) return &s;
    return nullptr;
}

void setLabel(const engine::Ref<ui::Button>& b, const char* text) {
    if (!b) return;
    if (auto* t = b->gameObject().GetComponentInChildren<ui::Text>(true)) t->text = text;
}

// Sound effects: 0 and 1 swap; any other stored value stays.
enum class Toggle { TurnedOn, TurnedOff, Unchanged };
// Returns what happened so that soundOnOff can click just when sound comes on. Comparing floats
// exactly works because 0 and 1 are stored and read without rounding.
Toggle toggleSound(const engine::Ref<ui::Button>& btn, const std::string& onSp,
                   const std::string& offSp) {
    const float v = store().GetFloat(keys::GameSounds);
    if (v == 0.f) {
        store().SetFloat(keys::GameSounds, 1.f);
        setSprite(btn, onSp);
        return Toggle::TurnedOn;
    }
    if (v == 1.f) {
        store().SetFloat(keys::GameSounds, 0.f);
        setSprite(btn, offSp);
        return Toggle::TurnedOff;
    }
    return Toggle::Unchanged;
}

// Music: 0 and 0.5 swap; any other stored value stays.
void toggleMusic(const engine::Ref<ui::Button>& btn, const std::string& onSp,
                 const std::string& offSp) {
    // On means 0.5 here, the same value Start writes for music that is not off. A stored 1 would
    // match neither branch, and the press would change nothing.
    const float v = store().GetFloat(keys::GameMusic);
    if (v == 0.f) {
        store().SetFloat(keys::GameMusic, 0.5f);
        setSprite(btn, onSp);
    } else if (v == 0.5f) {
        store().SetFloat(keys::GameMusic, 0.f);
        setSprite(btn, offSp);
    }
}

// The pictures for the stored values; other values leave them.
void showSound(const engine::Ref<ui::Button>& btn, const std::string& onSp, const std::string& offSp) {
    const float v = store().GetFloat(keys::GameSounds);
    if (v == 1.f) setSprite(btn, onSp);
    else if (v == 0.f) setSprite(btn, offSp);
}
void showMusic(const engine::Ref<ui::Button>& btn, const std::string& onSp, const std::string& offSp) {
    const float v = store().GetFloat(keys::GameMusic);
    if (v == 0.5f) setSprite(btn, onSp);
    else if (v == 0.f) setSprite(btn, offSp);
}

}  // namespace

void mainSceneHandler::opensetting() {
    const int level = render::RenderSettings::get().qualityLevel;
    spdlog::info("^^^^^^^^ {}", level);
    spdlog::info("^^^^^^^^ {}", render::qualityLevel(level).name);
    show(settingPanel, true);
    if (const QualityStep* s = qualityStep(level)) setLabel(SettingQualityBtn, s->label);
    // The main menu's own toggles change the same stored values but not these pictures, so they
    // are brought up to date at each opening.
    soundMusicBtns();
    click();
}

void mainSceneHandler::crossContinue() {
    show(settingPanel, false);
    click();
    // The reverse of the refresh in opensetting: toggles pressed in the panel changed its own
    // pictures, and the main menu's buttons catch up here.
    CheckMuneMusicAndSoundBtn();
}

void mainSceneHandler::soundOnOff() {
    if (toggleSound(SettingSoundBtn, SettingSoundOnSp, SettingSoundOffSp) == Toggle::TurnedOn) click();
    CheckAudioListner();
}

void mainSceneHandler::musicOnOff() {
    toggleMusic(SettingMusicBtn, SettingMusicOnSp, SettingMusicOffSp);
    CheckAudioListner();
}

void mainSceneHandler::soundMusicBtns() {
    showSound(SettingSoundBtn, SettingSoundOnSp, SettingSoundOffSp);
    showMusic(SettingMusicBtn, SettingMusicOnSp, SettingMusicOffSp);
}

void mainSceneHandler::MenuSoundFtn() {
    toggleSound(MenuSoundOnBtn, MenuSoundOnSp, MenuSoundOffSp);
    CheckAudioListner();
}

void mainSceneHandler::MenuMusicFtn() {
    toggleMusic(MenuMusicOnBtn, MenuMusicOnSp, MenuMusicOffSp);
    CheckAudioListner();
}

void mainSceneHandler::OnButtonMenuSound() {
    MenuSoundFtn();
    // Read after the toggle, so the press that turns sound on clicks and the press that turns it
    // off stays silent.
    if (store().GetFloat(keys::GameSounds) == 1.f) click();
}

void mainSceneHandler::OnButtonMenuMusic() {
    MenuMusicFtn();
    // The sound setting decides the click, not the music just toggled: with sound at 0, switching
    // music on makes no click.
    if (store().GetFloat(keys::GameSounds) == 1.f) click();
}

void mainSceneHandler::CheckMuneMusicAndSoundBtn() {
    showSound(MenuSoundOnBtn, MenuSoundOnSp, MenuSoundOffSp);
    showMusic(MenuMusicOnBtn, MenuMusicOnSp, MenuMusicOffSp);
    CheckAudioListner();
}

// One listener volume covers both settings, so it drops to 0 just when both are off. Music 0 with
// sounds 1 gives volume 1. Each toggle has to end with this call, or the volume would keep
// reflecting the old values.
void mainSceneHandler::CheckAudioListner() {
    const bool any = store().GetFloat(keys::GameMusic) != 0.f || store().GetFloat(keys::GameSounds) != 0.f;
    audio::AudioListener::setVolume(any ? 1.f : 0.f);
}

void mainSceneHandler::OnButtonQualitySetting() {
    // Taken by reference, so the assignment below changes the render settings themselves. From
    // level 3 a press stores 5 and the label reads HIGH; a level outside the table gets just the
    // click.
    int& level = render::RenderSettings::get().qualityLevel;
    if (const QualityStep* s = qualityStep(level)) {
        level = s->next;
        setLabel(SettingQualityBtn, qualityStep(s->next)->label);
    }
    click();
}

// Swaps the two known schemes and leaves another stored value untouched. The picture is then set
// from the store by controlSelCheck, which Start also schedules one second after the menu opens.
void mainSceneHandler::OnButtonChnageControl() {
    const std::string mode = store().GetString(keys::BikeControl);
    if (mode == "Tilt") store().SetString(keys::BikeControl, "Buttons");
    else if (mode == "Buttons") store().SetString(keys::BikeControl, "Tilt");
    controlSelCheck();
    click();
}

void mainSceneHandler::controlSelCheck() {
    const std::string mode = store().GetString(keys::BikeControl);
    if (mode == "Tilt") setSprite(SettingControlBtn, SettingControlTiltSp);
    else if (mode == "Buttons") setSprite(SettingControlBtn, SettingControlBtnSp);
}

void mainSceneHandler::controlDlgOpen() {
    show(controlPanel, true);
    // Without a sound director the panel still opens, but both the click and the delayed dialog
    // sound are left out.
    if (menu::hasSoundDirector()) {
        click();
        StartCoroutine(justForDelay());
    }
}

void mainSceneHandler::controlDlgClose() {
    show(controlPanel, false);
    click();
}

engine::Routine mainSceneHandler::justForDelay() {
    co_await engine::WaitForSeconds{0.3f};
    menu::dialogSound();
}

void mainSceneHandler::OnBtnPrivcyPolicy() {
    show(PrivacyPanel, true);
    click();
}

void mainSceneHandler::OnBtnDiscardPrivacyPolicy() {
    // Written before the scene change is requested, so code in the Splash scene reads 0.
    store().SetInt(keys::PPStr, 0);
    engine::SceneManager::LoadScene("Splash");
}
