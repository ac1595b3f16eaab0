// The ghost of the best run in the real "GamePlay" scene: it comes only with
// a best run of the ridden course and bike and the setting on, rides the
// best run's poses in step with the ride's level clock, is drawn only (the
// ride with it is the ride without it, to the bit), and shows the time gap
// at each checkpoint.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <optional>
#include <sstream>

#include "gameplay/Autopilot.h"
#include "gameplay/BestRuns.h"
#include "gameplay/GhostRider.h"
#include "gameplay/ReplayRecorder.h"
#include "gameplay/RideFixture.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "render/MeshRenderer.h"
#include "ui/Text.h"
#include "vehicle_kit/MobileInput.h"
#include "vehicle_kit/VehicleController.h"

namespace {

constexpr int kCourse = 0;

struct Ridden {
    std::optional<replay::Replay> tape;  // the ride as recorded (last.sbr)
    bool completed = false;
    bool hadGhost = false;
    std::string log;
};

// Rides course kCourse on `bike` with the autopilot, with `best` kept as the
// best run of (kCourse, bestBike) beforehand; `each` looks at the ride after
// every frame.
Ridden ride(int bike, const replay::Replay* best, int bestBike, std::optional<int> ghostOn,
            const std::function<void(engine::testing::Harness&)>& each = {}) {
    ridetest::Ride r;
    vehicle_kit::MobileInput::releaseAll();
    std::ostringstream log;
    Autopilot pilot(r.h.world(), log);
    r.h.prefs().SetInt("level_number", kCourse);
    r.h.prefs().SetInt("BikeCostume", bike);
    r.h.prefs().SetInt("TotalCash", 5000);
    r.h.prefs().SetInt("show_tutorial", 1);
    if (ghostOn) r.h.prefs().SetInt("ghostOn", *ghostOn);
    std::string why;
    if (best) {
        EXPECT_TRUE(replay::writeFile(bestruns::bestFile(r.h.dataDir(), kCourse, bestBike), *best, why)) << why;
    }
    EXPECT_TRUE(r.h.loadScene("GamePlay"));
    Ridden out;
    for (long i = 0; i < 60 * 400 && !pilot.done(); ++i) {
        pilot.beforeFrame();
        r.h.frames(1);
        if (GhostRider* g = GhostRider::instance.get(); g && g->ghost()) out.hadGhost = true;
        if (each) each(r.h);
    }
    out.completed = pilot.completed();
    out.log = log.str();
    r.h.world().fileJobs().waitIdle();  // the kept files are written on a worker
    out.tape = replay::readFile(bestruns::lastFile(r.h.dataDir()), why);
    vehicle_kit::MobileInput::releaseAll();
    return out;
}

// One autopilot ride of bike 0 without a ghost: the best run the other tests ride against.
const replay::Replay& bestRun() {
    static const std::optional<replay::Replay> best = [] {
        Ridden r = ride(0, nullptr, 0, std::nullopt);
        EXPECT_TRUE(r.completed) << r.log;
        return r.tape;
    }();
    EXPECT_TRUE(best.has_value());
    return *best;
}

TEST(Ghost, ComesOnlyWithABestRunOfTheRiddenBikeAndTheSettingOn) {
    const replay::Replay& best = bestRun();
    ASSERT_FALSE(best.passages.empty());
    struct Case {
        const char* what;
        int bike, bestBike;
        bool haveBest;
        std::optional<int> ghostOn;
        bool ghost;
    };
    for (const Case& c : {Case{"best run, setting missing", 0, 0, true, std::nullopt, true},
                          Case{"best run, setting on", 0, 0, true, 1, true},
                          Case{"best run, setting off", 0, 0, true, 0, false},
                          Case{"no best run", 0, 0, false, 1, false},
                          Case{"a best run of another bike", 1, 0, true, 1, false}}) {
        ridetest::Ride r;
        r.h.prefs().SetInt("level_number", kCourse);
        r.h.prefs().SetInt("BikeCostume", c.bike);
        if (c.ghostOn) r.h.prefs().SetInt("ghostOn", *c.ghostOn);
        std::string why;
        if (c.haveBest) {
            ASSERT_TRUE(replay::writeFile(bestruns::bestFile(r.h.dataDir(), kCourse, c.bestBike), best, why));
        }
        r.start();
        GhostRider* g = GhostRider::instance.get();
        ASSERT_NE(g, nullptr) << c.what;
        EXPECT_EQ(g->ghost() != nullptr, c.ghost) << c.what;
        EXPECT_EQ(r.h.find("Ghost") != nullptr, c.ghost) << c.what;
    }
}

TEST(Ghost, IsDrawnOnlyAndRidesTheBestRunsPosesInStepWithTheLevelClock) {
    const replay::Replay& best = bestRun();
    long checked = 0;
    const Ridden r = ride(0, &best, 0, 1, [&](engine::testing::Harness& h) {
        GhostRider* g = GhostRider::instance.get();
        const ReplayRecorder* rec = ReplayRecorder::instance.get();
        const GameManager* gm = GameManager::_instance.get();
        if (!g || !g->ghost() || !rec || !gm || !gm->levelClockRunning() || g->clockSteps() == 0) return;
        // The level clock ran from the first step: the ghost is at the best
        // run's step the ride is at, drawn one step behind and blended.
        const double into = h.world().stepRemainder() / engine::Time::kFixedDelta;
        ASSERT_EQ(g->clockSteps(), static_cast<long>(rec->tape().steps.size()));
        ASSERT_NEAR(g->shownStep(), static_cast<double>(g->clockSteps()) - 1.0 + into, 1e-9);
        const replay::Pose want = replay::poseAt(best, g->shownStep());
        ASSERT_NEAR(glm::distance(g->ghost()->transform().position(), want.position), 0.f, 1e-4f);
        ASSERT_NEAR(glm::dot(g->ghost()->transform().rotation(), want.rotation), 1.f, 1e-5f);
        ++checked;
    });
    EXPECT_TRUE(r.hadGhost);
    EXPECT_TRUE(r.completed) << r.log;
    EXPECT_GT(checked, 1000);

    // What it is made of: mesh renderers, see-through and casting no shadow.
    ridetest::Ride look;
    look.h.prefs().SetInt("level_number", kCourse);
    std::string why;
    ASSERT_TRUE(replay::writeFile(bestruns::bestFile(look.h.dataDir(), kCourse, 0), best, why));
    look.start();
    engine::GameObject* g = GhostRider::instance->ghost();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->GetComponentsInChildren<engine::Collider>(true).empty());
    EXPECT_TRUE(g->GetComponentsInChildren<physics::Rigidbody>(true).empty());
    EXPECT_TRUE(g->GetComponentsInChildren<vehicle_kit::VehicleController>(true).empty());
    EXPECT_NE(g->tag, "Player");
    const auto parts = g->GetComponentsInChildren<render::MeshRenderer>(true);
    EXPECT_GT(parts.size(), 20u);
    for (const render::MeshRenderer* m : parts) {
        EXPECT_LT(m->material.color.a, 0.5f) << m->gameObject().name;
        EXPECT_FALSE(m->castShadows) << m->gameObject().name;
    }
}

TEST(Ghost, TheRideWithTheGhostIsTheRideWithoutItToTheBitAndTheGapShowsAtCheckpoints) {
    // The kept run passed every checkpoint 0.8 s earlier than this ride will.
    replay::Replay best = bestRun();
    for (replay::Passage& p : best.passages) p.levelTime -= 0.8f;
    std::vector<std::string> gaps;
    std::vector<engine::Color> colours;
    bool shown = false;
    const Ridden with = ride(0, &best, 0, 1, [&](engine::testing::Harness& h) {
        const bool now = h.active("Canvas/GamePlayPanel/GhostGap");
        if (now && !shown) {
            gaps.push_back(h.text("Canvas/GamePlayPanel/GhostGap"));
            colours.push_back(h.component<ui::Text>("Canvas/GamePlayPanel/GhostGap")->color);
        }
        shown = now;
    });
    const Ridden without = ride(0, &best, 0, 0);
    ASSERT_TRUE(with.hadGhost);
    ASSERT_FALSE(without.hadGhost);
    ASSERT_TRUE(with.tape && without.tape);
    const replay::Replay& a = *with.tape;
    const replay::Replay& b = *without.tape;
    EXPECT_TRUE(a.result.completed());
    EXPECT_EQ(std::bit_cast<uint32_t>(a.result.levelTime), std::bit_cast<uint32_t>(b.result.levelTime));
    EXPECT_EQ(a.result.checkpoints, b.result.checkpoints);
    EXPECT_EQ(a.passages, b.passages);
    ASSERT_EQ(a.steps.size(), b.steps.size());
    ASSERT_EQ(a.poses.size(), b.poses.size());
    for (size_t i = 0; i < a.poses.size(); ++i) ASSERT_TRUE(a.poses[i].same(b.poses[i])) << "pose " << i;
    // Every checkpoint this ride passed showed "+0.80" in red for a while.
    ASSERT_FALSE(gaps.empty());
    for (size_t i = 0; i < gaps.size(); ++i) {
        EXPECT_EQ(gaps[i], "+0.80");
        EXPECT_GT(colours[i].r, 0.8f);
        EXPECT_LT(colours[i].g, 0.5f);
    }
}

TEST(Ghost, HoldsWhileTheRidesLevelClockStandsAndStartsOverWithARestart) {
    const replay::Replay& best = bestRun();
    ridetest::Ride r;
    r.h.prefs().SetInt("level_number", kCourse);
    std::string why;
    ASSERT_TRUE(replay::writeFile(bestruns::bestFile(r.h.dataDir(), kCourse, 0), best, why));
    r.start();
    r.h.frames(60);
    GhostRider* g = GhostRider::instance.get();
    ASSERT_TRUE(g && g->ghost());
    EXPECT_GT(g->clockSteps(), 40);
    // Paused: no steps, the ghost stays where it is.
    r.gm().OnButtonPause();
    long held = g->clockSteps();
    double shown = g->shownStep();
    r.h.frames(60);
    EXPECT_EQ(g->clockSteps(), held);
    EXPECT_DOUBLE_EQ(g->shownStep(), shown);
    r.gm().OnButtonResume();
    r.h.frames(30);
    EXPECT_GT(g->clockSteps(), held);
    // The revival offer does not count towards the level time: the ghost waits.
    ASSERT_TRUE(r.fallToOffer());
    r.h.frames(3);  // the first step of the offer
    held = g->clockSteps();
    shown = g->shownStep();
    const float levelTime = r.gm().HiddenTimer;
    r.h.frames(120);
    ASSERT_TRUE(r.shown("Canvas/RevivalPanel"));
    EXPECT_EQ(r.gm().HiddenTimer, levelTime);
    EXPECT_EQ(g->clockSteps(), held);
    EXPECT_DOUBLE_EQ(g->shownStep(), shown);
    // A restart builds the ride again, and the ghost with it, from the start.
    r.gm().OnButtonRestart();
    r.h.frames(2);
    GhostRider* again = GhostRider::instance.get();
    ASSERT_TRUE(again && again->ghost());
    EXPECT_LT(again->clockSteps(), 3);
}

TEST(Ghost, TheGapReadsInHundredthsWithItsSignAndColour) {
    enum Tone { Green, Red, White };
    struct Case {
        float player, best;
        const char* text;
        Tone tone;
    };
    for (const Case& c : {Case{10.f, 11.24f, "-1.24", Green}, Case{12.3f, 11.5f, "+0.80", Red},
                          Case{7.25f, 7.25f, "0.00", White}, Case{5.003f, 5.f, "0.00", White},
                          Case{5.f, 5.004f, "0.00", White}, Case{3.f, 78.3f, "-75.30", Green},
                          Case{61.f, 1.f, "+60.00", Red}}) {
        const ghost::Gap g = ghost::gapOf(c.player, c.best);
        EXPECT_EQ(g.text, c.text) << c.player << " vs " << c.best;
        const Tone tone = g.color.g > 0.8f && g.color.r < 0.5f ? Green
                          : g.color.r > 0.8f && g.color.g < 0.5f ? Red
                                                                 : White;
        EXPECT_EQ(tone, c.tone) << c.text;
    }
}

TEST(Ghost, TheBestRunsStepFollowsItsRunningClockAndPassesItsWaits) {
    replay::Replay r;
    r.clockRuns = {5, 10, 3, 7, 4};  // 5 standing, 10 running, 3 standing, 7 running, 4 after the end
    struct Case {
        double clock, step;
    };
    for (const Case& c : {Case{0, 5}, Case{9.5, 14.5}, Case{10, 18}, Case{16, 24}, Case{17, 25}, Case{20, 28},
                          Case{-3, 5}})
        EXPECT_DOUBLE_EQ(replay::stepAtClock(r, c.clock), c.step) << c.clock;
    EXPECT_DOUBLE_EQ(replay::stepAtClock(replay::Replay{}, 12.5), 12.5);
    r.clockRuns = {0, 8};
    EXPECT_DOUBLE_EQ(replay::stepAtClock(r, 3), 3);
    EXPECT_DOUBLE_EQ(replay::stepAtClock(r, 11), 11);
}

}  // namespace
