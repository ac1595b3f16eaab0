/*
 * Checks the object that plays background music and one-shot sounds at volumes taken from stored
 * settings. The fixture builds it with a music source on the same object and two child sources,
 * and fills it with made-up clips, so a test can tell by name what plays. Tests then step frames
 * and read either the music source or the audio system's list of played sounds.
 */
#include <gtest/gtest.h>

#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/GameTypes.h"
#include "foundation/PrefKeys.h"
#include "prefs/PrefsStore.h"
#include "testing/Harness.h"

using engine::testing::Harness;
using Clip = GameMusicSetter::Clip;

namespace {

Clip clip(const std::string& name, float seconds) {
    auto c = std::make_shared<audio::AudioClip>();
    c->name = name;
    c->sampleRate = 1000;
    c->samples.resize(static_cast<size_t>(seconds * 1000));
    return Clip{name, c};
}

class SoundDirector : public ::testing::Test {
protected:
    GameMusicSetter* make(int tracks = 5) {
        auto* go = h.world().CreateGameObject("Music");
        go->AddComponent<audio::AudioSource>();
        auto* buttons = h.world().CreateGameObject("Buttons", &go->transform())->AddComponent<audio::AudioSource>();
        auto* effects = h.world().CreateGameObject("Effects", &go->transform())->AddComponent<audio::AudioSource>();
        auto* g = go->AddComponent<GameMusicSetter>();
        g->buttonSound = buttons;
        g->effectSound = effects;
        for (int i = 0; i < tracks; ++i) g->BgMusic.push_back(clip("track" + std::to_string(i), 30));
        // A change of track waits as long as this clip lasts, so its 2 s set the times used in the
        // track tests.
        g->RadioClip = clip("radio", 2.f);
        g->MainMenuClip = clip("menu", 30);
        g->buttonClick1 = clip("click1", 0.1f);
        g->playerHitOpp = {clip("hitA", 0.2f), clip("hitB", 0.2f)};
        g->completeSound = {clip("done", 0.5f)};
        g->coinPurSound = clip("coin", 0.3f);
        return g;
    }
    std::vector<audio::PlayEvent> plays() { return audio::AudioSystem::get().played; }
    prefs::PrefsStore& prefs() { return h.prefs(); }
    Harness h;
};

TEST_F(SoundDirector, FirstRunWritesDefaultsOnceAndKeepsTheScreenAwake) {
    make();
    h.frames(1);
    EXPECT_FLOAT_EQ(prefs().GetFloat(keys::GameMusic), 0.5f);
    EXPECT_FLOAT_EQ(prefs().GetFloat(keys::GameSounds), 1.f);
    EXPECT_EQ(prefs().GetString(keys::Once), "done");
    EXPECT_EQ(h.world().platform().sleepTimeout(), engine::PlatformServices::kSleepNever);
    // A later start keeps what the player chose.
    prefs().SetFloat(keys::GameMusic, 0.f);
    h.relaunch();
    make();
    h.frames(1);
    // The stored "done" marker survives the relaunch, so the defaults are not written again and a
    // chosen volume of 0 is not put back to 0.5.
    EXPECT_FLOAT_EQ(prefs().GetFloat(keys::GameMusic), 0.f);
}

TEST_F(SoundDirector, ASecondDirectorIsRemovedAndTheFirstKeepsPlaying) {
    GameMusicSetter* first = make();
    h.frames(1);
    first->ChangeBGMusic(2);
    engine::Ref<engine::GameObject> secondObj(&make()->gameObject());
    h.frames(1);
    EXPECT_FALSE(secondObj);
    EXPECT_EQ(GameMusicSetter::instance.get(), first);
    EXPECT_TRUE(first->myAudio->isPlaying());
    EXPECT_TRUE(first->gameObject().persistent());
}

TEST_F(SoundDirector, MusicVolumeFollowsTheSettingEachPhysicsStepButNotWhilePaused) {
    GameMusicSetter* g = make();
    h.frames(2);
    EXPECT_FLOAT_EQ(g->myAudio->volume, 0.5f);
    h.world().time().timeScale = 0.f;
    prefs().SetFloat(keys::GameMusic, 0.f);
    // No physics step runs at time scale 0, so the new setting goes unread through these ten
    // frames and is picked up once the scale returns.
    h.frames(10);
    EXPECT_FLOAT_EQ(g->myAudio->volume, 0.5f);
    h.world().time().timeScale = 1.f;
    h.frames(2);
    EXPECT_FLOAT_EQ(g->myAudio->volume, 0.f);
}

TEST_F(SoundDirector, OneShotVolumesFollowTheSoundSetting) {
    GameMusicSetter* g = make();
    h.frames(1);
    struct Case {
        float sounds;
        size_t randomPlays;  // hitOppPlay + playerCompPlay
        float clickVolume;
    };
    for (Case c : {Case{1.f, 2, 1.f}, Case{0.f, 0, 0.f}}) {
        SCOPED_TRACE(c.sounds);
        prefs().SetFloat(keys::GameSounds, c.sounds);
        audio::AudioSystem::get().played.clear();
        // With sounds off the click is still played, at volume 0, while the hit and completion
        // sounds are not played at all. That gives 3 events at setting 1 and 1 event at setting 0.
        g->buttonClickYes();
        g->hitOppPlay();
        g->playerCompPlay();
        auto p = plays();
        ASSERT_EQ(p.size(), 1 + c.randomPlays);
        EXPECT_EQ(p[0].clip, "click1");
        EXPECT_FLOAT_EQ(p[0].volume, c.clickVolume);
        for (size_t i = 1; i < p.size(); ++i) EXPECT_FLOAT_EQ(p[i].volume, 1.f);
    }
}

TEST_F(SoundDirector, TrackChangeNeverRepeatsAndWaitsTheRadioClipInRealTime) {
    GameMusicSetter* g = make();
    h.frames(1);
    g->ChangeBGMusic(0);
    int last = g->preNum;
    // The pick is random, so one press proves little. With 5 tracks, even picks that allowed
    // repeats would still avoid one 20 times in a row in about 1 run of 87 (0.8 to the power 20).
    for (int press = 0; press < 20; ++press) {
        g->ChnageMusicOnClick();
        EXPECT_EQ(g->myAudio->clip.path, "radio");
        EXPECT_NE(g->preNum, last);
        last = g->preNum;
        h.world().time().timeScale = 0.f;  // paused: the change still completes
        h.seconds(2.1f);
        EXPECT_EQ(g->myAudio->clip.path, "track" + std::to_string(last));
        h.world().time().timeScale = 1.f;
    }
}

TEST_F(SoundDirector, TwoPressesInARowGiveTwoTrackChanges) {
    GameMusicSetter* g = make();
    h.frames(1);
    g->ChnageMusicOnClick();
    const int firstPick = g->preNum;
    h.seconds(1.f);
    g->ChnageMusicOnClick();  // restarts the radio clip
    const int secondPick = g->preNum;
    EXPECT_NE(firstPick, secondPick);
    // The presses fall at 0 s and 1 s, so their changes come at 2 s and 3 s, checked here at 2.1 s
    // and 3.1 s. The first change must use its own remembered pick, as preNum already holds the
    // second.
    h.seconds(1.1f);
    EXPECT_EQ(g->myAudio->clip.path, "track" + std::to_string(firstPick));
    h.seconds(1.f);
    EXPECT_EQ(g->myAudio->clip.path, "track" + std::to_string(secondPick));
}

TEST_F(SoundDirector, FewTracksOrABadIndexDoNothingHarmful) {
    GameMusicSetter* g = make(1);
    h.frames(1);
    EXPECT_EQ(g->SelectRandomNumber(), 0);
    g->ChangeBGMusic(0);
    // An index outside the list is ignored: with one track, 7 and -1 leave both the clip and
    // preNum as they were.
    g->ChangeBGMusic(7);
    g->ChangeBGMusic(-1);
    EXPECT_EQ(g->myAudio->clip.path, "track0");
    EXPECT_EQ(g->preNum, 0);
}

}  // namespace
