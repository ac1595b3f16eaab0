// The turn sign with its 2 s hide, and the arrow whoosh of sign objects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "foundation/GameMusicSetter.h"
#include "foundation/PrefKeys.h"
#include "prefs/PrefsStore.h"
#include "race/TurnIndicators.h"
#include "race/arrowSound.h"
#include "support/GameOptions.h"
#include "testing/Harness.h"
#include "ui/Image.h"

using engine::testing::Harness;

namespace {

// The component and the picture sit on separate objects. Hiding the picture therefore leaves the
// component active, which matters because deactivating the component's object cancels a pending
// hide.
struct Sign {
    Harness h{testsupport::gameOptions()};
    engine::GameObject* holder = nullptr;
    engine::GameObject* guider = nullptr;
    ui::Image* image = nullptr;
    TurnIndicators* ti = nullptr;

    Sign() {
        holder = h.world().CreateGameObject("Indicators");
        guider = h.world().CreateGameObject("TurnGuider");
        image = guider->AddComponent<ui::Image>();
        // Down from the start, so a sign found up was put up by the call under test.
        guider->SetActive(false);
        ti = holder->AddComponent<TurnIndicators>();
        ti->turnGuider = guider;
        ti->left90 = "signs/left90";
        ti->right90 = "signs/right90";
        ti->left45 = "signs/left45";
        ti->right45 = "signs/right45";
        ti->zigzag = "signs/zigzag";
        ti->uturnRight = "signs/uturnRight";
        ti->uturnLeft = "signs/uturnLeft";
        h.frames(1);
    }
    bool shown() const { return guider->activeSelf(); }
};

TEST(TurnSigns, EachShowPutsItsPictureUpFor2Seconds) {
    const struct {
        const char* op;
        const char* picture;
    } cases[] = {{"showleft45", "signs/left45"},         {"showleft90", "signs/left90"},
                 {"showleftUturn", "signs/uturnLeft"},   {"showRight45", "signs/right45"},
                 {"showRight90", "signs/right90"},       {"showRightUturn", "signs/uturnRight"},
                 {"showzigzag", "signs/zigzag"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        // A fresh fixture for each picture keeps a hide still pending from one case out of the
        // next.
        Sign s;
        EXPECT_EQ(TurnIndicators::instance.get(), s.ti);
        const engine::OpInfo* op = s.ti->typeInfo()->findOp(c.op);
        ASSERT_NE(op, nullptr);
        op->call(*s.ti, {});
        EXPECT_TRUE(s.shown());
        EXPECT_EQ(s.image->sprite, c.picture);
        // Checks at 1.9 s and 2.1 s bracket the two-second hide.
        s.h.seconds(1.9f);
        EXPECT_TRUE(s.shown());
        s.h.seconds(0.2f);
        EXPECT_FALSE(s.shown());
    }
}

TEST(TurnSigns, ASecondShowChangesThePictureButTheFirstHideStillEndsIt) {
    Sign s;
    s.ti->showRight90();
    s.h.seconds(1.5f);
    s.ti->showleft45();
    EXPECT_EQ(s.image->sprite, "signs/left45");
    // Now 1.95 s after the first show and 0.45 s after the second. The next check falls at 2.05 s,
    // when the first hide has come although the second is not due until 3.5 s.
    s.h.seconds(0.45f);
    EXPECT_TRUE(s.shown());
    s.h.seconds(0.1f);
    EXPECT_FALSE(s.shown());  // 2 s after the first show
    s.h.seconds(2.f);
    EXPECT_FALSE(s.shown());  // the second hide found it hidden
}

TEST(TurnSigns, APausedGameKeepsTheSignUp) {
    Sign s;
    s.ti->showzigzag();
    // The hide counts game time. None of it passes in the five stopped seconds, so the full two
    // seconds are still to run after the clock resumes.
    s.h.world().time().timeScale = 0.f;
    s.h.seconds(5.f);
    EXPECT_TRUE(s.shown());
    s.h.world().time().timeScale = 1.f;
    s.h.seconds(2.1f);
    EXPECT_FALSE(s.shown());
}

TEST(TurnSigns, DeactivatingTheIndicatorCancelsThePendingHide) {
    Sign s;
    s.ti->showleft90();
    s.h.seconds(1.f);
    // The sign is a separate object and stays up. Switching the holder on again does not bring the
    // hide back, so the sign is still shown 4.5 s after it was put up.
    s.holder->SetActive(false);
    s.h.seconds(0.5f);
    s.holder->SetActive(true);
    s.h.seconds(3.f);
    EXPECT_TRUE(s.shown());
}

// A sound director whose effect source records the arrow whoosh.
GameMusicSetter* soundDirector(Harness& h) {
    // Stored before the director exists, so the setting is in place however early it is read.
    h.prefs().SetFloat(keys::GameSounds, 1.f);
    auto* go = h.world().CreateGameObject("Music");
    go->AddComponent<audio::AudioSource>();
    auto* effects = h.world().CreateGameObject("Effects", &go->transform())->AddComponent<audio::AudioSource>();
    auto* g = go->AddComponent<GameMusicSetter>();
    g->effectSound = effects;
    auto clip = std::make_shared<audio::AudioClip>();
    clip->name = "whoosh";
    clip->sampleRate = 1000;
    // Blank samples are enough, since the tests look at the record of plays and not at the sound.
    clip->samples.resize(100);
    g->arrowWoosh = GameMusicSetter::Clip{"whoosh", clip};
    return g;
}

// Counts every whoosh in the record so far, not just those since the last call, and checks the
// pitch of each one on the way.
int whooshes(Harness&) {
    int n = 0;
    for (const auto& p : audio::AudioSystem::get().played)
        if (p.clip == "whoosh") {
            EXPECT_FLOAT_EQ(p.pitch, 2.5f);
            ++n;
        }
    return n;
}

TEST(ArrowSound, EachEnableWhooshes03SecondsLaterAndAPauseHoldsItBack) {
    Harness h(testsupport::gameOptions());
    soundDirector(h);
    auto* arrow = h.world().CreateGameObject("Arrow");
    arrow->AddComponent<arrowSound>();
    // Just short of the 0.3 s delay; the next step brings the total to 0.35 s, just past it.
    h.seconds(0.25f);
    EXPECT_EQ(whooshes(h), 0);
    h.seconds(0.1f);
    EXPECT_EQ(whooshes(h), 1);
    arrow->SetActive(false);
    // Game time stops while the arrow is off, so the whole delay of the second enable falls into
    // the pause. It needs its full 0.3 s once time runs again.
    h.world().time().timeScale = 0.f;
    arrow->SetActive(true);
    h.seconds(3.f);
    EXPECT_EQ(whooshes(h), 1);
    h.world().time().timeScale = 1.f;
    h.seconds(0.35f);
    EXPECT_EQ(whooshes(h), 2);
}

TEST(ArrowSound, NoSoundDirectorNoSound) {
    Harness h(testsupport::gameOptions());
    h.world().CreateGameObject("Arrow")->AddComponent<arrowSound>();
    // Well past the 0.3 s delay, so a whoosh would have been recorded by now if one were coming.
    h.seconds(1.f);
    EXPECT_TRUE(audio::AudioSystem::get().played.empty());
}

}  // namespace
