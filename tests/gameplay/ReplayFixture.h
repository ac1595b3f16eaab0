#pragma once
// Recording a ride in the real "GamePlay" scene (the autopilot at the
// controls, with a hook for what a test does to the ride each frame) and
// playing the kept replay back in a fresh World.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "gameplay/Autopilot.h"
#include "gameplay/BestRuns.h"
#include "gameplay/ReplayPlayer.h"
#include "gameplay/RideFixture.h"
#include "vehicle_kit/MobileInput.h"

namespace replaytest {

struct Recorded {
    std::optional<replay::Replay> best;  // the best run the ride kept
    std::optional<replay::Replay> last;  // the last ride with a result
    bool completed = false;
    std::string log;
};

struct RideSetup {
    int course = 0;
    int bike = 0;
    bool tutorialSeen = true;
    // Called before every frame after the autopilot's look at the controls;
    // frame counts from 0. Return false to leave the controls to it as they are.
    std::function<void(engine::testing::Harness&, long frame)> meddle;
};

inline Recorded record(const RideSetup& s) {
    ridetest::Ride r;
    vehicle_kit::MobileInput::releaseAll();
    std::ostringstream log;
    Autopilot pilot(r.h.world(), log);
    r.h.prefs().SetInt("level_number", s.course);
    r.h.prefs().SetInt("BikeCostume", s.bike);
    r.h.prefs().SetInt("TotalCash", 5000);
    if (s.tutorialSeen) r.h.prefs().SetInt("show_tutorial", 1);
    EXPECT_TRUE(r.h.loadScene("GamePlay"));
    for (long i = 0; i < 60 * 400 && !pilot.done(); ++i) {
        pilot.beforeFrame();
        if (s.meddle) s.meddle(r.h, i);
        r.h.frames(1);
    }
    Recorded out;
    out.completed = pilot.completed();
    out.log = log.str();
    std::string why;
    r.h.world().fileJobs().waitIdle();  // the kept files are written on a worker
    out.best = bestruns::load(r.h.dataDir(), s.course, s.bike, &why);
    out.last = replay::readFile(bestruns::lastFile(r.h.dataDir()), why);
    vehicle_kit::MobileInput::releaseAll();
    return out;
}

struct Replayed {
    bool started = false;
    std::string why;
    bool same = false;
    std::optional<replay::Result> result;
    std::string report;
};

inline Replayed play(const replay::Replay& tape) {
    engine::testing::Harness h(ridetest::options());
    ReplayPlayer p(h.world(), tape);
    Replayed out;
    out.started = p.start(out.why);
    if (!out.started) return out;
    while (!p.finished()) p.stepFrame();
    out.same = p.same();
    out.result = p.feed().result;
    std::ostringstream rep;
    p.report(rep);
    out.report = rep.str();
    return out;
}

// The replayed ride ended as the recorded one: outcome, level time to the
// bit, checkpoints.
inline void expectSameRide(const replay::Replay& tape, const Replayed& r) {
    ASSERT_TRUE(r.started) << r.why;
    ASSERT_TRUE(r.result.has_value()) << r.report;
    EXPECT_EQ(r.result->outcome, tape.result.outcome) << r.report;
    EXPECT_EQ(std::bit_cast<uint32_t>(r.result->levelTime), std::bit_cast<uint32_t>(tape.result.levelTime))
        << r.result->levelTime << " vs " << tape.result.levelTime << "\n" << r.report;
    EXPECT_EQ(r.result->checkpoints, tape.result.checkpoints) << r.report;
    // The ride's random draws replay from the kept seed, so every bonus does too.
    EXPECT_EQ(r.result->timeBonus, tape.result.timeBonus) << r.report;
    EXPECT_EQ(r.result->stuntBonus, tape.result.stuntBonus) << r.report;
    EXPECT_EQ(r.result->airTimeBonus, tape.result.airTimeBonus) << r.report;
    EXPECT_EQ(r.result->totalBonus, tape.result.totalBonus) << r.report;
    EXPECT_TRUE(r.same) << r.report;
}

}  // namespace replaytest
