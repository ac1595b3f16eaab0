#pragma once
// The one persistent owner of the game's music and its click and effect
// sounds. Other components reach it through `instance` and skip their sound
// when it is not set.
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Object.h"

class GameMusicSetter : public engine::Component {
public:
    using Clip = engine::AssetRef<audio::AudioClip>;

    static engine::Ref<GameMusicSetter> instance;

    engine::Ref<audio::AudioSource> myAudio;
    engine::Ref<audio::AudioSource> buttonSound;
    engine::Ref<audio::AudioSource> effectSound;
    std::vector<Clip> BgMusic;
    Clip RadioClip;
    Clip MainMenuClip;
    Clip buttonClick1;
    Clip buttonClick2;
    Clip buttonShort;
    Clip arrowWoosh;
    Clip settingBarSound;
    Clip dlgSound;
    Clip countSound;
    Clip goSound;
    Clip coinPurSound;
    Clip timeAttack;
    Clip oppDeath;
    Clip playerDeath;
    Clip getHurt;
    Clip hurrySound;
    Clip countDownSound;
    std::vector<Clip> playerHitOpp;
    std::vector<Clip> completeSound;
    // Development switch: clears the whole preference store every physics
    // step. Honoured only in a development run (STUNTBIKE_DEVELOPMENT=1).
    bool deletePrefs = false;
    int preNum = 0;

    void Start() override;
    void FixedUpdate() override;

    // One-shots.
    void buttonClickYes();
    void buttonClickNo();
    void buttonClickShort();
    void arrowWooshPlay();
    void settingBarPlay();
    void dlgSoundPlay();
    void countDownPlay(float itsPitch);
    void CountSoundPlay(float itsPitch);
    void goSoundPlay();
    void coinPurPlay();
    void timeAttackPlay();
    void oppDeathPlay();
    void playerDeathPlay();
    void playeHurtPlay();
    void playerHurryPlay();
    void hitOppPlay();
    void playerCompPlay();
    engine::Routine hurrySecond();
    void startHurrySecond();

    // Music.
    void ChangeBGMusic(int value);
    void ChangeBGMusicForMainMenu();
    void ChnageMusicOnClick();
    engine::Routine ChangeMusicOnButton(float value, int num);
    int SelectRandomNumber();

private:
    void oneShot(audio::AudioSource* src, const Clip& clip, float pitch, bool keepPitch = false);
    void playRandom(const std::vector<Clip>& clips);
    void playMusic(const Clip& clip);
};
