// The decorative behaviours where they turn: the glow fading below zero and
// coming back, bobbing objects started outside their range, the number
// picker's keys, self-removing effects under a stopped clock, the frame-rate
// read-out on a frame with no time, the countdown's last step, the pause
// toggle and the restart, and spinners in the frame update or the physics step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "anim/Animation.h"
#include "audio/AudioSystem.h"
#include "decor/Dummy_Game.h"
#include "decor/FPS.h"
#include "decor/ForAnim.h"
#include "decor/MoveBalloons.h"
#include "decor/MoveObjectStart.h"
#include "decor/ParticlesLife.h"
#include "decor/RotateObject.h"
#include "decor/accelGlow.h"
#include "decor/numberSet.h"
#include "engine/Time.h"
#include "physics/Collider.h"
#include "prefs/PrefsStore.h"
#include "support/GameOptions.h"
#include "support/LogCapture.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "vehicle/TrackZones.h"

namespace {

using engine::GameObject;
using engine::Vec3;
using engine::testing::Harness;

// A world with no scene loaded, so that a test sees only the objects it makes itself. The objects
// belong to the world, and the pointers returned by make() must not be used after the Bare is
// gone.
struct Bare {
    Harness h{testsupport::gameOptions()};
    GameObject* make(const std::string& name, GameObject* parent = nullptr) {
        return h.world().CreateGameObject(name, parent ? &parent->transform() : nullptr);
    }
};

// The alpha moves by 0.05 a frame and is compared with its limit before the step is taken. Going
// down from 0, the first frame steps to -0.05 and the second finds it below 0 and hides the image
// without another step. Coming back therefore takes one frame to reach 0 and another to reach
// 0.05.
TEST(DecorEdge, AGlowFadedBelowZeroHidesThenComesBackBrighteningFromThere) {
    Bare b;
    GameObject* go = b.make("Glow");
    auto* img = go->AddComponent<ui::Image>();
    img->color = {1.f, 0.8f, 0.2f, 0.f};
    auto* g = go->AddComponent<accelGlow>();
    g->accelGlowImg = img;
    g->glowOff();
    b.h.frames(1);
    EXPECT_FLOAT_EQ(img->color.a, -0.05f);  // 0 is not below 0: one more step down
    EXPECT_TRUE(img->enabled());
    b.h.frames(1);
    EXPECT_FALSE(img->enabled());
    // Both flags are down once the image is hidden, so the glow rests until the next call.
    EXPECT_FALSE(g->fadingIn() || g->fadingOut());
    EXPECT_FLOAT_EQ(img->color.a, -0.05f);
    g->glowOn();
    EXPECT_TRUE(img->enabled());
    b.h.frames(1);
    EXPECT_NEAR(img->color.a, 0.f, 1e-6f);
    b.h.frames(1);
    EXPECT_NEAR(img->color.a, 0.05f, 1e-6f);
    // Up to a step past 1, then it stops.
    b.h.frames(30);
    // Thirty more steps of 0.05 from 0.05 would reach 1.55, so staying within one step of 1 shows
    // that the brightening ended by itself.
    EXPECT_FALSE(g->fadingOut());
    EXPECT_GT(img->color.a, 1.f);
    EXPECT_LE(img->color.a, 1.f + accelGlow::kStep + 1e-5f);
    EXPECT_FLOAT_EQ(img->color.g, 0.8f);
}

// The first part starts a balloon outside its range and looks after one frame; the second lets one
// run for 4 s and watches both ends of its travel.
TEST(DecorEdge, ABalloonStartedOutsideItsRangeIsClampedAndThenPingPongs) {
    struct Case {
        const char* what;
        float x, z;
        bool onX, onZ;
        Vec3 clamped;
    };
    // Only an axis that is switched on is clamped. In the first row x goes from -4 to 1, while z
    // stays at 7 although that is also above Max.
    for (const Case& c : {Case{"x below Min", -4.f, 7.f, true, false, {1.f, 2.f, 7.f}},
                          Case{"x above Max", 9.f, 7.f, true, false, {5.f, 2.f, 7.f}},
                          Case{"z above Max", 3.f, 12.f, false, true, {3.f, 2.f, 5.f}},
                          Case{"both, one each way", -1.f, 6.f, true, true, {1.f, 2.f, 5.f}}}) {
        SCOPED_TRACE(c.what);
        Bare b;
        GameObject* go = b.make("Balloon");
        go->transform().setLocalPosition({c.x, 2.f, c.z});
        auto* m = go->AddComponent<MoveBalloons>();
        m->MoveOnX = c.onX;
        m->MoveOnZ = c.onZ;
        m->Min = 1.f;
        m->Max = 5.f;
        m->Speed = 0.f;  // hold it still for the first look
        b.h.frames(1);
        // With Speed at 0 the one frame can change the position only by clamping, so an exact
        // comparison is possible.
        EXPECT_EQ(go->transform().localPosition(), c.clamped);
    }
    // Ping-pong along x: down to Min first, then up to Max and back.
    Bare b;
    GameObject* go = b.make("Balloon");
    go->transform().setLocalPosition({3.f, 2.f, 0.f});
    auto* m = go->AddComponent<MoveBalloons>();
    m->MoveOnX = true;
    m->Min = 1.f;
    m->Max = 5.f;
    m->Speed = 6.f;  // 0.1 a frame
    // These start beyond the opposite ends of the range, so the first sample replaces both.
    float lo = 10.f, hi = -10.f;
    int turns = 0;
    // The balloon first heads for Min, which is forward() == false, so setting out is not counted
    // as a turn.
    bool wasForward = false;
    // From 3 the balloon meets Min after 2 units and then an end every 4, so turns fall at about
    // 2, 6, 10, 14, 18 and 22 units. The check below asks for at least five, which leaves room for
    // rounding at the ends.
    for (int i = 0; i < 240; ++i) {  // 4 s: 24 units of travel, six legs of 4
        b.h.frames(1);
        const float x = go->transform().localPosition().x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
        if (m->forward() != wasForward) ++turns;
        wasForward = m->forward();
        EXPECT_EQ(go->transform().localPosition().y, 2.f);
        // An assertion and not an expectation: once the balloon has left its range, the remaining
        // frames would only repeat the failure.
        ASSERT_GE(x, 1.f - 1e-5f);
        ASSERT_LE(x, 5.f + 1e-5f);
    }
    // Both ends must be reached exactly, so turning a step early would fail here as surely as
    // overshooting fails above.
    EXPECT_FLOAT_EQ(lo, 1.f);
    EXPECT_FLOAT_EQ(hi, 5.f);
    EXPECT_GE(turns, 5);
}

// A number picker: a trigger tagged `pickerTag` and a strip (the tiles'
// parent) tagged `stripTag` with tiles "3", "4" and a bad one, each with its
// image of the same name.
struct Picker {
    // Declared first so that the world exists before the constructor body makes objects in it.
    Bare b;
    GameObject* picker;
    GameObject* strip;
    numberSet* set;
    std::vector<GameObject*> images;
    Picker(const char* pickerTag, const char* stripTag) {
        picker = b.make("Picker");
        picker->tag = pickerTag;
        set = picker->AddComponent<numberSet>();
        strip = b.make("Strip");
        strip->tag = stripTag;
        for (const char* n : {"3", "4"}) {
            GameObject* img = b.make(n);
            img->AddComponent<ui::Image>();
            // set->number and images are filled in the same order, so index 0 is "3" and index 1
            // is "4" in both.
            set->number.emplace_back(img->GetComponent<ui::Image>());
            images.push_back(img);
        }
    }
    // The tile is made under the strip because the strip's tag decides whether the picker takes
    // any notice of it. The tile's own tag is the number to store.
    GameObject* tile(const char* tag) {
        GameObject* t = b.make(std::string("Tile") + tag, strip);
        t->tag = tag;
        t->AddComponent<physics::BoxCollider>()->isTrigger = true;
        return t;
    }
    // Calls the trigger callback directly, so no physics step is needed and the effects can be
    // checked at once. The object must have a BoxCollider, as those from tile() do.
    void enter(GameObject* t) { set->OnTriggerEnter(*t->GetComponent<physics::BoxCollider>()); }
    prefs::PrefsStore& prefs() { return b.h.prefs(); }
};

// The key is a word chosen by the picker's tag followed by the mode stored under ModeSel: "opp"
// with "Quick Race" gives "OpponentsQuick Race", and "lap" gives "LapsQuick Race".
TEST(DecorEdge, TheNumberPickerStoresTheTileUnderItForTheModeInPlay) {
    struct Case {
        const char* pickerTag;
        const char* key;
    };
    for (const Case& c : {Case{"opp", "OpponentsQuick Race"}, Case{"lap", "LapsQuick Race"}}) {
        SCOPED_TRACE(c.pickerTag);
        // Picker and strip get the same tag here, which is what makes the strip this picker's own.
        Picker p(c.pickerTag, c.pickerTag);
        p.prefs().SetString("ModeSel", "Quick Race");
        GameObject* four = p.tile("4");
        p.enter(four);
        // The default of -1 cannot be mistaken for a tile's number, so a key that was never
        // written fails the check.
        EXPECT_EQ(p.prefs().GetInt(c.key, -1), 4);
        // The tile under the picker grows, the other numbers shrink.
        EXPECT_EQ(four->transform().localScale(), Vec3(0.9f));
        // The number images are told apart by name: "3" differs from the tile's tag and shrinks to
        // 0.7, while "4" matches it and keeps its scale.
        EXPECT_EQ(p.images[0]->transform().localScale(), Vec3(0.7f));  // "3"
        EXPECT_EQ(p.images[1]->transform().localScale(), Vec3(1.f));   // "4": its tile grew instead
    }
}

TEST(DecorEdge, TheNumberPickerStoresNothingForABadTagAnotherStripOrAnotherPicker) {
    {
        // A tile tagged with something that is not a number: logged, nothing stored.
        Picker p("opp", "opp");
        p.prefs().SetString("ModeSel", "Quick Race");
        // The capture has to be in place before the tile enters, since the warning is logged
        // during that call.
        testsupport::LogCapture logs;
        p.enter(p.tile("four"));
        EXPECT_FALSE(p.prefs().HasKey("OpponentsQuick Race"));
        EXPECT_TRUE(logs.has(spdlog::level::warn, std::vector<std::string>{"numberSet", "'four'"}));
        // A tag must be a number from end to end: "4x" may not be stored as 4, and an empty tag
        // gives no number either.
        p.enter(p.tile("4x"));
        p.enter(p.tile(""));
        EXPECT_FALSE(p.prefs().HasKey("OpponentsQuick Race"));
    }
    {
        // A tile of a strip tagged otherwise is not this picker's: nothing at all.
        Picker p("opp", "lap");
        GameObject* t = p.tile("4");
        p.enter(t);
        // Neither the tile nor the images may change scale, so the strip is checked before
        // anything else is done.
        EXPECT_EQ(t->transform().localScale(), Vec3(1.f));
        EXPECT_EQ(p.images[0]->transform().localScale(), Vec3(1.f));
        // No mode was stored in this block, so the key looked for has no mode name after it.
        EXPECT_FALSE(p.prefs().HasKey("Opponents"));
    }
    {
        // A picker of another kind scales but stores nothing.
        Picker p("Untagged", "Untagged");
        // The mode is set so that a missing key can only come from the picker's tag. Both keys are
        // checked, as an unknown tag must not fall through to either kind.
        p.prefs().SetString("ModeSel", "Quick Race");
        GameObject* t = p.tile("3");
        p.enter(t);
        EXPECT_EQ(t->transform().localScale(), Vec3(0.9f));
        EXPECT_FALSE(p.prefs().HasKey("OpponentsQuick Race"));
        EXPECT_FALSE(p.prefs().HasKey("LapsQuick Race"));
    }
    // A sign in front is accepted. 99999999999 does not fit in an int and gives no value instead
    // of a wrapped one, and a leading space is refused.
    EXPECT_EQ(numberSet::parseTag("-2"), -2);
    EXPECT_EQ(numberSet::parseTag("+7"), 7);
    EXPECT_EQ(numberSet::parseTag("99999999999"), std::nullopt);
    EXPECT_EQ(numberSet::parseTag(" 4"), std::nullopt);
}

TEST(DecorEdge, AnEffectGoesAfterFiveSecondsOfGameTimeAndWaitsWhileTheClockIsStopped) {
    Bare b;
    GameObject* fx = b.make("Sparks");
    fx->AddComponent<ParticlesLife>();
    // The Ref turns false once the object is destroyed, which the raw pointer fx cannot show.
    engine::Ref<GameObject> ref(fx);
    b.h.seconds(4.9f);
    EXPECT_TRUE(ref);
    // Ten seconds of frames now add no game time, so the effect still has its last 0.1 s left. The
    // 0.2 s after the clock is released takes it to 5.1 s, past its five.
    engine::GameTime::setTimeScale(0.f);
    b.h.seconds(10.f);
    EXPECT_TRUE(ref);
    engine::GameTime::setTimeScale(1.f);
    b.h.seconds(0.2f);
    EXPECT_FALSE(ref);
}

// The read-out moves from 60 towards the rate of each frame. At 30 frames a second a few frames
// pull it below 60, and that lower figure must survive frames whose length is zero.
TEST(DecorEdge, TheFrameRateReadOutKeepsItsFigureOnAFrameWithNoTime) {
    auto o = testsupport::gameOptions();
    o.frameDelta = 1.f / 30.f;
    Harness h(o);
    GameObject* go = h.world().CreateGameObject("Fps");
    auto* t = go->AddComponent<ui::Text>();
    auto* f = go->AddComponent<FPS>();
    h.frames(3);
    const float before = f->value();
    // Without this, a read-out that never moved, or one that went back to 60 during the pause,
    // could pass the checks below.
    ASSERT_LT(before, 60.f);
    engine::GameTime::setTimeScale(0.f);  // the game paused: frames of no game time
    h.frames(5);
    // Exact equality: a paused frame may not nudge the figure at all. Dividing by its zero length
    // would make it infinite or not a number.
    EXPECT_EQ(f->value(), before);
    EXPECT_TRUE(std::isfinite(f->value()));
    EXPECT_EQ(t->text, "Direct  / " + std::to_string(static_cast<int>(std::lround(before))) + "fps");
}

// The clock and the sound are stopped by hand first, so the step has something to release. It is
// the object's name, "GO", that makes callOther() touch them; any other name only swaps the
// objects.
TEST(DecorEdge, TheCountdownsGoStepReleasesTheClockAndTheSound) {
    Bare b;
    GameObject* go = b.make("GO");
    GameObject* hud = b.make("Hud");
    hud->SetActive(false);
    auto* f = go->AddComponent<ForAnim>();
    f->nextGo = hud;
    engine::GameTime::setTimeScale(0.f);
    audio::AudioListener::setVolume(0.f);
    f->callOther();
    EXPECT_EQ(engine::GameTime::timeScale(), 1.f);
    EXPECT_EQ(audio::AudioListener::volume(), 1.f);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_TRUE(hud->activeSelf());
    // The last step of a chain has nothing to show next.
    GameObject* last = b.make("GO");
    // nextGo is left unset here, so callOther() must hide its own object without one to show.
    last->AddComponent<ForAnim>()->callOther();
    EXPECT_FALSE(last->activeSelf());
}

TEST(DecorEdge, PauseTogglesTheClockAndRestartLoadsTheSceneAgain) {
    Harness h(testsupport::gameOptions());
    // Restart loads the active scene again, so there has to be one before the button is pressed.
    ASSERT_TRUE(h.loadScene("Splash"));
    h.frames(1);
    GameObject* go = h.world().CreateGameObject("TestButtons");
    auto* d = go->AddComponent<Dummy_Game>();
    struct Step {
        float from, to;
    };
    // The 0.5 row settles what the toggle does with a slowed clock: it goes to full speed, and
    // only a clock at exactly 1 is stopped.
    for (const Step s : {Step{1.f, 0.f}, Step{0.f, 1.f}, Step{0.5f, 1.f}}) {
        engine::GameTime::setTimeScale(s.from);
        d->OnBtnPause();
        EXPECT_EQ(engine::GameTime::timeScale(), s.to) << "from " << s.from;
    }
    // The object was added by hand and is not part of Splash, so its disappearance shows that the
    // scene was rebuilt and not merely left running.
    engine::Ref<GameObject> before(go);
    d->OnBtnRestart();
    h.frames(3);
    EXPECT_FALSE(before);  // the scene was built again: the added object is gone
    EXPECT_EQ(h.activeScene(), "Splash");
}

// At 90 degrees a second the frames give 0.05 x 90 = 4.5 degrees and the physics steps 0.04 x 90 =
// 3.6. With both switched on they add up to 8.1, and a stopped clock gives none from either.
TEST(DecorEdge, ASpinnerTurnsInTheFrameUpdateThePhysicsStepOrBoth) {
    struct Case {
        bool inUpdate, inFixed;
        float scale;
        float degrees;  // after 3 frames of 1/60 s: 0.05 s of frames, two 0.02 s steps
    };
    for (const Case& c : {Case{true, false, 1.f, 4.5f}, Case{false, true, 1.f, 3.6f}, Case{true, true, 1.f, 8.1f},
                          Case{false, false, 1.f, 0.f}, Case{true, true, 0.f, 0.f}}) {
        SCOPED_TRACE(testing::Message() << "update " << c.inUpdate << " fixed " << c.inFixed << " scale " << c.scale);
        Bare b;
        GameObject* go = b.make("Tyre");
        auto* r = go->AddComponent<RotateObject>();
        r->Zaxis = true;
        r->speed = 90.f;
        r->IsInUpdate = c.inUpdate;
        r->IsInFixedUpdate = c.inFixed;
        engine::GameTime::setTimeScale(c.scale);
        b.h.frames(3);
        const engine::Quat q = go->transform().localRotation();
        // The angle of a unit quaternion is twice the arc cosine of w. The absolute value is taken
        // because q and -q are the same rotation, and the min keeps a w rounded just above 1 from
        // giving NaN.
        EXPECT_NEAR(glm::degrees(2.f * std::acos(std::min(1.f, std::fabs(q.w)))), c.degrees, 1e-3f);
    }
}

// The obstacle's tag picks which component is switched: RotateObject for "tyre", Animation for
// "pendolum" and CarLifter for "lifter".
TEST(DecorEdge, AnObstacleStarterRunsItsObstacleOnlyWhileThePlayerIsInside) {
    struct Case {
        const char* tag;
        // Returns the base Component, so that one loop can check enabled() for all three kinds.
        std::function<engine::Component*(GameObject&)> add;
    };
    const Case cases[] = {
        {"tyre", [](GameObject& g) -> engine::Component* { return g.AddComponent<RotateObject>(); }},
        {"pendolum", [](GameObject& g) -> engine::Component* { return g.AddComponent<anim::Animation>(); }},
        {"lifter", [](GameObject& g) -> engine::Component* { return g.AddComponent<CarLifter>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Bare b;
        GameObject* obstacle = b.make("Obstacle");
        obstacle->tag = c.tag;
        engine::Component* moving = c.add(*obstacle);
        // It starts switched off, as the first thing to be seen is the player's entry switching it
        // on.
        moving->setEnabled(false);
        auto* zone = b.make("Zone")->AddComponent<MoveObjectStart>();
        zone->MovingObject = obstacle;
        GameObject* player = b.make("Bike");
        player->tag = "Player";
        GameObject* other = b.make("Crate");
        auto& pc = *player->AddComponent<physics::BoxCollider>();
        auto& oc = *other->AddComponent<physics::BoxCollider>();
        // The crate's calls are placed where a wrong reaction would show: it enters while the
        // obstacle is off and leaves while it is on.
        zone->OnTriggerEnter(oc);  // not the player
        EXPECT_FALSE(moving->enabled());
        zone->OnTriggerEnter(pc);
        EXPECT_TRUE(moving->enabled());
        zone->OnTriggerExit(oc);
        EXPECT_TRUE(moving->enabled());
        zone->OnTriggerExit(pc);
        EXPECT_FALSE(moving->enabled());
    }
    // An obstacle with another tag is left alone.
    Bare b;
    GameObject* obstacle = b.make("Obstacle");
    // The obstacle has the very component a tyre has, but not the tag, so this shows that the tag
    // decides and not what the object carries.
    auto* spin = obstacle->AddComponent<RotateObject>();
    spin->setEnabled(false);
    auto* zone = b.make("Zone")->AddComponent<MoveObjectStart>();
    zone->MovingObject = obstacle;
    GameObject* player = b.make("Bike");
    player->tag = "Player";
    zone->OnTriggerEnter(*player->AddComponent<physics::BoxCollider>());
    EXPECT_FALSE(spin->enabled());
}

}  // namespace
