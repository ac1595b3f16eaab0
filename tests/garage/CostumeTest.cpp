// Costumes: the costume screen of the real "MainMenu" scene (stepping, what
// it stores, the figures, the way on to the mode selection), the ride's bike
// and rider dressed in the real "GamePlay" scene, and the trail bikes' looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#include <spdlog/spdlog.h>

#include "platform/desktop/ScreenshotSupport.h"
#include "support/LogCapture.h"
#include "engine/Assets.h"
#include "garage/StoreController.h"
#include "garage/playerCostume.h"
#include "garage/selectTrailTexture.h"
#include "gameplay/RideFixture.h"
#include "gameplay/Spawner.h"
#include "prefs/PrefsStore.h"
#include "menus/HubFixture.h"
#include "render/MeshRenderer.h"
#include "ui/Image.h"

using hubtest::Menu;
using ridetest::Ride;

namespace {

constexpr const char* kStore = "Canvas/CostumeStore";

std::string bikeTex(int i) { return "costumes/bike" + std::to_string(i) + ".png"; }
std::string riderTex(int i) { return "costumes/rider" + std::to_string(i) + ".png"; }

using testsupport::LogCapture;

struct Store {
    Menu m;
    // Opens the costume screen over a garage that stored bike 2 in both keys.
    Store() {
        m.prefs().SetInt("BikeCostume", 2);
        m.prefs().SetInt("BikerCostume", 2);
        m.set(kStore, true);
        m.h.frames(1);
    }
    std::string text(const std::string& p) { return m.h.text(std::string(kStore) + "/" + p); }
    std::string swatch(const std::string& p) {
        auto* img = m.h.component<ui::Image>(std::string(kStore) + "/" + p + "/Swatch");
        return img ? img->sprite : "<none>";
    }
    // The choice shown and stored must agree.
    void expectChoice(int bike, int rider) {
        EXPECT_EQ(m.prefs().GetInt("BikeCostume", -1), bike);
        EXPECT_EQ(m.prefs().GetInt("BikerCostume", -1), rider);
        EXPECT_EQ(swatch("Bike"), bikeTex(bike));
        EXPECT_EQ(swatch("Rider"), riderTex(rider));
    }
};

TEST(CostumeStore, OpeningStoresItsStartAndTheButtonsStepBothCostumesRound) {
    Store s;
    // The screen's own starting choice replaces what the garage stored.
    s.expectChoice(0, 0);

    // Ten steps forward: the rider goes once round its ten, the bike twice round its five.
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(s.m.h.click(std::string(kStore) + "/Next"));
        SCOPED_TRACE(i);
        s.expectChoice(i % 5, i % 10);
    }
    const int backFromStart[][2] = {{4, 9}, {3, 8}, {2, 7}};
    for (const auto& want : backFromStart) {
        ASSERT_TRUE(s.m.h.click(std::string(kStore) + "/Prev"));
        s.expectChoice(want[0], want[1]);
    }
    // Stepping is all it takes: the screen stays until it is closed.
    EXPECT_TRUE(s.m.h.active(kStore));
    ASSERT_TRUE(s.m.h.click(std::string(kStore) + "/Back"));
    EXPECT_FALSE(s.m.h.active(kStore));
    EXPECT_EQ(s.m.prefs().GetInt("BikeCostume", -1), 2);
    EXPECT_EQ(s.m.prefs().GetInt("BikerCostume", -1), 7);
    // The garage stores another bike; opening the screen again stores what it shows.
    s.m.prefs().SetInt("BikeCostume", 0);
    s.m.prefs().SetInt("BikerCostume", 0);
    s.m.set(kStore, true);
    s.m.h.frames(1);
    s.expectChoice(2, 7);
}

TEST(CostumeStore, FiguresFollowTheRiderCostume) {
    Store s;
    struct Row {
        int rider;
        const char *power, *braking, *turning, *fuel, *oil;
    };
    // Prev from the start reaches the last rider costume, Next then the first two.
    const std::pair<const char*, Row> steps[] = {
        {nullptr, {0, "250 cc", "4 %", "5 %", "8 %", "6 %"}},
        {"Prev", {9, "2,500 cc", "40 %", "50 %", "80 %", "60 %"}},
        {"Prev", {8, "2,250 cc", "36 %", "45 %", "72 %", "54 %"}},
        {"Next", {9, "2,500 cc", "40 %", "50 %", "80 %", "60 %"}},
        {"Next", {0, "250 cc", "4 %", "5 %", "8 %", "6 %"}},
        {"Next", {1, "500 cc", "8 %", "10 %", "16 %", "12 %"}},
    };
    for (const auto& [button, r] : steps) {
        if (button) {
            ASSERT_TRUE(s.m.h.click(std::string(kStore) + "/" + button));
        }
        SCOPED_TRACE(r.rider);
        EXPECT_EQ(s.m.prefs().GetInt("BikerCostume", -1), r.rider);
        EXPECT_EQ(s.text("Figures/Power/Value"), r.power);
        EXPECT_EQ(s.text("Figures/Braking/Value"), r.braking);
        EXPECT_EQ(s.text("Figures/Turning/Value"), r.turning);
        EXPECT_EQ(s.text("Figures/FuelTank/Value"), r.fuel);
        EXPECT_EQ(s.text("Figures/EngineOil/Value"), r.oil);
    }
}

TEST(CostumeStore, ChooseRaceLoadsTheModeSelectionWithTheChoiceKept) {
    Store s;
    ASSERT_TRUE(s.m.h.click(std::string(kStore) + "/Next"));
    ASSERT_TRUE(s.m.h.click(std::string(kStore) + "/Next"));
    const int clicks = s.m.clicks();
    ASSERT_TRUE(s.m.h.click(std::string(kStore) + "/Continue"));
    EXPECT_EQ(s.m.clicks(), clicks + 1);
    s.m.h.frames(1);
    EXPECT_EQ(s.m.h.activeScene(), "Selection");
    EXPECT_EQ(s.m.prefs().GetInt("BikeCostume", -1), 2);
    EXPECT_EQ(s.m.prefs().GetInt("BikerCostume", -1), 2);
}

// Every bike the ride can place is dressed by a costume with an entry for
// each index the costume screen and the garage store, and every costume the
// data names is a picture the build drew.
TEST(CostumeStore, EveryRideBikeWearsCostumesAndEveryCostumeIsAnImage) {
    std::set<std::string> paths;
    {
        Store s;
        auto* store = s.m.h.component<StoreController>(kStore);
        ASSERT_NE(store, nullptr);
        ASSERT_GE(store->bikeText.size(), size_t(StoreController::kBikeCostumes));
        ASSERT_GE(store->bikerText.size(), size_t(StoreController::kBikerCostumes));
        paths.insert(store->bikeText.begin(), store->bikeText.end());
        paths.insert(store->bikerText.begin(), store->bikerText.end());
    }
    Ride r;
    r.start();
    auto* spawner = ChangePlayerInGamePlayTest::_instance.get();
    ASSERT_NE(spawner, nullptr);
    const size_t bikes = spawner->Players.size();
    for (const auto& tpl : spawner->Players) {
        SCOPED_TRACE(tpl.path);
        ASSERT_TRUE(tpl);
        engine::GameObject* bike = r.h.world().Instantiate(*tpl.get());
        ASSERT_NE(bike, nullptr);
        auto* c = bike->GetComponent<playerCostume>();
        ASSERT_NE(c, nullptr) << "a ride bike without its costume";
        EXPECT_GE(c->bikeText.size(), std::max(bikes, size_t(StoreController::kBikeCostumes)));
        EXPECT_GE(c->bikerText.size(), std::max(bikes, size_t(StoreController::kBikerCostumes)));
        EXPECT_TRUE(c->bikeRend && c->bikerRend);
        paths.insert(c->bikeText.begin(), c->bikeText.end());
        paths.insert(c->bikerText.begin(), c->bikerText.end());
        r.h.world().DestroyImmediate(bike);
    }
    for (const std::string& p : paths) {
        const auto file = r.h.world().assets().resolve(p);
        int w = 0, h = 0, n = 0;
        EXPECT_TRUE(!file.empty() && stbi_info(file.c_str(), &w, &h, &n) && w > 0 && h > 0) << p;
    }
}

struct Dressed {
    std::string frame, rider;
};
Dressed dressedBike(Ride& r) {
    auto* s = ChangePlayerInGamePlayTest::_instance.get();
    engine::GameObject* bike = s ? s->spawnedBike() : nullptr;
    if (!bike) return {"<no bike>", "<no bike>"};
    auto tex = [&](const char* path) {
        engine::GameObject* go = r.h.find(bike->path() + "/" + path);
        auto* mr = go ? go->GetComponent<render::MeshRenderer>() : nullptr;
        return mr ? mr->material.mainTexture : std::string("<no renderer>");
    };
    return {tex("Body/Frame"), tex("Body/Rider")};
}

TEST(RideCostume, TheRideWearsTheStoredCostumesAndBadIndicesWearTheFirst) {
    struct Case {
        int bike, biker;
        std::string frame, rider;
        bool logged;
    };
    // BikeCostume also picks the model: 1 and 2 are their own bikes, 3 and 4
    // paint another bike. Bad rider indices are told apart from the template's
    // own look by riding bike 1 or 2, whose riders do not start in suit 0.
    const Case cases[] = {
        {0, 0, bikeTex(0), riderTex(0), false},  {1, 6, bikeTex(1), riderTex(6), false},
        {2, 9, bikeTex(2), riderTex(9), false},  {3, 4, bikeTex(3), riderTex(4), false},
        {4, 1, bikeTex(4), riderTex(1), false},  {1, 99, bikeTex(1), riderTex(0), true},
        {2, -1, bikeTex(2), riderTex(0), true},  {99, 3, bikeTex(0), riderTex(3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bike) + "/" + std::to_string(c.biker));
        LogCapture log;
        Ride r;
        r.h.prefs().SetInt("BikeCostume", c.bike);
        r.h.prefs().SetInt("BikerCostume", c.biker);
        r.start();
        const Dressed d = dressedBike(r);
        EXPECT_EQ(d.frame, c.frame);
        EXPECT_EQ(d.rider, c.rider);
        EXPECT_EQ(log.has(spdlog::level::err, "wearing costume 0"), c.logged);
    }
}

// A stored bike costume outside the list, on a bike whose own paint is not
// costume 0, is repainted with costume 0.
TEST(RideCostume, ABadBikeIndexWearsTheFirstPaintOnAnyBike) {
    Ride r;
    r.start();
    for (int bad : {5, 99, -1}) {
        SCOPED_TRACE(bad);
        r.h.prefs().SetInt("BikeCostume", bad);
        std::string err;
        auto tpl = r.h.world().assets().load<engine::Template>("templates/rides/bike2.json", err);
        ASSERT_TRUE(tpl) << err;
        engine::GameObject* bike = r.h.world().Instantiate(*tpl);
        ASSERT_NE(bike, nullptr);
        bike->SetActive(true);
        r.h.frames(1);
        auto* costume = bike->GetComponent<playerCostume>();
        ASSERT_NE(costume, nullptr);
        EXPECT_EQ(costume->bikeTextNo, 0);
        auto* frame = costume->bikeRend.get();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->material.mainTexture, bikeTex(0));
        r.h.world().DestroyImmediate(bike);
    }
}

// Trail bikes: one random look shared by the bike, its rider and the helmet,
// on every renderer that shares each material.
TEST(TrailTexture, BikeRiderAndHelmetTakeOneMatchingLook) {
    engine::testing::Harness h(ridetest::options());
    std::set<int> seen;
    for (int round = 0; round < 40; ++round) {
        engine::GameObject* root = h.world().CreateGameObject("Trail");
        auto* t = root->AddComponent<selectTrailTexture>();
        auto rend = [&](const char* name) {
            return engine::Ref<render::MeshRenderer>(
                h.world().CreateGameObject(name, &root->transform())->AddComponent<render::MeshRenderer>());
        };
        t->bikemat = {rend("Body"), rend("Mudguard")};
        t->bikermat = {rend("Rider")};
        t->helmetmat = {rend("Helmet")};
        for (int i = 0; i < 5; ++i) {
            t->bikeText.push_back("b" + std::to_string(i));
            t->bikerText.push_back("r" + std::to_string(i));
            t->helmetText.push_back("h" + std::to_string(i));
        }
        h.frames(1);
        const int k = t->chosen();
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 5);
        seen.insert(k);
        const std::string n = std::to_string(k);
        EXPECT_EQ(t->bikemat[0]->material.mainTexture, "b" + n);
        EXPECT_EQ(t->bikemat[1]->material.mainTexture, "b" + n);
        EXPECT_EQ(t->bikermat[0]->material.mainTexture, "r" + n);
        EXPECT_EQ(t->helmetmat[0]->material.mainTexture, "h" + n);
        h.world().DestroyImmediate(root);
    }
    EXPECT_EQ(seen.size(), 5u) << "every look turns up in 40 starts";
}

// The costume shows in the drawn ride: frame 30 of "GamePlay" in a window,
// the default costume (red bike, blue suit) against bike paint 3 (blue) and
// suit 5 (black and red).
shots::Picture rideShot(const std::filesystem::path& dir, int bike, int biker) {
    {
        auto prefs = prefs::PrefsStore::open(dir / "data" / "prefs.db");
        prefs->SetInt("show_tutorial", 1);
        prefs->SetInt("BikeCostume", bike);
        prefs->SetInt("BikerCostume", biker);
    }
    if (shots::runGame("--scene GamePlay --frames 30 --width 640 --height 360", dir / "frame.png", dir / "data",
                       dir / "log.txt") != 0)
        return {};
    return shots::load(dir / "frame.png");
}

TEST(RideCostumeScreenshot, ACostumeRepaintsTheBikeAndRiderInThePicture) {
    const auto dir = engine::testing::makeTempDir("stuntbike-costume-shot");
    const shots::Picture plain = rideShot(dir / "plain", 0, 0);
    const shots::Picture dressed = rideShot(dir / "dressed", 3, 5);
    ASSERT_EQ(plain.w, 640) << "see " << dir;
    ASSERT_EQ(dressed.w, 640) << "see " << dir;
    auto red = [](shots::Rgb c) { return c.r > 120 && c.g < 80 && c.b < 80; };
    auto blue = [](shots::Rgb c) { return c.b > c.r + 60; };
    // The bike's painted rear mudguard under the seat, and the rider's back.
    const int bike[4] = {313, 255, 328, 285}, rider[4] = {305, 188, 335, 222};
    EXPECT_GT(plain.count(bike[0], bike[1], bike[2], bike[3], red), 30);
    EXPECT_LT(plain.count(bike[0], bike[1], bike[2], bike[3], blue), 5);
    EXPECT_GT(dressed.count(bike[0], bike[1], bike[2], bike[3], blue), 30);
    EXPECT_LT(dressed.count(bike[0], bike[1], bike[2], bike[3], red), 5);
    EXPECT_GT(plain.count(rider[0], rider[1], rider[2], rider[3], blue), 100);
    EXPECT_LT(dressed.count(rider[0], rider[1], rider[2], rider[3], blue), 10);
    EXPECT_GT(dressed.count(rider[0], rider[1], rider[2], rider[3], red), 50);
    if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
