/*
 * Plays music through one audio source and short sounds through two others, with volumes taken
 * from the preference store. Start writes the first-run defaults, then registers this copy as
 * instance or gives way to the one already there. FixedUpdate copies the stored music volume to
 * its source, while one-shots read the sound volume when played. Track changes pass through
 * playMusic, and preNum remembers the last chosen track so that a random pick can avoid it.
 */
#include "foundation/GameMusicSetter.h"

#include <cstdlib>
#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/World.h"
#include "foundation/PrefKeys.h"
#include "foundation/SingleCopy.h"
#include "prefs/PrefsStore.h"

engine::Ref<GameMusicSetter> GameMusicSetter::instance;

namespace {
prefs::PrefsStore& store() { return engine::World::current().prefs(); }
float soundVolume() { return store().GetFloat(keys::GameSounds); }
bool developmentRun() {
    const char* v = std::getenv("STUNTBIKE_DEVELOPMENT");
    return v && std::string_view(v) == "1";
}
}  // namespace

void GameMusicSetter::Start() {
    // First-run defaults and the screen that never sleeps, for either copy.
    if (store().GetString(keys::Once) != "done") {
        // Both volumes read as 0 while nothing is stored, so without these a new player would hear
        // nothing.
        store().SetFloat(keys::GameMusic, 0.5f);
        store().SetFloat(keys::GameSounds, 1.0f);
        store().SetString(keys::Once, "done");
    }
    world().platform().setSleepTimeout(engine::PlatformServices::kSleepNever);

    // A second director that arrived with a reloaded scene goes at once.
    if (!keepSingleCopy(instance, *this, DuplicateRemoval::ObjectAtOnce)) return;
    // Only the kept copy gets here; the source found on its own object replaces any value set for
    // the field.
    myAudio = gameObject().GetComponent<audio::AudioSource>();
}

void GameMusicSetter::FixedUpdate() {
    // Polled every physics step, so a changed setting is heard without a call to this class.
    if (audio::AudioSource* m = myAudio.get()) m->volume = store().GetFloat(keys::GameMusic);
    if (deletePrefs && developmentRun()) store().DeleteAll();
}

void GameMusicSetter::oneShot(audio::AudioSource* src, const Clip& clip, float pitch,
                              bool keepPitch) {
    if (!src) return;
    // Pitch stays on the source after a sound, so each call sets its own unless keepPitch is true:
    // after arrowWooshPlay leaves 2.5, dlgSoundPlay puts back 1.
    if (!keepPitch) src->pitch = pitch;
    src->PlayOneShot(clip, soundVolume());
}

void GameMusicSetter::playRandom(const std::vector<Clip>& clips) {
    audio::AudioSource* src = effectSound.get();
    // An empty list must stop here, as it has no valid index to draw. Zero volume stops here too,
    // since the clip below plays at 1.
    if (!src || clips.empty() || soundVolume() <= 0.f) return;
    src->pitch = 1.f;
    // The upper bound is exclusive: three clips give 0, 1 or 2.
    const int i = engine::Random::Range(0, static_cast<int>(clips.size()));
    src->PlayOneShot(clips[static_cast<size_t>(i)], 1.f);
}

void GameMusicSetter::buttonClickYes() { oneShot(buttonSound.get(), buttonClick1, 1.f); }
void GameMusicSetter::buttonClickNo() { oneShot(buttonSound.get(), buttonClick2, 1.f); }
void GameMusicSetter::buttonClickShort() { oneShot(buttonSound.get(), buttonShort, 1.f, true); }
void GameMusicSetter::arrowWooshPlay() { oneShot(effectSound.get(), arrowWoosh, 2.5f); }
void GameMusicSetter::settingBarPlay() { oneShot(effectSound.get(), settingBarSound, 2.5f); }
void GameMusicSetter::dlgSoundPlay() { oneShot(effectSound.get(), dlgSound, 1.f); }
void GameMusicSetter::countDownPlay(float p) { oneShot(effectSound.get(), countDownSound, p); }
void GameMusicSetter::CountSoundPlay(float p) { oneShot(effectSound.get(), countSound, p); }
void GameMusicSetter::goSoundPlay() { oneShot(effectSound.get(), goSound, 1.f); }
void GameMusicSetter::coinPurPlay() { oneShot(effectSound.get(), coinPurSound, 1.f); }
void GameMusicSetter::timeAttackPlay() { oneShot(effectSound.get(), timeAttack, 1.f); }
void GameMusicSetter::oppDeathPlay() { oneShot(effectSound.get(), oppDeath, 1.f); }
void GameMusicSetter::playerDeathPlay() { oneShot(effectSound.get(), playerDeath, 1.f); }
void GameMusicSetter::playeHurtPlay() { oneShot(effectSound.get(), getHurt, 1.f); }
void GameMusicSetter::playerHurryPlay() { oneShot(effectSound.get(), hurrySound, 1.f); }
void GameMusicSetter::hitOppPlay() { playRandom(playerHitOpp); }
void GameMusicSetter::playerCompPlay() { playRandom(completeSound); }

engine::Routine GameMusicSetter::hurrySecond() {
    co_await engine::WaitForSeconds{1.f};
    oneShot(effectSound.get(), hurrySound, 1.f);
}
void GameMusicSetter::startHurrySecond() { StartCoroutine("hurrySecond", hurrySecond()); }

void GameMusicSetter::playMusic(const Clip& clip) {
    audio::AudioSource* m = myAudio.get();
    if (!m) return;
    m->setClip(clip);
    m->Play();
}

void GameMusicSetter::ChangeBGMusic(int value) {
    if (value < 0 || value >= static_cast<int>(BgMusic.size())) {
        spdlog::warn("ChangeBGMusic: no track {} (there are {})", value, BgMusic.size());
        return;
    }
    playMusic(BgMusic[static_cast<size_t>(value)]);
    preNum = value;
}

void GameMusicSetter::ChangeBGMusicForMainMenu() { playMusic(MainMenuClip); }

void GameMusicSetter::ChnageMusicOnClick() {
    playMusic(RadioClip);
    const int num = SelectRandomNumber();
    // The radio clip gets its own length before the chosen track starts; with no clip the wait is
    // 0.
    const float wait = RadioClip ? RadioClip->length() : 0.f;
    StartCoroutine("ChangeMusicOnButton", ChangeMusicOnButton(wait, num));
}

engine::Routine GameMusicSetter::ChangeMusicOnButton(float value, int num) {
    co_await engine::WaitForSecondsRealtime{value};
    // SelectRandomNumber returns 0 even for an empty list, so the index is checked here.
    if (num >= 0 && num < static_cast<int>(BgMusic.size())) playMusic(BgMusic[static_cast<size_t>(num)]);
}

// Redraws until the track differs from preNum: with three tracks and preNum 1, only 0 or 2 ends
// the loop. The early return matters, because a lone track 0 would be redrawn forever.
int GameMusicSetter::SelectRandomNumber() {
    const int n = static_cast<int>(BgMusic.size());
    if (n < 2) return 0;  // no other track to change to
    int i;
    do {
        i = engine::Random::Range(0, n);
    } while (i == preNum);
    preNum = i;
    return i;
}
