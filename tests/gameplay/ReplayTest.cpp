// Rides recorded in the real "GamePlay" scene and played back in a fresh
// game: the replayed ride ends as the recorded one, to the bit, also after a
// fall and a revival, after a restart, and after the tutorial and pauses.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "gameplay/GameManager.h"
#include "gameplay/ReplayFixture.h"
#include "vehicle_kit/MobileInput.h"

namespace {

using replay::Event;

bool has(const replay::Replay& r, Event e) {
    for (const auto& at : r.events)
        if (at.event == e) return true;
    return false;
}

TEST(Replay, ARecordedRideIsKeptAsTheBestRunAndReplaysToTheBit) {
    const replaytest::Recorded rec = replaytest::record({.course = 2, .meddle = {}});
    ASSERT_TRUE(rec.completed) << rec.log;
    ASSERT_TRUE(rec.best.has_value());
    const replay::Replay& tape = *rec.best;
    EXPECT_EQ(tape.header.course, 2);
    EXPECT_EQ(tape.header.bike, 0);
    EXPECT_EQ(tape.header.courseFile, "courses/course3.json");
    EXPECT_EQ(tape.header.bikeFile, "templates/rides/bike0.json");
    EXPECT_NE(tape.header.bikeHash, 0u);
    EXPECT_TRUE(tape.result.completed());
    EXPECT_GT(tape.result.checkpoints, 0);
    EXPECT_FALSE(tape.steps.empty());
    // The fireworks were skipped by their button: that is part of the ride.
    EXPECT_TRUE(has(tape, Event::SkipFireworks));
    replaytest::expectSameRide(tape, replaytest::play(tape));
}

TEST(Replay, ARideWithAFallAndARevivalReplaysTheSame) {
    // The rider swerves off the course at speed for a while; the autopilot
    // pays for the revival and rides on to the finish.
    const replaytest::Recorded rec = replaytest::record(
        {.course = 0, .meddle = [](engine::testing::Harness&, long frame) {
             if (frame >= 150 && frame < 330) {
                 vehicle_kit::MobileInput::throttle = true;
                 vehicle_kit::MobileInput::right = true;
                 vehicle_kit::MobileInput::left = false;
             }
             if (frame == 330) vehicle_kit::MobileInput::releaseAll();
         }});
    ASSERT_TRUE(rec.best.has_value()) << rec.log;
    ASSERT_TRUE(has(*rec.best, Event::Revive)) << rec.log;
    replaytest::expectSameRide(*rec.best, replaytest::play(*rec.best));
}

TEST(Replay, TheRideAfterARestartReplaysTheSame) {
    const replaytest::Recorded rec = replaytest::record(
        {.course = 1, .meddle = [](engine::testing::Harness&, long frame) {
             if (frame == 170)
                 if (GameManager* gm = GameManager::_instance.get()) gm->OnButtonRestart();
         }});
    ASSERT_TRUE(rec.completed) << rec.log;
    ASSERT_TRUE(rec.best.has_value());
    // The kept run is the one after the restart: it began with the World's
    // clock well past zero.
    EXPECT_FALSE(has(*rec.best, Event::Restart));
    EXPECT_GT(rec.best->header.clock.frameCount, 170u);
    replaytest::expectSameRide(*rec.best, replaytest::play(*rec.best));
}

TEST(Replay, ARideBegunOnTheTutorialAndPausedByButtonAndKeyReplaysTheSame) {
    const replaytest::Recorded rec = replaytest::record(
        {.course = 0, .tutorialSeen = false, .meddle = [](engine::testing::Harness& h, long frame) {
             GameManager* gm = GameManager::_instance.get();
             if (!gm) return;
             if (frame == 200) gm->OnButtonPause();
             if (frame == 240) gm->OnButtonResume();
             // P is seen by the run controller inside its frame update.
             if (frame == 400 || frame == 460) h.holdKey(engine::Key::P);
             if (frame == 401 || frame == 461) h.releaseKey(engine::Key::P);
         }});
    ASSERT_TRUE(rec.completed) << rec.log;
    ASSERT_TRUE(rec.best.has_value());
    const replay::Replay& tape = *rec.best;
    EXPECT_TRUE(tape.header.tutorial);
    ASSERT_TRUE(has(tape, Event::Start));
    int pauses = 0, inFrame = 0;
    for (const auto& at : tape.events)
        if (at.event == Event::Pause) {
            ++pauses;
            if (at.phase == replay::Phase::AfterRunUpdate) ++inFrame;
        }
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(inFrame, 1);
    replaytest::expectSameRide(tape, replaytest::play(tape));
}

TEST(Replay, AReplayWhoseInputsWereChangedLeavesTheRecordedPathAndSaysWhere) {
    const replaytest::Recorded rec = replaytest::record({.course = 2, .meddle = {}});
    ASSERT_TRUE(rec.best.has_value());
    replay::Replay tape = *rec.best;
    // Full brake for a second, a third of the way in.
    const size_t from = tape.steps.size() / 3;
    for (size_t i = from; i < from + 50 && i < tape.steps.size(); ++i) {
        tape.steps[i].throttle = 0.f;
        tape.steps[i].brake = 1.f;
    }
    const replaytest::Replayed r = replaytest::play(tape);
    ASSERT_TRUE(r.started) << r.why;
    EXPECT_FALSE(r.same) << r.report;
    EXPECT_NE(r.report.find("left the recorded path at step "), std::string::npos) << r.report;
    EXPECT_NE(r.report.find("DIFFERENT"), std::string::npos) << r.report;
}

TEST(Replay, ARecordedBonusThatTheReplayDoesNotDrawIsADifferentResult) {
    const replaytest::Recorded rec = replaytest::record({.course = 2, .meddle = {}});
    ASSERT_TRUE(rec.best.has_value());
    replay::Replay tape = *rec.best;
    ASSERT_GT(tape.result.timeBonus + tape.result.stuntBonus + tape.result.airTimeBonus, 0);
    // Another seed: the path is the same, the bonuses drawn on it are not.
    tape.header.randomSeed ^= 0x9e3779b97f4a7c15ull;
    const replaytest::Replayed r = replaytest::play(tape);
    ASSERT_TRUE(r.started) << r.why;
    ASSERT_TRUE(r.result.has_value()) << r.report;
    EXPECT_EQ(std::bit_cast<uint32_t>(r.result->levelTime), std::bit_cast<uint32_t>(tape.result.levelTime));
    EXPECT_NE(r.result->totalBonus, tape.result.totalBonus) << r.report;
    EXPECT_FALSE(r.same) << r.report;
}

}  // namespace
