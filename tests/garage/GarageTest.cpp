// The garage of the real "MainMenu" scene: the bike on show on its turntable,
// stepping through the bikes, buying with cash, play or select by how the
// garage was opened, the figures of the bike, and the start of the ride.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Transform.h"
#include "menus/HubFixture.h"
#include "physics/Rigidbody.h"
#include "vehicle_kit/VehicleController.h"

using hubtest::Menu;

namespace {

constexpr const char* kPanel = "Canvas/CarSelectionPanel";
const std::string kName = std::string(kPanel) + "/BikeName";
const std::string kBuy = std::string(kPanel) + "/Buy";
const std::string kStart = std::string(kPanel) + "/Start";
const std::string kSelect = std::string(kPanel) + "/Select";
const std::string kPrice = std::string(kPanel) + "/Price";
const std::string kMessage = std::string(kPanel) + "/MessagePanel";
const std::string kNext = std::string(kPanel) + "/Next";
const std::string kPrev = std::string(kPanel) + "/Prev";

garagenew& garage() {
    EXPECT_NE(garagenew::instance.get(), nullptr);
    return *garagenew::instance;
}

engine::GameObject* modelOnStand(Menu& m) {
    auto& children = m.h.find("GarageSet/Stand/Spawn")->transform().children();
    return children.size() == 1 ? &children[0]->gameObject() : nullptr;
}

void own(Menu& m, int bike) { m.prefs().SetString("bike" + std::to_string(bike), "unlock"); }
bool owns(Menu& m, int bike) { return m.prefs().GetString("bike" + std::to_string(bike)) == "unlock"; }

// The garage on the way to a race (the career's course entry), showing `bike`.
void openForRace(Menu& m, int bike) {
    m.prefs().SetInt("BikeCostume", bike);
    m.hub().openCareerDlg(0);
    m.h.frames(1);
}

TEST(Garage, ShowsTheStoredBikeStandingStillOnTheTurntableAndStepsRoundBothWays) {
    Menu m;
    m.prefs().SetInt("BikeCostume", 2);
    ASSERT_TRUE(m.h.click("Canvas/MainMenuPanel/Garage"));
    m.h.frames(1);
    EXPECT_EQ(m.h.text(kName), "Bike 3");
    engine::GameObject* model = modelOnStand(m);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->name, "Bike2");
    EXPECT_FALSE(model->GetComponent<vehicle_kit::VehicleController>()->enabled());
    EXPECT_TRUE(model->GetComponent<physics::Rigidbody>()->isKinematic);
    // Over a few seconds under physics it neither falls nor drives off, but it turns.
    const auto pos = model->transform().position();
    const auto forward = model->transform().forward();
    m.h.seconds(2.5f);  // not a whole number of turns
    ASSERT_EQ(modelOnStand(m), model);
    const auto now = model->transform().position();
    EXPECT_NEAR(now.x, pos.x, 1e-4f);
    EXPECT_NEAR(now.y, pos.y, 1e-4f);
    EXPECT_NEAR(now.z, pos.z, 1e-4f);
    EXPECT_LT(glm::dot(model->transform().forward(), forward), 0.99f);

    struct Step {
        const std::string& button;
        const char* shows;
    };
    // Five bikes: forward past the last shows the first, back from the first the last.
    for (const Step s : {Step{kNext, "Bike 4"}, Step{kNext, "Bike 5"}, Step{kNext, "Bike 1"},
                         Step{kPrev, "Bike 5"}, Step{kPrev, "Bike 4"}}) {
        ASSERT_TRUE(m.h.click(s.button));
        EXPECT_EQ(m.h.text(kName), s.shows);
        ASSERT_NE(modelOnStand(m), nullptr);  // one model, the new one
    }
    EXPECT_FALSE(garage().NextFtn);
    // Browsing does not choose: the stored bike stays until a race starts.
    EXPECT_EQ(m.prefs().GetInt("BikeCostume"), 2);
}

TEST(Garage, AStoredBikeOutsideTheListShowsTheFirst) {
    for (int stored : {99, -1}) {
        Menu m;  // no "bike0" key either: the first bike is owned all the same
        m.prefs().SetInt("BikeCostume", stored);
        m.hub().activeGarageDirect();
        SCOPED_TRACE(stored);
        EXPECT_EQ(m.h.text(kName), "Bike 1");
        ASSERT_NE(modelOnStand(m), nullptr);
        EXPECT_EQ(modelOnStand(m)->name, "Bike0");
        EXPECT_EQ(garage().bikeCount, 0);
        EXPECT_TRUE(m.on(kSelect));
    }
}

// Which buttons the garage offers, by how it was opened and whether the bike is owned.
TEST(Garage, OffersBuyForALockedBikeAndPlayOrSelectForAnOwnedOne) {
    struct Case {
        bool fromMainMenu;
        bool owned;
        bool buy, start, select;
    };
    for (const Case c : {Case{false, true, false, true, false}, Case{true, true, false, false, true},
                         Case{false, false, true, false, false}, Case{true, false, true, false, false}}) {
        Menu m;
        own(m, 0);
        if (c.owned) own(m, 3);
        m.prefs().SetInt("BikerCostume", 1);
        if (c.fromMainMenu) {
            m.prefs().SetInt("BikeCostume", 3);
            ASSERT_TRUE(m.h.click("Canvas/MainMenuPanel/Garage"));
        } else {
            openForRace(m, 3);
        }
        m.h.frames(1);
        SCOPED_TRACE(testing::Message() << "from main menu " << c.fromMainMenu << ", owned " << c.owned);
        EXPECT_EQ(m.on(kBuy), c.buy);
        EXPECT_EQ(m.on(kPrice), c.buy);
        EXPECT_EQ(m.on(kStart), c.start);
        EXPECT_EQ(m.on(kSelect), c.select);
        // Showing an owned bike dresses the rider for it; a locked one leaves the outfit.
        EXPECT_EQ(m.prefs().GetInt("BikerCostume"), c.owned ? 3 : 1);
        if (!c.owned) {
            EXPECT_EQ(m.h.text(kPrice + "/Value"), std::to_string(garage().price(3)));
            EXPECT_FALSE(m.h.click(kStart));
            EXPECT_FALSE(m.h.click(kSelect));
        }
    }
}

TEST(Garage, BuyingWithExactlyThePriceLeavesNoCashAndOffersTheBike) {
    for (bool fromMainMenu : {false, true}) {
        Menu m;
        own(m, 0);
        SCOPED_TRACE(fromMainMenu);
        if (fromMainMenu) {
            m.prefs().SetInt("BikeCostume", 0);
            m.hub().activeGarageDirect();
        } else {
            openForRace(m, 0);
        }
        ASSERT_TRUE(m.h.click(kNext));
        ASSERT_TRUE(m.h.click(kNext));  // bike 2
        const int price = garage().price(2);
        ASSERT_GT(price, 0);
        EXPECT_FALSE(m.h.click(kBuy));  // no cash: the buy button takes no press
        m.prefs().SetInt("TotalCash", price);
        m.h.frames(1);
        ASSERT_TRUE(m.h.click(kBuy));
        EXPECT_EQ(m.prefs().GetInt("TotalCash"), 0);
        EXPECT_TRUE(owns(m, 2));
        EXPECT_FALSE(owns(m, 1));
        EXPECT_FALSE(m.on(kBuy));
        EXPECT_FALSE(m.on(kPrice));
        EXPECT_EQ(m.on(kStart), !fromMainMenu);
        EXPECT_EQ(m.on(kSelect), fromMainMenu);
        EXPECT_EQ(m.plays("coin"), 1);
        EXPECT_EQ(m.prefs().GetInt("BikeCostume"), 0);  // bought, not chosen
        if (fromMainMenu) {
            // Choosing it stores it and goes back to the main menu.
            ASSERT_TRUE(m.h.click(kSelect));
            EXPECT_EQ(m.prefs().GetInt("BikeCostume"), 2);
            EXPECT_TRUE(m.on("Canvas/MainMenuPanel"));
            EXPECT_FALSE(m.on(kPanel));
            EXPECT_FALSE(m.hub().isFromStore);
        }
    }
}

TEST(Garage, OneShortOfThePriceOnlyTellsHowMuchMoreIsNeeded) {
    Menu m;
    own(m, 0);
    openForRace(m, 4);
    const int price = garage().price(4);
    m.prefs().SetInt("TotalCash", price - 1);
    m.h.frames(1);
    EXPECT_FALSE(m.h.click(kBuy));
    // The price tag says what is missing.
    ASSERT_TRUE(m.h.click(kPrice));
    EXPECT_TRUE(m.on(kMessage));
    EXPECT_EQ(m.h.text(kMessage + "/Title"), "Not Enough Cash");
    EXPECT_EQ(m.h.text(kMessage + "/Body"), "You need 1 more to unlock this Beast");
    EXPECT_EQ(m.prefs().GetInt("TotalCash"), price - 1);
    EXPECT_FALSE(owns(m, 4));
    EXPECT_TRUE(m.on(kBuy));
    EXPECT_EQ(m.plays("coin"), 0);
    ASSERT_TRUE(m.h.click(kMessage + "/Ok"));
    EXPECT_FALSE(m.on(kMessage));
}

TEST(Garage, BuyingAnOwnedBikeDoesNothing) {
    Menu m;
    own(m, 0);
    own(m, 1);
    m.prefs().SetInt("TotalCash", 50000);
    openForRace(m, 1);
    EXPECT_FALSE(m.h.click(kBuy));
    garage().OnButtonPurchase();
    EXPECT_EQ(m.prefs().GetInt("TotalCash"), 50000);
    EXPECT_FALSE(m.on(kBuy));
    EXPECT_TRUE(m.on(kStart));
    EXPECT_FALSE(m.on(kMessage));
}

TEST(Garage, StartStoresTheBikeOnShowAndRidesOneSecondLater) {
    Menu m;
    own(m, 0);
    own(m, 1);
    m.hub().openCareerDlg(1);
    ASSERT_TRUE(m.h.click(kNext));
    ASSERT_TRUE(m.h.click(kStart));
    EXPECT_EQ(m.prefs().GetInt("BikeCostume"), 1);
    EXPECT_TRUE(m.on(std::string(kPanel) + "/Loading"));
    m.h.seconds(0.9f);
    EXPECT_EQ(m.h.activeScene(), "MainMenu");
    ASSERT_TRUE(m.h.runUntil([&] { return m.h.activeScene() == "GamePlay"; }, 0.2f));
}

// The panel's figures are the bike's own template values.
TEST(Garage, TheFiguresComeFromEachBikesTemplate) {
    Menu m;
    own(m, 0);
    openForRace(m, 0);
    const int bikes = garage().bikeTotal();
    ASSERT_GE(bikes, 5);
    for (int n = 0; n < bikes; ++n) {
        SCOPED_TRACE(n);
        std::ifstream file(std::string(STUNTBIKE_ASSETS_DIR) + "/templates/bikes/bike" + std::to_string(n) + ".json");
        const nlohmann::json t = nlohmann::json::parse(file);
        nlohmann::json kit;
        for (const auto& c : t["components"])
            if (c["type"] == "VehicleController") kit = c["fields"];
        ASSERT_TRUE(kit.contains("topSpeed") && kit.contains("maxEngineTorque"));
        EXPECT_EQ(m.h.text(std::string(kPanel) + "/Figures/TopSpeed"),
                  "TOP SPEED  " + std::to_string(kit["topSpeed"].get<int>()) + " km/h");
        const int torque = kit["maxEngineTorque"].get<int>();
        EXPECT_EQ(m.h.text(std::string(kPanel) + "/Figures/Torque"),
                  "TORQUE  " + std::to_string(torque / 1000) + "," + std::to_string(torque % 1000 + 1000).substr(1) +
                      " Nm");
        if (kit.contains("grip") && kit.contains("maxLeanAngle")) {
            char want[64];
            std::snprintf(want, sizeof want, "HANDLING  grip %.2f  lean %d deg", kit["grip"].get<double>(),
                          static_cast<int>(kit["maxLeanAngle"].get<double>() + 0.5));
            EXPECT_EQ(m.h.text(std::string(kPanel) + "/Figures/Handling"), want);
        }
        // Every bike of the garage has a price.
        EXPECT_GE(garage().price(n), 0);
        ASSERT_TRUE(m.h.click(kNext));
    }
}

}  // namespace
