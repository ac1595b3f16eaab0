// Bad data in the real "GamePlay" scene: saved records that point off the
// course or hold impossible counts and times, a bike that slips past the
// catch volume, and a course that does not load.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "support/LogCapture.h"
#include "anim/Animator.h"
#include "gameplay/BikeLink.h"
#include "gameplay/CheckPoint.h"
#include "gameplay/RideFixture.h"
#include "gameplay/Spawner.h"
#include "vehicle_kit/VehicleController.h"

namespace fs = std::filesystem;
using engine::Vec3;
using ridetest::Ride;

namespace {

// One more than this overflows a signed int, which makes it the hardest value for counters that
// only grow.
constexpr int kIntMax = std::numeric_limits<int>::max();
const std::string kPanel = "Canvas/CompletePanel";

// Builds a saved record as JSON text. The time is passed as a string and inserted as it stands, so
// a row can hold "-50" or "1e9" exactly as written. Positions go through std::to_string, so a
// number too large for a float has to be written out by hand in its row.
std::string record(Vec3 pos, int counter, const std::string& time) {
    return "{\"_Position\": {\"x\": " + std::to_string(pos.x) + ", \"y\": " + std::to_string(pos.y) +
           ", \"z\": " + std::to_string(pos.z) + "}, \"_Rotation\": {\"x\": 0, \"y\": 0, \"z\": 0}, " +
           "\"CheckPointCounter\": " + std::to_string(counter) + ", \"LevelTime\": " + time + "}";
}

// Needs a started ride, since the bike's transform is reached through the game manager.
Vec3 bikeAt(Ride& r) { return r.gm().PlayerTransform->transform().position(); }

// A resumed career ride through to the Next button of its result panel.
TEST(SavedRecordInTheRide, EachRecordResumesSafelyAndTheRideStillPaysOut) {
    const Vec3 saved{5.f, 1.f, 40.f};
    // `record`, `starsBefore` and `storedBest` are what the prefs hold before the ride; `resumes`,
    // `counter` and `time` are what the ride must begin with.
    struct Case {
        const char* what;
        std::string record;
        bool resumes;  // at the saved position; otherwise at the course start
        int counter;
        float time;
        int starsBefore;
        std::optional<float> storedBest;
    };
    // A position that cannot be used discards the whole record: the ride begins at the course
    // start with count 0 and time 0. A bad time or count costs only that value. The huge time
    // still resumes at the saved position with 2 checkpoints, and the count at the int maximum
    // becomes 0 while its 30 s are kept.
    const Case cases[] = {
        {"good", record(saved, 2, "30"), true, 2, 30.f, 0, std::nullopt},
        {"far away", record({3e38f, 3e38f, 3e38f}, 2, "30"), false, 0, 0.f, 0, std::nullopt},
        {"1000 m below", record({5.f, -1000.f, 40.f}, 2, "30"), false, 0, 0.f, 0, std::nullopt},
        {"beyond a float",
         R"({"_Position": {"x": 1e39, "y": 1, "z": 40}, "CheckPointCounter": 2, "LevelTime": 30})",
         false, 0, 0.f, 0, std::nullopt},
        {"NaN", R"({"_Position": {"x": NaN, "y": 1, "z": 40}, "LevelTime": 30})", false, 0, 0.f, 0, std::nullopt},
        {"negative time", record(saved, 2, "-50"), true, 2, 0.f, 0, std::nullopt},
        {"huge time", record(saved, 2, "1e9"), true, 2, 0.f, 0, std::nullopt},
        {"counter at the int maximum", record(saved, kIntMax, "30"), true, 0, 30.f, 0, std::nullopt},
        {"stars at the int maximum", record(saved, 2, "30"), true, 2, 30.f, kIntMax, std::nullopt},
        {"a stored best time below 0", record(saved, 2, "30"), true, 2, 30.f, 0, -5.f},
        {"a stored best time of infinity", record(saved, 2, "30"), true, 2, 30.f, 0,
         std::numeric_limits<float>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ride r;
        auto& p = r.h.prefs();
        // These prefs have to be in place before start(), which is where the record is read.
        p.SetInt("load_data0", 1);
        p.SetString("level_data0", c.record);
        p.SetInt("from_main_menu", 1);
        p.SetInt("stars", c.starsBefore);
        p.SetInt("TotalCash", 1000);
        if (c.storedBest) p.SetFloat("time_record0", *c.storedBest);
        GameManager& gm = r.start();
        // The spawn point is read from the loaded scene, so the expectation follows the course if
        // it is moved.
        const Vec3 start = r.h.find("PlayerSpawn")->transform().position();

        const Vec3 at = bikeAt(r);
        const Vec3 want = c.resumes ? saved : start;
        // Half a unit leaves room for the bike to settle on its wheels after being placed.
        EXPECT_LT(glm::length(at - want), 0.5f) << at.x << " " << at.y << " " << at.z;
        EXPECT_EQ(gm.SavePointCounter, c.counter);
        EXPECT_NEAR(gm.HiddenTimer, c.time, 0.1f);
        EXPECT_EQ(r.shown("Canvas/PositionIndicator"), c.resumes);
        EXPECT_EQ(p.GetString("level_data0"), c.record);  // nothing lost by reading

        // A second of riding gives the fall check time to act on a badly placed bike. It also lets
        // the clock rise above 0 in the rows that begin at 0, which the best-time check below
        // depends on.
        r.h.seconds(1.f);
        EXPECT_FALSE(gm.fallOffRunning());
        // The flag is set by hand and the completion called directly, so the test does not have to
        // ride to the finish.
        gm.IsLevelComplete = true;
        gm.LevelComplete();
        EXPECT_GE(p.GetInt("stars"), c.starsBefore);
        // A completion adds 10 stars, from 0 to 10, but the sum stops at the int maximum; a
        // wrapped sum would be negative and fail the line above.
        EXPECT_EQ(p.GetInt("stars"), c.starsBefore == kIntMax ? kIntMax : c.starsBefore + 10);
        auto* an = r.h.component<anim::Animator>(kPanel);
        ASSERT_TRUE(r.h.runUntil([&] { return an->currentState() == "ShowButtons"; }, 15.f));
        ASSERT_TRUE(r.h.runUntil([&] { return r.shown(kPanel + "/Buttons/Next"); }, 3.f));
        const float best = p.GetFloat("time_record0");
        // A stored -5 is lower than every real time, so a plain comparison would keep it for good.
        // The ride's own time has to replace it, as it does infinity and an empty record.
        EXPECT_TRUE(std::isfinite(best) && best > 0.f) << best;
        EXPECT_NEAR(best, gm.HiddenTimer, 1e-3f);
        EXPECT_TRUE(r.shown(kPanel + "/Record"));
        const int bonus = gm.TotalBonus;
        EXPECT_GT(bonus, 0);
        ASSERT_TRUE(r.h.click(kPanel + "/Buttons/Next"));
        // The payout must be exactly one bonus on top of the 1000 in each row, whatever the record
        // held.
        EXPECT_EQ(p.GetInt("TotalCash"), 1000 + bonus);
        r.h.frames(2);
        EXPECT_EQ(r.h.activeScene(), "MainMenu");
    }
}

TEST(SavedRecordInTheRide, ANoTimeRideNeverStoresABestTimeAndStillReachesNext) {
    Ride r;
    GameManager& gm = r.start();
    // Below zero, the time would beat every real one if it were stored, and a count-up towards it
    // has no ordinary end. The sequence must still reach its buttons, with the counter at "00:00".
    gm.HiddenTimer = -3.f;  // what a bad record once left behind
    gm.IsLevelComplete = true;
    gm.LevelComplete();
    auto* an = r.h.component<anim::Animator>(kPanel);
    ASSERT_TRUE(r.h.runUntil([&] { return an->currentState() == "ShowButtons"; }, 15.f));
    ASSERT_TRUE(r.h.runUntil([&] { return r.shown(kPanel + "/Buttons/Next"); }, 3.f));
    EXPECT_EQ(r.h.text(kPanel + "/Time/Counter"), "00:00");
    EXPECT_FALSE(r.h.prefs().HasKey("time_record0"));
    EXPECT_FALSE(r.shown(kPanel + "/Record"));
}

TEST(SavedRecordInTheRide, ACheckpointSaveAtTheIntMaximumDoesNotWrap) {
    Ride r;
    GameManager& gm = r.start();
    r.h.seconds(3.5f);
    gm.SavePointCounter = kIntMax;
    // A checkpoint built by hand lets the test trigger a save directly instead of riding to one.
    auto* go = r.h.world().CreateGameObject("TestCheckpoint");
    go->transform().setPosition({0.f, 1.f, 20.f});
    auto* cp = go->AddComponent<CheckPoint>();
    cp->IsSavePostion = cp->IsShowSavePostionPopUp = true;
    // One frame runs with the new component in the scene before it is entered.
    r.h.frames(1);
    cp->playerEntered();
    // The count stays at the maximum. One step further would wrap to a negative number, and the
    // save point bonus in the total is worked out from it.
    EXPECT_EQ(gm.SavePointCounter, kIntMax);
    gm.LevelFail();
    EXPECT_GE(gm.TotalBonus, 0);
}

// A bike below the catch volume or at no number at all has fallen into it.
TEST(LostBike, BelowTheCatchVolumeOrNotANumberCountsAsAFall) {
    // Every ordered comparison with NaN is false, so a plain test for lying below the floor would
    // not catch such a bike.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        Vec3 pos;  // y relative to the floor when finite
    };
    // The NaN row has a bad x but a finite height of 1, so the height alone would not give it
    // away.
    const Case cases[] = {
        {"below", {0.f, -50.f, 40.f}}, {"NaN", {nan, 1.f, 40.f}}, {"infinite", {0.f, -inf, 40.f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ride r;
        // Enough cash for the revival that is paid with diamonds further down.
        r.h.prefs().SetInt("TotalCash", 10000);
        GameManager& gm = r.start();
        r.h.seconds(1.f);
        EXPECT_FALSE(gm.fallOffRunning());
        // The floor height comes from the area of the loaded course. It must be finite, or the
        // offset added to it below would mean nothing.
        const float floor = ChangePlayerInGamePlayTest::_instance->area().floorY;
        ASSERT_TRUE(std::isfinite(floor));
        // The revival puts the bike back here, so a known spot is set before the fall.
        gm.TempPlayerPosition = {0.f, 1.f, 10.f};
        // A finite height counts from the floor: -50 becomes 50 below it, and the NaN row ends 1
        // above it with x still NaN. An infinite height is passed on unchanged.
        const Vec3 pos = std::isfinite(c.pos.y) ? Vec3(c.pos.x, floor + c.pos.y, c.pos.z) : c.pos;
        bikelink::placeAt(*gm.PlyScript, pos, {0.f, 0.f, 0.f});
        r.h.frames(2);
        EXPECT_TRUE(gm.fallOffRunning());
        ASSERT_TRUE(r.h.runUntil([&] { return r.shown("Canvas/RevivalPanel"); }, 5.f));
        // This also proves that the position is a number again: with a NaN left in it the length
        // would be NaN, and the comparison would fail.
        EXPECT_LT(glm::length(bikeAt(r) - gm.TempPlayerPosition), 0.5f);
        ASSERT_TRUE(r.h.click("Canvas/RevivalPanel/RevivalOnDiamond"));
        ASSERT_TRUE(r.backToRiding());
        EXPECT_FALSE(gm.fallOffRunning());
        EXPECT_FALSE(gm.IsLevelFail);
    }
}

// ---- a course that does not load ----

using testsupport::LogCapture;

// A scratch copy of the assets whose first course is broken in one way.
struct BrokenAssets {
    fs::path dir = engine::testing::makeTempDir("stuntbike-broken-course");
    std::string file = "courses/course1.json";  // the scene's first course, as it names it
    // Breaks the copy according to `how`, which must be one of the four names used by the test;
    // another word leaves the assets whole.
    explicit BrokenAssets(const std::string& how) {
        // The whole tree is copied, so everything apart from the first course still loads and the
        // shipped assets stay untouched.
        fs::copy(STUNTBIKE_ASSETS_DIR, dir, fs::copy_options::recursive);
        const fs::path course = dir / "courses" / "course1.json";
        if (how == "missing") {
            fs::remove(course);
        } else if (how == "malformed") {
            // The text stops inside an open list. The temporary stream closes at the end of the
            // statement, so the file is complete on disk before the game reads it.
            std::ofstream(course) << "{ \"name\": \"Course 1\", \"pieces\": [ {";
        } else if (how == "not a number") {
            // JSON has no literal for NaN, so a strict parser rejects this text even though its
            // brackets match.
            std::ofstream(course)
                << R"({"name": "N", "pieces": [{"type": "spawn", "name": "S", "position": [NaN, 0, 0]}]})";
        } else if (how == "refused path") {
            // From the assets directory this path goes into courses and two levels up, ending
            // beside the copy. A file is really put there, so a missing file cannot be the reason
            // for the failure.
            file = "courses/../../outside.json";
            std::ofstream(dir.parent_path() / "outside.json") << "{}";
            const fs::path scene = dir / "scenes" / "GamePlay.json";
            nlohmann::json j = nlohmann::json::parse(std::ifstream(scene));
            // The scene's own list of courses is edited, so the path reaches the loader the same
            // way as a normal one.
            for (auto& o : j["objects"])
                if (o["name"] == "Spawner") o["components"][0]["fields"]["Levels"][0] = file;
            std::ofstream(scene) << j.dump(1);
        }
    }
    // The error_code overloads do not throw, which matters in a destructor. The outside file lies
    // beside the directory and needs its own removal; where it was not written, removing it does
    // nothing.
    ~BrokenAssets() {
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::remove(dir.parent_path() / "outside.json", ec);
    }
};

TEST(CourseLoadFailure, TheRideDoesNotStartAndItsMenuButtonLeadsBack) {
    for (const char* how : {"missing", "malformed", "not a number", "refused path"}) {
        SCOPED_TRACE(how);
        // Declared before the harness, so it is destroyed after it and the files outlast the game
        // that reads them.
        BrokenAssets assets(how);
        LogCapture log;
        auto o = ridetest::options();
        o.assetsDir = assets.dir;
        engine::testing::Harness h(o);
        auto& p = h.prefs();
        // An unseen tutorial and a saved position are planted here; the failed load must leave
        // both as they are.
        p.SetInt("show_tutorial", 0);
        p.SetInt("load_data0", 1);
        p.SetString("level_data0", R"({"_Position": {"x": 5, "y": 1, "z": 40}})");
        p.SetInt("from_main_menu", 1);
        ASSERT_TRUE(h.loadScene("GamePlay"));
        h.frames(1);
        GameManager* gm = GameManager::_instance.get();
        ASSERT_NE(gm, nullptr);
        EXPECT_FALSE(gm->rideError().empty());
        EXPECT_TRUE(h.active("Canvas/CourseErrorPanel"));
        const std::string reason = h.text("Canvas/CourseErrorPanel/Reason");
        // rfind from position 0 matches only at the very start, so this checks the prefix of the
        // message.
        EXPECT_EQ(reason.rfind("The course could not be loaded: ", 0), 0u) << reason;
        EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
        EXPECT_LE(reason.size(), 160u);
        // The panel must not show the player where the assets lie on disk. The log line checked
        // next has to name the course file as the scene does.
        EXPECT_EQ(reason.find(assets.dir.string()), std::string::npos) << reason;
        EXPECT_TRUE(log.has(spdlog::level::err, {assets.file})) << assets.file;
        for (const char* hidden : {"Canvas/GamePlayPanel", "Canvas/TutorialPanel", "Canvas/FadePanel",
                                   "Canvas/RevivalPanel"})
            EXPECT_FALSE(h.active(hidden)) << hidden;
        // No bike is created at all, so the checks that follow run on a scene with nothing to
        // ride.
        EXPECT_EQ(h.world().FindObjectOfType<vehicle_kit::VehicleController>(), nullptr);

        // Nothing falls, nothing counts, nothing saved is touched.
        h.seconds(8.f);
        EXPECT_FALSE(gm->fallOffRunning());
        EXPECT_FALSE(gm->IsLevelStart);
        EXPECT_EQ(gm->HiddenTimer, 0.f);
        EXPECT_FALSE(h.active("Canvas/FadePanel"));
        EXPECT_FALSE(h.active("Canvas/RevivalPanel"));
        EXPECT_FALSE(h.active("Canvas/CompletePanel"));
        EXPECT_TRUE(h.active("Canvas/CourseErrorPanel"));
        EXPECT_EQ(p.GetInt("show_tutorial"), 0);  // the first real ride still gets it
        EXPECT_EQ(p.GetInt("load_data0"), 1);
        EXPECT_TRUE(p.HasKey("level_data0"));

        // The error panel's own button has to work although the ride did not start.
        ASSERT_TRUE(h.click("Canvas/CourseErrorPanel/Menu"));
        h.frames(2);
        EXPECT_EQ(h.activeScene(), "MainMenu");
    }
}

}  // namespace
