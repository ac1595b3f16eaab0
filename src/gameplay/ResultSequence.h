#pragma once
// From the finish to the result panel: the finish trigger, the panel's
// title, buttons, record and count-up, and the diamond shower.
#include <string>

#include "anim/Animator.h"
#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "engine/Assets.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

// The finish trigger at the end of a course.
class LevelComplete : public engine::Component {
public:
    engine::Ref<engine::GameObject> FireWorksAndCamere;

    void OnTriggerEnter(engine::Collider& other) override;
    void playerEntered();

private:
    engine::Routine callLevelComplete(float time);
    void ShowFireWorks();
};

// On the result panel: refreshed each time the panel is shown.
class HandleCompleteAnim : public engine::Component {
public:
    using Clip = engine::AssetRef<audio::AudioClip>;

    engine::Ref<engine::GameObject> RecordImg;
    engine::Ref<ui::Text> BlueText;
    engine::Ref<ui::Text> WhiteText;
    engine::Ref<anim::Animator> animtr;
    engine::Ref<ui::Text> CounterText;
    Clip CounterTick;
    Clip startSound;
    engine::Ref<audio::AudioSource> AdSource;
    float TickTimer = 0.f;
    float TimerCounter = 0.f;
    float TestTime = 0.f;
    float tempTime = 0.f;  // TimerCounter as a time span, in seconds
    bool isCounter = false;
    engine::Ref<engine::GameObject> NextButton;
    engine::Ref<engine::GameObject> ResumeBUtton;
    engine::Ref<engine::GameObject> Dublcoins;
    engine::Ref<engine::GameObject> Continue;

    void OnEnable() override;
    void Update() override;

    // Animation events.
    void ___IsCounterValue() { isCounter = true; }
    void __ChangeValueOffTimeBack();
    void __PlayStarSound();
    void __CallOnLevelFail();
    void __EnableDiamondGenrationScript();

    void RevealNextButton();

private:
    void ShowTitleText();
    void TimeRecordPref();
    void UpdateTimer();
    engine::Routine SetTrigger(float time);
    engine::Routine revealNextButton();
    bool counted_ = false;  // the count-up has reached the level time
};

// Diamonds that fly one after another from StartPoint to EndPoint.
class GenrateDiamond : public engine::Component {
public:
    engine::Ref<ui::RectTransform> StartPoint;
    engine::Ref<ui::RectTransform> EndPoint;
    engine::AssetRef<engine::Template> DiamondPrefb;
    int NumberOfDiamonds = 0;
    float duration = 0.f;
    engine::AssetRef<audio::AudioClip> DiamondSoundClip;

    void OnEnable() override;
    void Start() override;
    void Update() override;
    int launched() const { return counter; }

private:
    void launch();
    float timer = 0.f;
    int counter = 0;
    engine::Ref<engine::GameObject> temp;
};

class MoveDiamond : public engine::Component {
public:
    engine::Vec2 startPosition{0.f};
    engine::Vec2 EndPosition{0.f};
    bool canMove = false;
    float speed = 1000.f;

    void Start() override;
    void Update() override;

private:
    engine::Ref<ui::RectTransform> Diamond;
};

// The result dialog of the race modes.
class CompFailSet : public engine::Component {
public:
    static engine::Ref<CompFailSet> instance;

    engine::Ref<ui::Text> failMsgShow;
    engine::Ref<engine::GameObject> compPosShow;
    engine::Ref<engine::GameObject> compRecordShow;
    engine::Ref<ui::Text> compMsgShow;
    engine::Ref<engine::GameObject> compRestartBtn;
    engine::Ref<engine::GameObject> compMenuBtn;
    engine::Ref<engine::GameObject> compDlgPic;
    engine::Ref<engine::GameObject> failDlgPic;
    engine::Ref<ui::Text> playerNameFd;
    engine::Ref<ui::Text> playerNameCd;

    void Start() override;
    void OnDestroy() override;
    void compFtnCall();
    void msgOnDlg(std::string msg);

private:
    void writeNames();
};
