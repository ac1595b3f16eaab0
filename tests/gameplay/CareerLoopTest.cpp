// The whole loop a player goes round: the first screen, the career pane, the
// garage, a ride, next, and back at the career pane with the next course open.
#include <gtest/gtest.h>

#include <sstream>

#include "support/GameOptions.h"
#include "foundation/GameTypes.h"
#include "foundation/PrefKeys.h"
#include "gameplay/CareerPilot.h"
#include "prefs/PrefsStore.h"
#include "support/RunExe.h"
#include "testing/Harness.h"
#include "ui/Button.h"

namespace {

engine::testing::Harness::Options gameOptions() { return testsupport::gameOptions(); }

// True only when the path holds a button, its object is active and the button itself says it can
// be used; a missing button counts as not usable.
bool usable(engine::testing::Harness& h, const std::string& path) {
    auto* b = h.component<ui::Button>(path);
    return b && h.active(path) && b->usable();
}

TEST(CareerLoop, FromTheFirstScreenToTheNextCourseOpen) {
    engine::testing::Harness h(gameOptions());
    ASSERT_TRUE(h.loadScene("Splash"));
    std::ostringstream log;
    // The last argument is how many courses to complete, which the log repeats as "1 of 1".
    CareerPilot pilot(h.world(), log, 1);
    // A bound for a pilot that gets stuck: 60 * 600 = 36000 frames, ten minutes of play at 60
    // frames a second. The pilot acts before each frame, so that the frame sees its input.
    for (int i = 0; i < 60 * 600 && !pilot.done(); ++i) {
        pilot.beforeFrame();
        h.frames(1);
    }
    ASSERT_TRUE(pilot.completed()) << log.str();
    EXPECT_EQ(h.activeScene(), "MainMenu");
    EXPECT_TRUE(h.active("Canvas/CareerPane")) << log.str();
    EXPECT_FALSE(h.active("Canvas/MainMenuPanel"));
    // One completed course opens exactly the next: the first stays usable, the second has become
    // so and the third is still shut.
    EXPECT_TRUE(usable(h, "Canvas/CareerPane/Levels/Level1"));
    EXPECT_TRUE(usable(h, "Canvas/CareerPane/Levels/Level2"));
    EXPECT_FALSE(usable(h, "Canvas/CareerPane/Levels/Level3"));
    EXPECT_EQ(h.prefs().GetInt(keys::GtTrackNo), 1);
    EXPECT_EQ(h.prefs().GetInt(keys::PPStr), 1);
    EXPECT_EQ(h.prefs().GetString(std::string(keys::Bike) + "0"), "unlock");
    EXPECT_GT(h.prefs().GetInt(keys::TotalCash), 0);
    for (const char* line : {"scene Splash", "consent: agree", "scene MainMenu", "menu: career",
                             "career: course 1", "garage: start", "scene GamePlay", "] next",
                             "completed course 1 (1 of 1)"})
        EXPECT_NE(log.str().find(line), std::string::npos) << line << "\n" << log.str();
}

TEST(CareerLoop, TheCareerAutopilotPlaysThreeCoursesInARow) {
    const auto dir = engine::testing::makeTempDir("stuntbike-career");
    const auto r = testsupport::runExe("--headless --log-level off --autopilot --career 3 --data-dir " +
                                       dir.string());
    EXPECT_EQ(r.code, 0) << r.out;
    for (const char* line : {"career: course 1", "career: course 2", "career: course 3",
                             "completed course 3 (3 of 3)", "career: GtTrackNo 3"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    // What the player keeps: progress, consent and cash, read back as a relaunch would.
    const auto get = [&](const std::string& key) {
        // Each call starts a new process on the same data folder, so the value can only come from
        // what the career run saved.
        return testsupport::runExe("prefs get " + key + " --data-dir " + dir.string()).out;
    };
    EXPECT_NE(get("GtTrackNo").find("3"), std::string::npos);
    EXPECT_NE(get("PPStr").find("1"), std::string::npos);
    // The time must open the last line of the output. Starting the search at size - 2 steps over
    // the final newline, so it finds the one before the last line, and + 1 is that line's first
    // character. With "a", a newline, "simulated 5 s" and a newline, both sides are 2.
    EXPECT_EQ(r.out.rfind("simulated "), r.out.rfind('\n', r.out.size() - 2) + 1) << r.out;
    std::filesystem::remove_all(dir);
}

TEST(CareerLoop, WithBuyTheCareerBuysTheCheapestBikeItCanAffordAndRidesIt) {
    const auto dir = engine::testing::makeTempDir("stuntbike-career-buy");
    const auto r = testsupport::runExe("--headless --log-level off --autopilot --career 3 --buy --data-dir " +
                                       dir.string());
    EXPECT_EQ(r.code, 0) << r.out;
    // Two courses pay less than the second bike's 1,500; the third garage visit buys it.
    const size_t bought = r.out.find("garage: bought Bike 2 for 1500");
    ASSERT_NE(bought, std::string::npos) << r.out;
    // The purchase has to follow the start of course 3, and the search below begins at the
    // purchase, so the completion must come after both.
    EXPECT_LT(r.out.find("career: course 3"), bought) << r.out;
    EXPECT_NE(r.out.find("completed course 3 (3 of 3)", bought), std::string::npos) << r.out;
    {
        // This block ends the harness before the folder it uses is deleted.
        auto o = testsupport::gameOptions();
        // Pointing the harness at the run's folder makes it read the saved prefs as a relaunch
        // would.
        o.dataDir = dir;
        engine::testing::Harness relaunch(o);
        // The log numbers bikes from 1 and the keys from 0, so "Bike 2" is bike1 here and costume
        // 1 below.
        EXPECT_EQ(relaunch.prefs().GetString("bike1"), "unlock");
        EXPECT_EQ(relaunch.prefs().GetInt("BikeCostume"), 1);  // the course was ridden on it
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
