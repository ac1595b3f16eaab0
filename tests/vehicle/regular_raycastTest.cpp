// The arcade bike's ground probe over the rig's road, grass, stones, an
// untagged kerb and open space.
#include <gtest/gtest.h>

#include "vehicle/ArcadeRig.h"

using namespace arcadetest;

TEST(GroundProbe, TheTagBelowSetsTheGroundFlagsAndTheDust) {
    enum Flags { Road, Grass, Stones };
    const struct {
        const char* what;
        float x, speed;
        Flags before;  // flags and dust before the frame (both dusts shown unless on road)
        bool grass, stones, grassDust, stoneDust;
    } cases[] = {
        {"grass, fast", 150, 10, Stones, true, false, true, false},
        {"grass, slow: no dust", 150, 5, Stones, true, false, false, false},
        {"stones, fast", 250, 10, Grass, false, true, false, true},
        {"stones, slow", 250, 3, Grass, false, true, false, false},
        {"road clears both", 0, 10, Grass, false, false, false, false},
        {"an untagged kerb changes nothing", 350, 10, Grass, true, false, true, true},
        {"nothing below changes nothing", 450, 10, Stones, false, true, true, true},
    };
    for (const auto& c : cases) {
        Rig r(true);
        r.pm->setEnabled(false);  // the speed stays where the case puts it
        r.root->GetComponent<physics::CharacterController>()->setEnabled(false);
        r.root->transform().setPosition({c.x, 1.1f, 0});
        r.pm->current_speed = c.speed;
        r.pm->at_grass = c.before == Grass;
        r.pm->at_stones = c.before == Stones;
        r.grassDust->SetActive(c.before != Road);
        r.stoneDust->SetActive(c.before != Road);
        r.h.frames(1);
        EXPECT_EQ(r.pm->at_grass, c.grass) << c.what;
        EXPECT_EQ(r.pm->at_stones, c.stones) << c.what;
        EXPECT_EQ(r.grassDust->activeSelf(), c.grassDust) << c.what;
        EXPECT_EQ(r.stoneDust->activeSelf(), c.stoneDust) << c.what;
        EXPECT_NEAR(r.probe->pos.y, 1.2f, 1e-4f) << c.what;
    }
}

TEST(GroundProbe, SeesTheGroundThroughOtherRidersAndFromFarAbove) {
    Rig r(true);
    r.pm->setEnabled(false);
    r.root->GetComponent<physics::CharacterController>()->setEnabled(false);
    // Another rider's capsule right below, and the grass a long way down.
    r.root->transform().setPosition({150, 5000, 0});
    auto* other = r.h.world().CreateGameObject("Opponent");
    other->transform().setPosition({150, 4998, 0});
    other->AddComponent<physics::CharacterController>();
    r.h.frames(1);
    EXPECT_TRUE(r.pm->at_grass);
    EXPECT_EQ(r.probe->hit.tag(), "grass");
    EXPECT_NEAR(r.probe->hit.distance, 5000.1f, 0.05f);
}
