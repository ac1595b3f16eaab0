// The decorative behaviours where the game uses them: the throttle pedal's
// glow, the blimp over the start, the scrolling arrows on the course, the
// garage's balloons and turning ring, and the developer's frame-rate read-out
// in the ride and the menu.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "decor/MoveBoxArrow.h"
#include "decor/accelGlow.h"
#include "gameplay/RideFixture.h"
#include "menus/HubFixture.h"
#include "physics/Collider.h"
#include "render/MeshRenderer.h"
#include "ui/Image.h"

namespace {

// The glow is a child of the pedal. The pointer goes to the pedal itself, and the glow image only
// shows the result.
constexpr const char* kGlow = "Canvas/GamePlayPanel/Throttle/Glow";

// Follows the alpha through a whole press: ten frames of 0.05 give 0.5, and twenty more take it
// just past 1, where it stops.
TEST(DecorScenes, TheThrottlePedalGlowsWhileHeldAndFadesOutAfter) {
    ridetest::Ride r;
    r.start();
    auto* glow = r.h.component<ui::Image>(kGlow);
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(accelGlow::instance.get(), nullptr);
    EXPECT_FALSE(glow->enabled());  // hidden until the pedal is pressed
    ASSERT_TRUE(r.h.pointerDown("Canvas/GamePlayPanel/Throttle"));
    r.h.frames(10);
    EXPECT_TRUE(glow->enabled());
    EXPECT_NEAR(glow->color.a, 0.5f, 1e-4f);  // 0.05 a frame
    r.h.frames(20);
    EXPECT_GT(glow->color.a, 1.f);
    ASSERT_TRUE(r.h.pointerUp("Canvas/GamePlayPanel/Throttle"));
    // Five steps down from just over 1 leave about 0.8, dimmer but still shown. The next thirty
    // are more than enough to go below 0, where the image is hidden.
    r.h.frames(5);
    EXPECT_TRUE(glow->enabled());
    EXPECT_LT(glow->color.a, 1.f);
    r.h.frames(30);
    EXPECT_FALSE(glow->enabled());
}

TEST(DecorScenes, TheBlimpDriftsAndItsPropellerTurns) {
    ridetest::Ride r;
    r.start();
    engine::GameObject* blimp = r.h.find("Blimp");
    engine::GameObject* prop = r.h.find("Blimp/Propeller");
    ASSERT_TRUE(blimp && prop);
    const engine::Vec3 at = blimp->transform().position();
    const engine::Quat turned = prop->transform().localRotation();
    // Ten frames are 1/6 s, and 720 / 6 = 120 degrees. The angle measured below never exceeds 180,
    // so a longer wait would read as a smaller turn.
    r.h.frames(10);  // a third of a turn at 720 degrees a second
    EXPECT_NEAR(glm::degrees(2.f * std::acos(std::min(1.f, std::fabs(glm::dot(prop->transform().localRotation(), turned))))),
                120.f, 0.5f);
    r.h.frames(50);
    const engine::Vec3 now = blimp->transform().position();
    // The 10 and 50 frames make one second in all. The absolute value leaves open which way along
    // x the blimp drifts.
    EXPECT_NEAR(std::fabs(now.x - at.x), 1.5f, 0.05f);  // 1.5 m a second, along x only
    EXPECT_EQ(now.y, at.y);
    EXPECT_EQ(now.z, at.z);
}

TEST(DecorScenes, TheCoursesArrowStripsScrollForward) {
    ridetest::Ride r;
    // The level has to be stored before start(), which builds the course from it.
    r.h.prefs().SetInt("level_number", 1);  // a ramp, a kicker, a speed zone and a curved ramp
    r.start();
    int strips = 0;
    for (auto* arrows : r.h.world().FindObjectsOfType<MoveBoxArrow>()) {
        ++strips;
        auto* mr = arrows->gameObject().GetComponent<render::MeshRenderer>();
        ASSERT_NE(mr, nullptr);
        // Read anew for each strip, because the frames run for one strip move the others as well.
        const float before = mr->material.mainTextureOffset.y;
        r.h.frames(6);
        // Six frames at a speed of 1.2 move the offset by 0.1 x 1.2 = 0.12.
        EXPECT_NEAR(mr->material.mainTextureOffset.y, before - 6.f / 60.f * 1.2f, 1e-4f);
        EXPECT_EQ(arrows->gameObject().GetComponent<engine::Collider>(), nullptr);
    }
    // The count keeps the test from passing with no strip found and the loop never entered.
    EXPECT_EQ(strips, 4);
}

// Only the value 1 shows the read-out; a missing setting, 0 and 2 all leave it hidden. Each case
// is tried in the ride and then in the menu, in separate blocks so that the first is torn down
// before the second is built.
TEST(DecorScenes, TheFrameRateReadOutShowsOnlyWithTheDeveloperSetting) {
    struct Case {
        bool set;
        int value;
        bool shown;
    };
    for (const Case c : {Case{false, 0, false}, Case{true, 0, false}, Case{true, 2, false}, Case{true, 1, true}}) {
        SCOPED_TRACE(testing::Message() << "set " << c.set << " value " << c.value);
        {
            ridetest::Ride r;
            // Stored before start(), so that the setting is already there when the scene comes up.
            if (c.set) r.h.prefs().SetInt("devShowFps", c.value);
            r.start();
            r.h.frames(2);
            EXPECT_EQ(r.h.active("Canvas/DevFps"), c.shown);
            if (c.shown) {
                // The read-out starts at 60 and the frames are 1/60 s long, so it stays there.
                EXPECT_EQ(r.h.text("Canvas/DevFps"), "Direct  / 60fps");
            }
        }
        {
            hubtest::Menu m(false);
            if (c.set) m.h.prefs().SetInt("devShowFps", c.value);
            m.start();
            m.h.frames(2);
            EXPECT_EQ(m.h.active("Canvas/DevFps"), c.shown);
            if (c.shown) {
                EXPECT_EQ(m.h.text("Canvas/DevFps"), "Direct  / 60fps");
            }
        }
    }
    // A value stored with another type shows nothing.
    ridetest::Ride r;
    // The text "1" is not the integer 1, so it counts as not set.
    r.h.prefs().SetString("devShowFps", "1");
    r.start();
    EXPECT_FALSE(r.h.active("Canvas/DevFps"));
}

TEST(DecorScenes, TheGaragesBalloonsFloatAndItsRingTurns) {
    hubtest::Menu m;
    // The garage set is looked at only after its button is clicked and a frame has run, and it
    // must be active before its parts are measured.
    ASSERT_TRUE(m.h.click("Canvas/MainMenuPanel/Garage"));
    m.h.frames(1);
    ASSERT_TRUE(m.h.active("GarageSet"));
    engine::GameObject* balloon = m.h.find("GarageSet/BalloonRed");
    engine::GameObject* ring = m.h.find("GarageSet/SpokeRing");
    ASSERT_TRUE(balloon && ring);
    const float x = balloon->transform().localPosition().x;
    const engine::Quat q = ring->transform().localRotation();
    m.h.seconds(1.f);
    // Half a unit in one second, either way, since the balloon may be heading for either end of
    // its range.
    EXPECT_NEAR(std::fabs(balloon->transform().localPosition().x - x), 0.5f, 0.02f);
    EXPECT_NEAR(glm::degrees(2.f * std::acos(std::min(1.f, std::fabs(glm::dot(ring->transform().localRotation(), q))))),
                25.f, 0.5f);
}

}  // namespace
