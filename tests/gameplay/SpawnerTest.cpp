/*
 * Checks which bike, course and sky a ride ends up with, given the values in the preference store.
 * The store has to be filled before the ride starts, because the start is what reads it. Results
 * are then read from the game manager, from the world's objects and from PlayerNumber and
 * LevelNumber, which are static and so are not tied to one ride. Most tests go through the Ride
 * fixture; the sky test builds its own harness because it needs a separate assets folder.
 */
#include <gtest/gtest.h>

#include <set>

#include "course/Theme.h"
#include "engine/Assets.h"
#include "gameplay/RideFixture.h"
#include "gameplay/Spawner.h"
#include "render/FollowCamera.h"
#include "render/RenderSettings.h"
#include "support/ThemedAssets.h"
#include "vehicle_kit/VehicleController.h"

using ridetest::Ride;

namespace {

TEST(Spawner, PlacesTheStoredBikeAndFallsBackToTheFirstForABadIndex) {
    struct Case {
        int stored, used;
        float topSpeed;
    };
    // Indices 0 to 4 are valid; 5 and -1 lie just outside and must give bike 0. Each bike has a
    // different top speed, so the speed proves which bike was really placed, not just which number
    // was recorded.
    const Case cases[] = {{0, 0, 100.f}, {1, 1, 120.f}, {2, 2, 140.f}, {3, 3, 110.f}, {4, 4, 150.f}, {5, 0, 100.f}, {-1, 0, 100.f}};
    for (const auto& c : cases) {
        Ride r;
        r.h.prefs().SetInt("BikeCostume", c.stored);
        GameManager& gm = r.start();
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(ChangePlayerInGamePlayTest::PlayerNumber, c.used);
        // The cast yields null if the script is of another type, and the assertion below ends the
        // test before v is used.
        auto* v = dynamic_cast<vehicle_kit::VehicleController*>(gm.PlyScript.get());
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->wakeTopSpeed, c.topSpeed);
        EXPECT_EQ(gm.PlayerTransform.get(), &v->gameObject());
        EXPECT_TRUE(gm.PlayerTransform->transform().IsChildOf(r.h.find("PlayerSpawn")->transform()));
        // Exactly one vehicle may be found, so placing a second bike beside the chosen one would
        // fail here.
        EXPECT_EQ(r.h.world().FindObjectsOfType<vehicle_kit::VehicleController>().size(), 1u);
        // The riding camera chases it.
        EXPECT_EQ(r.h.component<render::FollowCamera>("PlayerCamera")->target.get(),
                  gm.PlayerTransform.get());
    }
}

TEST(Spawner, TestSteppingWrapsRoundTheLists) {
    Ride r;
    r.start();
    auto* s = ChangePlayerInGamePlayTest::_instance.get();
    ASSERT_NE(s, nullptr);
    // Starts from the last of the five bikes, so one step forward must wrap to 0 and one step back
    // must return to 4.
    ChangePlayerInGamePlayTest::PlayerNumber = 4;
    s->OnButtonNext();
    EXPECT_EQ(ChangePlayerInGamePlayTest::PlayerNumber, 0);
    s->OnButtonPrev();
    EXPECT_EQ(ChangePlayerInGamePlayTest::PlayerNumber, 4);
    const size_t courses = s->Levels.size();
    ChangePlayerInGamePlayTest::LevelNumber = 0;
    s->OnButtonPrevLevel();
    // With three courses, stepping back from 0 gives 2. An empty list has no last entry, so the
    // number is expected to stay 0. The size is cast to int before the subtraction to keep the
    // arithmetic signed.
    EXPECT_EQ(ChangePlayerInGamePlayTest::LevelNumber, courses == 0 ? 0 : int(courses) - 1);
    // The reloaded scene takes the stored choice again.
    r.h.frames(2);
    // The number was 4 before these frames, so 0 shows that the stepped choice did not survive the
    // reload.
    EXPECT_EQ(ChangePlayerInGamePlayTest::PlayerNumber, 0);
}

TEST(Spawner, AResumedRunPutsTheBikeAtTheSavedCheckpoint) {
    Ride r;
    auto& p = r.h.prefs();
    // The flag and the record share the course number as a suffix, here 0. Both are stored, along
    // with from_main_menu, before the ride starts.
    p.SetInt("load_data0", 1);
    p.SetString("level_data0", R"({"_Position": {"x": 5, "y": 3, "z": 40},
        "_Rotation": {"x": 0, "y": 90, "z": 0}, "CheckPointCounter": 2, "LevelTime": 30})");
    p.SetInt("from_main_menu", 1);
    GameManager& gm = r.start();
    const engine::Vec3 at = gm.PlayerTransform->transform().position();
    // Position and heading are compared with a tolerance, and the height is left out.
    EXPECT_NEAR(at.x, 5.f, 0.2f);
    EXPECT_NEAR(at.z, 40.f, 0.2f);
    EXPECT_NEAR(gm.PlayerTransform->transform().eulerAngles().y, 90.f, 1.f);
}

TEST(Spawner, ACourseNumberOutsideTheListRidesTheFirstCourse) {
    // Holds a copy of the name, because the first ride and its world are gone when the block below
    // ends, before the other rides start.
    std::string first;
    {
        Ride r;
        r.start();
        ASSERT_NE(ChangePlayerInGamePlayTest::_instance->spawnedCourse(), nullptr);
        first = ChangePlayerInGamePlayTest::_instance->spawnedCourse()->name;
    }
    for (int stored : {19, 99, -3}) {
        Ride r;
        r.h.prefs().SetInt("level_number", stored);
        r.start();
        EXPECT_EQ(ChangePlayerInGamePlayTest::LevelNumber, 0) << stored;
        auto* course = ChangePlayerInGamePlayTest::_instance->spawnedCourse();
        ASSERT_NE(course, nullptr);
        // The number alone could be corrected while another course was placed, so the placed
        // course's name is compared too.
        EXPECT_EQ(course->name, first) << stored;
    }
}

}  // namespace

namespace {

// The sky picker chooses among the course theme's skies; a course without a
// theme keeps the scene's own list.
TEST(Spawner, TheCourseThemeBringsTheSkiesTheSceneChoosesFrom) {
    testsupport::ThemedAssets assets("spawner-sky", {{"courses/course1.json", "snow"}, {"courses/course2.json", ""}});
    // Holds copies, not pointers, because the harness they come from is destroyed when pickedSky
    // returns.
    struct Picked {
        render::Material sky;
        std::vector<render::Material> list, themeSkies;
    };
    // Loads the scene once for the given course and seed, then returns the sky in use, the list
    // the picker held and the snow theme's own skies for comparison.
    auto pickedSky = [&](int level, uint64_t seed) {
        auto o = ridetest::options(seed);
        o.assetsDir = assets.dir();
        engine::testing::Harness h(o);
        h.prefs().SetInt("show_tutorial", 1);
        h.prefs().SetInt("level_number", level);
        EXPECT_TRUE(h.loadScene("GamePlay"));
        h.frames(1);
        Picked p;
        p.sky = h.world().system<render::RenderSettings>().skybox;
        if (auto picks = h.world().FindObjectsOfType<SelectSkybox>(); !picks.empty()) p.list = picks.front()->skybox;
        std::string err;
        auto snow = h.world().assets().load<course::Theme>("themes/snow.json", err);
        // Has to be EXPECT: a fatal ASSERT does a bare return, which does not compile in a lambda
        // that returns a value. The null check below therefore guards the use of snow.
        EXPECT_NE(snow, nullptr) << err;
        if (snow) p.themeSkies = snow->skies;
        return p;
    };
    // Two skies count as the same when colour and main texture both match; other material settings
    // are not compared.
    auto among = [](const render::Material& m, const std::vector<render::Material>& list) {
        for (const auto& s : list)
            if (s.color == m.color && s.mainTexture == m.mainTexture) return true;
        return false;
    };
    std::set<std::string> seen;
    for (uint64_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        const Picked p = pickedSky(0, seed);
        ASSERT_EQ(p.list.size(), p.themeSkies.size());
        EXPECT_TRUE(among(p.sky, p.themeSkies)) << p.sky.mainTexture;
        // The key joins the texture name with the red channel, so skies that share a texture but
        // differ in red still count separately.
        seen.insert(p.sky.mainTexture + std::to_string(p.sky.color.r));
    }
    EXPECT_GT(seen.size(), 1u) << "a random pick, not always the first";
    // The plain course: one of the scene's skies, none of the theme's.
    const Picked p = pickedSky(1, 3);
    EXPECT_TRUE(among(p.sky, p.list));
    EXPECT_FALSE(among(p.sky, p.themeSkies));
}

}  // namespace
