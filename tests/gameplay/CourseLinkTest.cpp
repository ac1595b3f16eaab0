// The ride's behaviours go onto a course's pieces by name: the kind alone or
// with a number. A lifter's base, a hammer's gantry and a barrel's holder
// stand still, though their names begin with the moving piece's.
#include <gtest/gtest.h>

#include <string>

#include "gameplay/CourseLink.h"
#include "gameplay/RideFixture.h"
#include "vehicle/TrackZones.h"

namespace {

TEST(CourseLink, AKindIsNamedAloneOrWithANumber) {
    struct Case {
        const char* name;
        const char* kind;
        bool named;
    };
    for (const Case& c : {Case{"Lifter", "Lifter", true},
                          Case{"Lifter12", "Lifter", true},
                          Case{"LifterBase1", "Lifter", false},
                          Case{"SwingGantry2", "Swing", false},
                          Case{"BarrelHolder3", "Barrel", false},
                          Case{"Lift", "Lifter", false},
                          Case{"Lifter1a", "Lifter", false},
                          Case{"SpeedZone3", "SpeedZone", true},
                          Case{"DriftOut", "DriftOut", true},
                          Case{"Carrier2", "Carrier", true}}) {
        EXPECT_EQ(courselink::named(c.name, c.kind), c.named) << c.name << " as " << c.kind;
    }
}

// Every career course in the real scene: what swings and lifts is the
// course's lifters and hammers, never the still pieces they hang from.
TEST(CourseLink, OnlyLiftersAndHammersMoveNotTheirBasesOrGantries) {
    int lifters = 0, swings = 0;
    for (int course = 0; course < 17; ++course) {
        SCOPED_TRACE(course);
        ridetest::Ride r;
        r.h.prefs().SetInt("level_number", course);
        r.start();
        for (CarLifter* l : r.h.world().FindObjectsOfType<CarLifter>(true)) {
            EXPECT_TRUE(courselink::named(l->gameObject().name, "Lifter")) << l->gameObject().path();
            ++lifters;
        }
        for (Limit_rotation* s : r.h.world().FindObjectsOfType<Limit_rotation>(true)) {
            EXPECT_TRUE(courselink::named(s->gameObject().name, "Swing")) << s->gameObject().path();
            ++swings;
        }
    }
    // The courses have them (29 lifters and 22 hammers as written).
    EXPECT_EQ(lifters, 29);
    EXPECT_EQ(swings, 22);
}

}  // namespace
