// The desktop pedals of the arcade bike: input axes to pedal operations.
#include <gtest/gtest.h>

#include "vehicle/ArcadeKeys.h"
#include "vehicle/ArcadeRig.h"

using namespace arcadetest;

namespace {

struct Keys : Rig {
    ArcadeKeys* keys = root->AddComponent<ArcadeKeys>();
    Keys() { h.frames(1); }
    void set(const char* axis, float v) {
        h.world().input().setAxis(axis, v);
        h.frames(1);
    }
};

}  // namespace

TEST(ArcadeKeys, PressAndReleaseEdgesOfEachAxisCallItsPedal) {
    Keys k;
    k.set("Throttle", 1.f);
    EXPECT_TRUE(k.pm->speed_up && k.accLamp->activeSelf());
    k.set("Throttle", 0.f);
    EXPECT_FALSE(k.pm->speed_up || k.accLamp->activeSelf());
    k.pm->current_speed = 20;
    k.set("Brake", 1.f);
    EXPECT_TRUE(k.pm->normal_breaks && k.back1->activeSelf() && k.back2->activeSelf());
    k.set("Brake", 0.f);
    EXPECT_FALSE(k.pm->normal_breaks || k.back1->activeSelf());
    k.set("Handbrake", 1.f);
    k.h.frames(1);  // the bike's next frame shows the smoke
    EXPECT_TRUE(k.pm->skid_break && k.skid->activeSelf());
    k.set("Handbrake", 0.f);
    EXPECT_FALSE(k.pm->skid_break || k.skid->activeSelf());
    // Edges only: a pedal released from elsewhere (the on-screen control) is
    // not pressed again while the key stays down.
    k.set("Throttle", 1.f);
    k.pm->speed_up_exit();
    k.h.frames(3);
    EXPECT_FALSE(k.pm->speed_up);
}

TEST(ArcadeKeys, AHalfPressedTriggerDoesNotChatterAndDisablingReleases) {
    Keys k;
    const struct {
        float value;
        bool held;
    } steps[] = {{0.4f, false}, {0.6f, true}, {0.3f, true}, {0.5f, true}, {0.2f, false}, {0.45f, false}};
    for (const auto& s : steps) {
        k.set("Brake", s.value);
        EXPECT_EQ(k.pm->normal_breaks, s.held) << s.value;
        EXPECT_EQ(k.keys->brakeHeld(), s.held) << s.value;
    }
    k.set("Throttle", 1.f);
    k.set("Handbrake", 1.f);
    k.set("Brake", 1.f);
    EXPECT_TRUE(k.pm->normal_breaks);
    k.keys->setEnabled(false);
    EXPECT_FALSE(k.pm->speed_up || k.pm->normal_breaks || k.pm->skid_break);
    k.h.frames(2);
    EXPECT_FALSE(k.pm->speed_up);  // the keys still down do nothing while it is off
    k.pm->current_speed = 30;  // moving: the brake leaves the throttle held
    k.keys->setEnabled(true);
    k.h.frames(1);
    EXPECT_TRUE(k.pm->speed_up && k.pm->normal_breaks && k.pm->skid_break);  // held keys count as pressed again
}
