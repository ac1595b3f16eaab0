// The garage screen of the real "MainMenu" scene: the bike on show, stepping
// through the bikes, and the start of the ride.
#include <gtest/gtest.h>

#include "engine/Transform.h"
#include "menus/HubFixture.h"
#include "physics/Rigidbody.h"
#include "vehicle_kit/VehicleController.h"

using hubtest::Menu;

namespace {

// Drives the garage screen by its buttons and by direct hub calls, then checks what the panel
// says, which model hangs under the stand and what is stored under "BikeCostume". The stored index
// counts from 0 like the model names, while the label counts from 1, so index 2 shows "Bike 3" and
// the object "Bike2". A test that needs a certain bike stores it before it opens the garage.
constexpr const char* kName = "Canvas/CarSelectionPanel/BikeName";

// Gives null unless the stand has exactly one child, so a model left over from the last step fails
// the test just as a missing one does.
engine::GameObject* modelOnStand(Menu& m) {
    auto& children = m.h.find("GarageSet/Stand/Spawn")->transform().children();
    return children.size() == 1 ? &children[0]->gameObject() : nullptr;
}

TEST(Garage, ShowsTheStoredBikeStandingStillAndStepsRoundBothWays) {
    Menu m;
    m.prefs().SetInt("BikeCostume", 2);
    ASSERT_TRUE(m.h.click("Canvas/MainMenuPanel/Garage"));
    EXPECT_EQ(m.h.text(kName), "Bike 3");
    engine::GameObject* model = modelOnStand(m);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->name, "Bike2");
    EXPECT_FALSE(model->GetComponent<vehicle_kit::VehicleController>()->enabled());
    EXPECT_TRUE(model->GetComponent<physics::Rigidbody>()->isKinematic);
    const auto pos = model->transform().position();
    m.h.seconds(1.f);
    EXPECT_NEAR(model->transform().position().y, pos.y, 1e-4f);

    const char* next = "Canvas/CarSelectionPanel/Next";
    const char* prev = "Canvas/CarSelectionPanel/Prev";
    struct Step {
        const char* button;
        const char* shows;
    };
    // Starting from index 2, Next wraps to 0 and then goes to 1; Prev returns to 0 and wraps back
    // to 2.
    for (const Step s : {Step{next, "Bike 1"}, Step{next, "Bike 2"}, Step{prev, "Bike 1"},
                         Step{prev, "Bike 3"}}) {
        ASSERT_TRUE(m.h.click(s.button));
        EXPECT_EQ(m.h.text(kName), s.shows);
        ASSERT_NE(modelOnStand(m), nullptr);  // one model, the new one
    }
    // Browsing does not choose: the stored bike stays until a race starts.
    EXPECT_EQ(m.prefs().GetInt("BikeCostume"), 2);
}

TEST(Garage, AStoredBikeOutsideTheListShowsTheFirst) {
    Menu m;
    m.prefs().SetInt("BikeCostume", 9);
    m.hub().activeGarageDirect();
    EXPECT_EQ(m.h.text(kName), "Bike 1");
    ASSERT_NE(modelOnStand(m), nullptr);
    EXPECT_EQ(modelOnStand(m)->name, "Bike0");
}

TEST(Garage, StartStoresTheBikeOnShowAndRidesOneSecondLater) {
    Menu m;
    m.hub().openCareerDlg(1);
    ASSERT_TRUE(m.h.click("Canvas/CarSelectionPanel/Next"));
    ASSERT_TRUE(m.h.click("Canvas/CarSelectionPanel/Start"));
    EXPECT_EQ(m.prefs().GetInt("BikeCostume"), 1);
    EXPECT_TRUE(m.on("Canvas/CarSelectionPanel/Loading"));
    // Stops just short of the one second delay; the 0.2 s limit below then reaches past it.
    m.h.seconds(0.9f);
    EXPECT_EQ(m.h.activeScene(), "MainMenu");
    ASSERT_TRUE(m.h.runUntil([&] { return m.h.activeScene() == "GamePlay"; }, 0.2f));
}

}  // namespace
