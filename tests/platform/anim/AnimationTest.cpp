/*
 * Checks how animation clips are read, played and blended, and how an animator moves between its
 * states. Each test builds a Rig, reads clips from inline JSON through the scene codec, adds them
 * to a component and lets harness time pass. The results are read from the child's transform and
 * from the probe's hit counter. That counter is a running sum to which events add 1 or their
 * argument, so its digits tell which events fired and how often. Clips have to be added before
 * they are played or their states are looked up.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "anim/Animation.h"
#include "anim/Animator.h"
#include "ui/CanvasGroup.h"
#include "engine/LoadContext.h"
#include "engine/World.h"
#include "support/Probe.h"
#include "testing/Harness.h"

using engine::testing::Harness;
using testsupport::Probe;

namespace {

// Reads a clip from JSON the way a scene file does, with `owner` holding its events.
anim::AnimationClip readClip(engine::World& w, engine::GameObject& owner, const char* text) {
    engine::LoadContext ctx(w, "test");
    // Set before reading, because events such as "Probe.Hit" are bound to a component on this
    // object.
    ctx.currentObject = &owner;
    ctx.resolve = [&w](std::string_view p) { return w.FindByPath(p); };
    anim::AnimationClip c;
    engine::FieldCodec<anim::AnimationClip>::read(nlohmann::json::parse(text), c, ctx);
    // Completes what reading has put off, so it runs after the read and before the clip is
    // returned.
    ctx.runFixups();
    return c;
}

// A root with one child, the animation going on the root and its curves driving the child. The
// members are initialised in the order they stand in, so the harness must come first, and the root
// before the child and the probe.
struct Rig {
    Harness h{testsupport::testOptions()};
    engine::GameObject* root = h.world().CreateGameObject("Root");
    engine::GameObject* child = h.world().CreateGameObject("Child", &root->transform());
    Probe* probe = root->AddComponent<Probe>();
};

TEST(Animation, EventsFireOnceEachInTimeOrderAndAOnceClipStops) {
    Rig r;
    auto* a = r.root->AddComponent<anim::Animation>();
    // Switched off so that the test's own Play() is what starts the clip and its clock.
    a->playAutomatically = false;
    a->clips.push_back(readClip(r.h.world(), *r.root, R"({
        "name": "Pop", "length": 0.5, "wrap": "Once",
        "curves": [ { "path": "Child", "property": "scale", "keys": [[0, 0], [0.5, 2]] } ],
        "events": [ { "time": 0, "call": "Probe.Hit" },
                    { "time": 0.25, "call": "Probe.HitWith", "arg": 10 },
                    { "time": 0.5, "call": "Probe.HitWith", "arg": 100 } ] })"));
    ASSERT_TRUE(a->Play("Pop"));
    EXPECT_TRUE(a->IsPlaying("Pop"));
    r.h.frames(1);
    EXPECT_EQ(r.probe->hits, 1);  // the event at 0 fires on the first frame
    r.h.seconds(0.3f);
    EXPECT_EQ(r.probe->hits, 11);
    // The scale grows by 4 a second, from 0 to 2 in 0.5 s, so at about 0.3 s it is near 1.2.
    EXPECT_GT(r.child->transform().localScale().x, 1.f);
    r.h.seconds(1.f);
    EXPECT_EQ(r.probe->hits, 111);  // the last event exactly at the clip's end, once
    EXPECT_FALSE(a->isPlaying());
    EXPECT_FLOAT_EQ(r.child->transform().localScale().x, 2.f);  // holds the last sample
    EXPECT_FLOAT_EQ(a->clipLength("Pop"), 0.5f);
    EXPECT_FALSE(a->Play("Missing"));
}

TEST(Animation, LoopFiresEveryCycleAndStateSpeedScalesTime) {
    Rig r;
    auto* a = r.root->AddComponent<anim::Animation>();
    a->playAutomatically = false;
    a->clips.push_back(readClip(r.h.world(), *r.root, R"({
        "name": "Spin", "length": 0.5, "wrap": "Loop",
        "events": [ { "time": 0.25, "call": "Probe.Hit" } ] })"));
    a->Play("Spin");
    (*a)["Spin"]->speed = 2.f;  // a cycle every 0.25 s
    // At double speed one second covers four cycles, with the event due at about 0.125, 0.375,
    // 0.625 and 0.875 s. It lies in the middle of the cycle, so a small error in the frame steps
    // cannot push a hit over the end of the second.
    r.h.seconds(1.0f);
    EXPECT_EQ(r.probe->hits, 4);
    EXPECT_TRUE(a->IsPlaying("Spin"));
    a->Stop();
    r.h.seconds(1.0f);
    EXPECT_EQ(r.probe->hits, 4);
}

TEST(Animation, PropertiesActiveAndAlphaFollowTheirCurves) {
    Rig r;
    auto* group = r.child->AddComponent<ui::CanvasGroup>();
    auto* a = r.root->AddComponent<anim::Animation>();
    a->playAutomatically = false;
    a->clips.push_back(readClip(r.h.world(), *r.root, R"({
        "name": "Show", "length": 1,
        "curves": [ { "path": "Child", "property": "active", "keys": [[0, 0], [0.5, 1]] },
                    { "path": "Child", "property": "alpha", "keys": [[0, 0], [1, 1]] } ] })"));
    a->Play("Show");
    // The first sample switches the child off. The animation sits on the root and goes on running,
    // which is why it can switch the child on again later.
    r.h.frames(1);
    EXPECT_FALSE(r.child->activeSelf());
    r.h.seconds(0.6f);
    EXPECT_TRUE(r.child->activeSelf());
    // Alpha runs from 0 to 1 in one second. The tolerance covers the one frame played before the
    // 0.6 s.
    EXPECT_NEAR(group->alpha, 0.6f, 0.05f);
}

TEST(Animation, RotationCurvesTurnOneAxisAndKeepTheOthers) {
    Rig r;
    auto* a = r.root->AddComponent<anim::Animation>();
    a->playAutomatically = false;
    // No curve drives y, so these 30 degrees must still be there after x and z have been written.
    r.child->transform().setLocalEulerAngles({0, 30, 0});
    a->clips.push_back(readClip(r.h.world(), *r.root, R"({
        "name": "Nod", "length": 1,
        "curves": [ { "path": "Child", "property": "rotation.x", "keys": [[0, 0], [1, 40]] },
                    { "path": "Child", "property": "rotation.z", "keys": [[0, 10], [1, 10]] } ] })"));
    a->Play("Nod");
    // Twice the clip's length, so the angles checked are those of the last keys, held after the
    // end.
    r.h.seconds(2.f);
    const engine::Vec3 e = r.child->transform().localEulerAngles();
    EXPECT_NEAR(e.x, 40, 1e-3f);
    EXPECT_NEAR(e.y, 30, 1e-3f);
    EXPECT_NEAR(e.z, 10, 1e-3f);
}

TEST(Animation, ClipLayersAndCrossFadesThatStopEveryLayer) {
    Rig r;
    auto* a = r.root->AddComponent<anim::Animation>();
    a->playAutomatically = false;
    // Builds a looping clip with a single key, which holds the child's height at y throughout. The
    // height therefore tells which clip was written last.
    auto clip = [&](const char* name, int layer, float y) {
        std::string text = std::string(R"({ "name": ")") + name + R"(", "length": 1, "wrap": "Loop", "layer": )" +
                           std::to_string(layer) + R"(, "curves": [ { "path": "Child", "property": "position.y",
                           "keys": [[0, )" + std::to_string(y) + "]] } ] }";
        a->clips.push_back(readClip(r.h.world(), *r.root, text.c_str()));
    };
    clip("Ride", 0, 1);
    clip("Tuck", 1, 2);
    clip("Stand", 0, 3);
    ASSERT_EQ((*a)["Tuck"]->layer, 1);
    a->Play("Ride");
    a->Play("Tuck");  // another layer: the ride goes on under it, the tuck is written last
    r.h.frames(1);
    EXPECT_TRUE(a->IsPlaying("Ride") && a->IsPlaying("Tuck"));
    EXPECT_FLOAT_EQ(r.child->transform().localPosition().y, 2);
    a->CrossFade("Stand", 0.2f);  // its own layer only
    // Longer than the 0.2 s fade, so Ride, which shares layer 0 with Stand, has faded out and
    // stopped. Tuck is on layer 1 and is not affected.
    r.h.seconds(0.5f);
    EXPECT_FALSE(a->IsPlaying("Ride"));
    EXPECT_TRUE(a->IsPlaying("Tuck"));
    // StopAll reaches beyond the clip's own layer, so Tuck ends as well. With nothing left above
    // Ride, the height returns to its 1.
    a->CrossFade("Ride", 0.2f, anim::PlayMode::StopAll);
    r.h.seconds(0.5f);
    EXPECT_TRUE(a->IsPlaying("Ride"));
    EXPECT_FALSE(a->IsPlaying("Tuck") || a->IsPlaying("Stand"));
    EXPECT_FLOAT_EQ(r.child->transform().localPosition().y, 1);
}

TEST(Animation, BadClipDataIsALoadError) {
    Rig r;
    const char* bad[] = {
        R"({ "length": 1 })",                                                     // no name
        R"({ "name": "a", "wrap": "Sometimes" })",                                // unknown wrap
        R"({ "name": "a", "events": [ { "time": 1, "call": "Nobody.Hit" } ] })",  // unknown type
        R"({ "name": "a", "events": [ { "time": 1, "call": "Probe.Hit" },
                                       { "time": 0.5, "call": "Probe.Hit" } ] })",  // out of order
        R"({ "name": "a", "curves": [ { "property": "scale" } ] })",              // no keys
        R"({ "name": "a", "layer": 0.5 })",                                      // layer not whole
    };
    // The root carries a Probe, so "Probe.Hit" can be bound while "Nobody.Hit" cannot. The text is
    // added to the message because the loop alone would not show which entry was accepted.
    for (const char* text : bad) EXPECT_THROW(readClip(r.h.world(), *r.root, text), engine::LoadError) << text;
}

TEST(Animator, TransitionsOnBoolsJumpsByNameAndRestartsWhenEnabledAgain) {
    Rig r;
    // Kept inactive while clips, parameters and states are filled in, so the animator first enters
    // its default state with everything in place.
    r.root->SetActive(false);
    auto* an = r.root->AddComponent<anim::Animator>();
    an->clips.push_back(readClip(r.h.world(), *r.root, R"({ "name": "A", "length": 1,
        "events": [ { "time": 0, "call": "Probe.Hit" } ] })"));
    an->clips.push_back(readClip(r.h.world(), *r.root, R"({ "name": "B", "length": 1,
        "events": [ { "time": 0, "call": "Probe.HitWith", "arg": 10 } ] })"));
    an->parameters = {{"go", false}};
    // A leads to B once "go" is true. B has no way out, and no transition leads to C, which names
    // no clip, so C is reached through Play().
    an->states = {{"A", "A", 1.f, {{"B", {{"go", true}}, -1.f}}}, {"B", "B", 1.f, {}}, {"C", "", 1.f, {}}};
    an->defaultState = "A";
    r.root->SetActive(true);
    r.h.frames(2);
    EXPECT_EQ(an->currentState(), "A");
    // Two frames have passed but there is one hit: an event at time 0 fires once on entering the
    // state, not on every frame.
    EXPECT_EQ(r.probe->hits, 1);
    an->SetBool("go", true);
    // A single frame both takes the transition and fires B's event at 0, which brings the hits
    // from 1 to 11.
    r.h.frames(1);
    EXPECT_EQ(an->currentState(), "B");
    EXPECT_EQ(r.probe->hits, 11);
    EXPECT_TRUE(an->Play("C"));
    EXPECT_EQ(an->currentState(), "C");
    EXPECT_FALSE(an->Play("Nowhere"));
    // Shown again: parameters back to their start values, default state again.
    r.root->SetActive(false);
    r.root->SetActive(true);
    EXPECT_FALSE(an->GetBool("go"));
    EXPECT_EQ(an->currentState(), "A");
    r.h.frames(1);
    // Entering A again plays it from the start, so its event at 0 adds one more hit to the 11.
    EXPECT_EQ(r.probe->hits, 12);
}

}  // namespace

namespace {

TEST(Animation, AnAdditiveStateAddsItsOffsetOnTopOfTheRestWithoutPilingUp) {
    Rig r;
    r.child->transform().setLocalPosition({0.f, 3.f, 0.f});
    auto* a = r.root->AddComponent<anim::Animation>();
    a->playAutomatically = false;
    a->clips.push_back(readClip(r.h.world(), *r.root, R"({
        "name": "Ride", "length": 1, "wrap": "Loop",
        "curves": [ { "path": "Child", "property": "position.x", "keys": [[0, 0], [1, 2]] } ] })"));
    a->clips.push_back(readClip(r.h.world(), *r.root, R"({
        "name": "Lean", "length": 1, "wrap": "ClampForever",
        "curves": [ { "path": "Child", "property": "position.x", "keys": [[0, 0], [1, 1]] },
                    { "path": "Child", "property": "position.y", "keys": [[0, 5], [1, 6]] } ] })"));
    ASSERT_TRUE(a->Play("Ride"));
    // The state is set up by hand and started through enabled, without Play(), so Ride keeps
    // running beside it.
    anim::AnimationState* lean = (*a)["Lean"];
    lean->layer = 10;
    lean->additive = true;
    lean->enabled = true;
    // With speed 0 the state stays where it is put, halfway through its one second. Its x curve is
    // then at 0.5 and its y curve at 5.5, each 0.5 above its first key, and that difference is
    // what gets added.
    lean->speed = 0.f;
    lean->setNormalizedTime(0.5f);
    r.h.seconds(0.25f);
    // Ride's x is twice its time. The time is read from the state because whole frames need not
    // add up to exactly 0.25 s.
    const float ride = (*a)["Ride"]->time * 2.f;
    // x: the ride's value and half the lean's travel on top.
    EXPECT_NEAR(r.child->transform().localPosition().x, ride + 0.5f, 1e-4f);
    // y: nothing else writes it; the lean's offset (not its value) is added once, frame after frame.
    EXPECT_NEAR(r.child->transform().localPosition().y, 3.5f, 1e-5f);
    // Many more frames pass. If each one added the offset to the last result, y would climb by 0.5
    // a frame instead of staying at 3 + 0.5.
    r.h.seconds(1.f);
    EXPECT_NEAR(r.child->transform().localPosition().y, 3.5f, 1e-5f);
    // Half the weight halves the offset to 0.25. The sum starts from the child's own 3 again,
    // which gives 3.25 and not 3.75.
    lean->weight = 0.5f;
    r.h.frames(2);
    EXPECT_NEAR(r.child->transform().localPosition().y, 3.25f, 1e-5f);
    // Moved by someone else meanwhile: the offset goes on top of the new value.
    r.child->transform().setLocalPosition({0.f, 10.f, 0.f});
    r.h.frames(1);
    EXPECT_NEAR(r.child->transform().localPosition().y, 10.25f, 1e-5f);
}

TEST(Animation, AStatesWrapModeRulesOverItsClips) {
    Rig r;
    auto* a = r.root->AddComponent<anim::Animation>();
    a->playAutomatically = false;
    a->clips.push_back(readClip(r.h.world(), *r.root, R"({
        "name": "Pop", "length": 0.5, "wrap": "Once",
        "curves": [ { "path": "Child", "property": "scale", "keys": [[0, 1], [0.5, 2]] } ] })"));
    EXPECT_EQ((*a)["Pop"]->wrapMode, anim::WrapMode::Once);  // the clip's at first
    (*a)["Pop"]->wrapMode = anim::WrapMode::Loop;
    ASSERT_TRUE(a->Play("Pop"));
    // Two full cycles of 0.5 s and about 0.2 s of a third. The clip's own Once would have stopped
    // it by now, and a time below 0.5 shows that the state's time wraps.
    r.h.seconds(1.2f);
    EXPECT_TRUE(a->IsPlaying("Pop"));
    EXPECT_LT((*a)["Pop"]->time, 0.5f);
    (*a)["Pop"]->wrapMode = anim::WrapMode::Once;
    // The change applies to a state that is already playing: from about 0.2 s another 0.6 s leads
    // past the end at 0.5, and there it stops.
    r.h.seconds(0.6f);
    EXPECT_FALSE(a->IsPlaying("Pop"));
}

}  // namespace
