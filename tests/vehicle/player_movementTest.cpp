// The arcade bike controller on a small track: its speed steps, bands,
// steering, states and rider clips, one frame at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/Math.h"
#include "engine/Time.h"
#include "vehicle/ArcadeRig.h"

using namespace arcadetest;
using S = player_movement::state;

namespace {

// The lean as a signed angle (z of 358 reads -2).
float signedLean(const Rig& r) { return engine::DeltaAngle(0.f, r.lean()); }

}  // namespace

// Drives the bike controller through a test rig: a test writes speed, flags, pedals or steering
// input, runs one or more frames, then reads back speed, yaw, lean, clips and lamps. The rig's
// constructor has already run the first frame, and with it Start, so values written afterwards are
// not reset by it. Where a table builds a new rig for each row, no speed, clip or flag carries
// over to the next row. The time scale and the flags isbreak and once are static, so they outlive
// a rig and a test that changes them affects whatever runs later.
TEST(ArcadeBike, OneFrameOfEachSpeedStep) {
    enum Ground { Road, Grass, Stones };
    // Speeds are those before the frame, `want` the one after it. The fade runs from 60 to 150, so
    // 105 is half-way: (150 - 105) / (150 - 60) = 0.5 leaves half of kMaxAcc, the 10 in the second
    // row. The grass cap is 50, so throttle gains at 40, holds at 55 and 60, and loses speed at
    // 70.
    const struct Case {
        const char* what;
        float speed;
        bool throttle, brake, skid;
        Ground ground;
        float want;
    } cases[] = {
        {"throttle, low speed: full acceleration", 10, true, false, false, Road, 10 + kMaxAcc * kDt},
        {"throttle, half-way up the fade", 105, true, false, false, Road, 105 + 10 * kDt},
        {"throttle at top speed adds nothing", 150, true, false, false, Road, 150},
        {"throttle above top speed adds nothing", 170, true, false, false, Road, 170},
        {"grass below its cap", 40, true, false, false, Grass, 40 + kMaxAcc * kDt},
        {"grass between cap and cap + 10", 55, true, false, false, Grass, 55},
        {"grass at cap + 10", 60, true, false, false, Grass, 60},
        {"grass above cap + 10 brakes", 70, true, false, false, Grass, 70 - 0.2f * kBreakPower * kDt},
        {"stones between cap and cap + 10", 65, true, false, false, Stones, 65},
        {"stones above cap + 10 brakes", 80, true, false, false, Stones, 80 - 0.2f * kBreakPower * kDt},
        {"coasting on road", 10, false, false, false, Road, 10 - 2 * kDt},
        {"coasting on grass", 10, false, false, false, Grass, 10 - 0.25f * kBreakPower * kDt},
        {"coasting on stones", 10, false, false, false, Stones, 10 - 0.5f * kBreakPower * kDt},
        {"coasting from reverse snaps to 0", -1, false, false, false, Road, 0},
        {"brake", 10, false, true, false, Road, 10 - 0.5f * kBreakPower * kDt},
        {"brake over throttle", 10, true, true, false, Road, 10 - 0.5f * kBreakPower * kDt},
        {"skid brake", 10, false, false, true, Road, 10 - kSkid * kDt},
        {"skid brake over brake and throttle", 10, true, true, true, Road, 10 - kSkid * kDt},
        {"skid brake does not reverse", -1, false, false, true, Road, 0},
    };
    for (const Case& c : cases) {
        Rig r;
        r.pm->current_speed = c.speed;
        // Road has no flag of its own: it is the case where both of these are false.
        r.pm->at_grass = c.ground == Grass;
        r.pm->at_stones = c.ground == Stones;
        r.pedals(c.throttle, c.brake, c.skid);
        r.h.frames(1);
        EXPECT_NEAR(r.pm->current_speed, c.want, 1e-4f) << c.what;
    }
}

TEST(ArcadeBike, AccelerationFadesToNothingAtTopSpeed) {
    // The fade is clamped at both ends: 200 gives 0 and not a negative push, and -1 gives the full
    // value and not more. No pedal is pressed, so the field has to be worked out even when the
    // throttle does not use it.
    const struct {
        float speed, want;
    } cases[] = {{0, kMaxAcc}, {60, kMaxAcc}, {105, kMaxAcc / 2}, {150, 0}, {200, 0}, {-1, kMaxAcc}};
    for (const auto& c : cases) {
        Rig r;
        r.pm->current_speed = c.speed;
        r.h.frames(1);
        EXPECT_NEAR(r.pm->acceleration, c.want, 1e-4f) << c.speed;
    }
}

TEST(ArcadeBike, ThrottleApproachesTopSpeedEverMoreSlowlyAndAHitAboveItStays) {
    Rig r;
    r.pm->speed_up_enter();
    r.h.seconds(1.f);
    const float firstSecond = r.pm->current_speed;
    EXPECT_NEAR(firstSecond, kMaxAcc, 0.5f);
    float last = firstSecond, lastGain = 0;
    // At 20 a second the speed reaches 60 after about three seconds, and from there each gain
    // depends on what is left up to 150. Gains are compared only from the seventh second on, when
    // the second before it also lies wholly inside the fade.
    for (int s = 2; s <= 40; ++s) {
        r.h.seconds(1.f);
        const float gain = r.pm->current_speed - last;
        last = r.pm->current_speed;
        ASSERT_LT(last, kMaxSpeed) << "second " << s;
        ASSERT_GT(gain, 0.f) << "second " << s;
        if (s > 6) {
            ASSERT_LT(gain, lastGain) << "second " << s;  // past 40 % of top speed
        }
        lastGain = gain;
    }
    // Inside the fade the gap to 150 shrinks with a time constant of 90 / 20 = 4.5 seconds. After
    // the remaining 37 seconds it is about 90 * e^-8.2, or 0.02, well within the 0.5 allowed.
    EXPECT_GT(last, kMaxSpeed - 0.5f);
    EXPECT_LT(lastGain, firstSecond / 100);
    r.pm->set_speed_as_being_hit_by_opponent(30);
    // The hit is added to the speed, so this is about 150 + 30 = 180. The throttle is still held
    // during the next second: above top speed it adds nothing, and nothing pulls the bike back
    // down either.
    const float hit = r.pm->current_speed;
    EXPECT_EQ(r.pm->mytempSpeed, static_cast<int>(hit));
    r.h.seconds(1.f);
    EXPECT_FLOAT_EQ(r.pm->current_speed, hit);
    r.pm->set_speed_as_being_hit_by_opponent(-200);
    // The sum is negative here, about 179.98 - 200 = -20.02, which tells the two roundings apart:
    // truncating gives -20, rounding down would give -21.
    EXPECT_EQ(r.pm->mytempSpeed, static_cast<int>(std::trunc(hit - 200)));  // toward zero
}

TEST(ArcadeBike, BrakeCreepsBackwardsOneStepAFrameDownToTheLimitAndNeverBelow) {
    Rig r;
    // Small enough that one brake step takes the speed past zero, so both the braking and the
    // creeping branch act in the same frame.
    r.pm->current_speed = 0.3f;
    r.pm->apply_break();
    r.h.frames(1);
    // Crossing zero in the frame: the brake's step, then the first creep step.
    EXPECT_NEAR(r.pm->current_speed, 0.3f - 0.5f * kBreakPower * kDt - 0.3f * kDt, 1e-5f);
    float last = r.pm->current_speed;
    // Creeping 1.5 at 0.3 a second takes about five seconds. The loop runs past that point, so it
    // checks the size of the steps on the way and also that the speed then rests on the limit.
    for (int i = 0; i < 400; ++i) {
        r.h.frames(1);
        const float step = last - r.pm->current_speed;
        ASSERT_LE(step, 0.3f * kDt + 1e-5f) << "frame " << i;
        ASSERT_GE(r.pm->current_speed, player_movement::kReverseLimit);
        last = r.pm->current_speed;
    }
    EXPECT_FLOAT_EQ(r.pm->current_speed, -1.5f);
    // No time, no creep and no motion.
    r.pm->current_speed = -1.f;
    const Vec3 at = r.root->transform().position();
    // The time scale is global, so it must go back to 1 before the test ends or later frames would
    // stand still too. The position is compared exactly: with no time passing, even a tiny push
    // would count as a failure.
    engine::GameTime::setTimeScale(0.f);
    r.h.frames(10);
    EXPECT_FLOAT_EQ(r.pm->current_speed, -1.f);
    EXPECT_EQ(r.root->transform().position(), at);
    engine::GameTime::setTimeScale(1.f);
    r.pm->release_break();
    // With the brake released, a bike in reverse does not roll out gradually; a single coasting
    // frame sets it to 0.
    r.h.frames(1);
    EXPECT_EQ(r.pm->current_speed, 0.f);
}

TEST(ArcadeBike, ReversingPlaysItsClipsOnceAndTheThrottleCallsItOff) {
    Rig r;
    r.pm->apply_break();
    r.h.frames(1);
    EXPECT_EQ(r.playing(), "slow_run back_walk");  // the riding clip fades out
    EXPECT_TRUE(player_movement::once);
    EXPECT_TRUE(r.pm->IsInvoking("backCamSwitch"));
    // Waits just past the length of the first reversing clip, by when the second has replaced it
    // and is the only one playing.
    r.h.seconds(kBackWalk + 0.1f);
    EXPECT_EQ(r.playing(), "back_walk2");
    EXPECT_FALSE(r.pm->standing_flag);
    r.pm->release_break();
    r.pm->speed_up_enter();
    // Checked before another frame runs: the pedal calls themselves clear the flag and leave no
    // delayed call pending, so the controller's update is not needed for it.
    EXPECT_FALSE(player_movement::once);
    EXPECT_FALSE(r.pm->IsInvoking("backCamSwitch"));
    r.h.frames(1);
    EXPECT_FALSE(r.clips->IsPlaying("back_walk2") || r.clips->IsPlaying("back_walk"));
    r.h.seconds(1.f);
    EXPECT_EQ(r.playing(), "slow_run");
    EXPECT_FALSE(r.pm->standing_flag);
}

TEST(ArcadeBike, SpeedometerShowsTheRoundedSpeedAndHalfAgain) {
    // The sign is dropped, so reversing at -2 shows 3. The needle is checked against the whole
    // number shown, not against the raw speed, so it moves in steps.
    const struct {
        float speed;
        int want;
    } cases[] = {{3.5f, 5}, {2.5f, 3}, {-2.f, 3}, {-2.5f, 3}, {0.f, 0}, {100.f, 150}, {150.f, 225}};
    for (const auto& c : cases) {
        Rig r;
        r.pm->current_speed = c.speed;
        r.h.frames(1);
        EXPECT_EQ(r.pm->tempspeed, c.want) << c.speed;
        const float z = r.needle->transform().localEulerAngles().z;
        // Euler angles come back without a sign: a speed of 150 shows 225 and puts the needle at
        // 330 - 337.5 = -7.5, which may read as 352.5. DeltaAngle treats the two as equal.
        EXPECT_NEAR(engine::DeltaAngle(330.f - 1.5f * static_cast<float>(c.want), z), 0.f, 1e-3f) << c.speed;
    }
}

TEST(ArcadeBike, SpeedBandsApplyFromTheTop) {
    constexpr float K = -999;  // kept from before
    // Each bound belongs to the band below it: 100 still takes kMaxTurn - 45, 100.5 already takes
    // kMaxTurn - 60. K marks a value the band does not write, so the bike keeps what an earlier
    // band gave it; at 25, for example, only the bend changes.
    const struct {
        float speed;
        bool throttle;
        float turn, bend;
    } cases[] = {
        {151, true, kMaxTurn - 70, K},  {150, true, kMaxTurn - 60, K},  {100.5f, true, kMaxTurn - 60, K},
        {100, true, kMaxTurn - 45, 65}, {75.5f, true, kMaxTurn - 45, 65}, {75, true, kMaxTurn - 30, K},
        {41, true, kMaxTurn - 30, K},   {40, true, kMaxTurn - 20, 50},  {26, true, kMaxTurn - 20, 50},
        {25, true, K, 35},              {4, true, K, 35},               {3, true, kMaxTurn, K},
        {1.5f, true, kMaxTurn, K},      {1, true, 20, 20},              {0, true, 20, 20},
        {-0.5f, true, 5, K},            {0, false, 0, 0},
    };
    for (const auto& c : cases) {
        Rig r;
        // Throttle with no acceleration is what keeps the negative row in place as well, since
        // coasting at -0.5 would snap to 0 and land in another band.
        r.pm->max_acceleration = 0;  // the throttle holds the speed where it is
        r.pm->current_speed = c.speed;
        r.pm->turn_angle = K;
        r.pm->bend_angle = K;
        r.pedals(c.throttle);
        r.h.frames(1);
        // Stops the test if the speed moved, because the two checks below would then be about a
        // different band from the one in the row.
        ASSERT_FLOAT_EQ(r.pm->current_speed, c.speed);
        EXPECT_FLOAT_EQ(r.pm->turn_angle, c.turn) << c.speed;
        EXPECT_FLOAT_EQ(r.pm->bend_angle, c.bend) << c.speed;
    }
}

TEST(ArcadeBike, StateEventsAndTheirTransitions) {
    using Ev = void (player_movement::*)();
    // The outcome can depend on the state the event finds: leaving the rails leads to alive from
    // the rails or from lap complete, but a dead bike stays dead.
    const struct {
        S from;
        Ev event;
        S to;
    } cases[] = {
        {S::alive, &player_movement::colliding_with_safety_guard, S::colliding_with_safety_rails},
        {S::death, &player_movement::colliding_with_safety_guard, S::colliding_with_safety_rails},
        {S::colliding_with_safety_rails, &player_movement::no_more_colliding_with_safety_guard, S::alive},
        {S::lap_complete, &player_movement::no_more_colliding_with_safety_guard, S::alive},
        {S::death, &player_movement::no_more_colliding_with_safety_guard, S::death},
        {S::lap_complete, &player_movement::death_happned, S::death},
        {S::death, &player_movement::race_complete, S::lap_complete},
        {S::colliding_with_safety_rails, &player_movement::race_complete, S::lap_complete},
    };
    // One rig serves all rows, since each row overwrites the state and no frame runs in between:
    // the events change the state at once.
    Rig r;
    for (const auto& c : cases) {
        r.pm->current_state = c.from;
        (r.pm->*c.event)();
        EXPECT_EQ(r.pm->current_state, c.to) << static_cast<int>(c.from);
    }
    r.pm->death_happned();
    EXPECT_TRUE(r.pm->is_player_dead());
    // Leaving the rails alone does not revive the rider, but touching them first replaces death
    // with the rail state, and leaving that state leads to alive.
    r.pm->colliding_with_safety_guard();
    r.pm->no_more_colliding_with_safety_guard();
    EXPECT_EQ(r.pm->current_state, S::alive);
    EXPECT_FALSE(r.pm->is_player_dead());
    // The bound of 70 is inclusive for the first check, as 69.9 already fails it. The second check
    // is pinned only at 70 and at 0.
    r.pm->current_speed = 70;
    EXPECT_TRUE(r.pm->either_death_or_decrease_speed() && r.pm->decrease_morespeed_or_not());
    r.pm->current_speed = 69.9f;
    EXPECT_FALSE(r.pm->either_death_or_decrease_speed());
    r.pm->current_speed = 0;
    EXPECT_FALSE(r.pm->decrease_morespeed_or_not());
}

TEST(ArcadeBike, EachStateHasItsOwnSpeedStepAndSteersOrNot) {
    // On the rails the throttle changes meaning with speed: at 9 the bike still scrapes and slows,
    // at 8 it may accelerate away. Coasting there leaves -1 as it is, whereas death, like coasting
    // on the road, brings -1 to 0.
    const struct {
        const char* what;
        S state;
        float speed;
        bool throttle;
        float want;
        bool steers;
    } cases[] = {
        {"death brakes hard", S::death, 50, true, 50 - 2 * kBreakPower * kDt, false},
        {"death stops at 0", S::death, -1, false, 0, false},
        {"lap complete rolls out", S::lap_complete, 50, true, 50 - 0.5f * kBreakPower * kDt, false},
        {"rails with throttle scrape", S::colliding_with_safety_rails, 9, true, 9 - 1.25f * kBreakPower * kDt, true},
        {"rails with throttle, slow: pull away", S::colliding_with_safety_rails, 8, true, 8 + kMaxAcc * kDt, true},
        {"rails coasting", S::colliding_with_safety_rails, 5, false, 5 - 1.25f * kBreakPower * kDt, true},
        {"rails coasting at rest", S::colliding_with_safety_rails, -1, false, -1, true},
    };
    for (const auto& c : cases) {
        Rig r;
        // Gains, lean and axis are all non-zero, so a state that does steer must change the yaw,
        // and an unchanged yaw proves that steering was skipped.
        r.pm->turn_angle = 60;
        r.pm->bend_angle = 35;
        r.pm->current_state = c.state;
        r.pm->current_speed = c.speed;
        r.pedals(c.throttle);
        r.setLean(20);
        r.axis(1.f);
        const float yaw = r.yaw();
        r.h.frames(1);
        EXPECT_NEAR(r.pm->current_speed, c.want, 1e-4f) << c.what;
        EXPECT_EQ(r.yaw() != yaw, c.steers) << c.what;
        if (!c.steers) {
            EXPECT_NEAR(signedLean(r), 0.f, 1e-4f) << c.what << ": the bike stands up at once";
        }
    }
}

TEST(ArcadeBike, TheMoverCarriesTheBikeAlongItsForwardUnlessItIsSwitchedOff) {
    Rig r;
    r.pm->max_acceleration = 0;
    r.pm->current_speed = 12;
    r.pedals(true);
    r.h.frames(2);  // settled on the road
    Vec3 at = r.root->transform().position();
    r.h.frames(30);
    Vec3 moved = r.root->transform().position() - at;
    EXPECT_NEAR(moved.z, 12 * 30 * kDt, 0.01f);
    EXPECT_NEAR(moved.x, 0, 1e-3f);
    EXPECT_NEAR(moved.y, 0, 0.02f);  // pressed onto the road, not through it
    // Without the character controller the speed is still worked out, here with full acceleration
    // for 30 frames, but nothing applies it, so the position must stay exactly the same.
    r.cc->setEnabled(false);
    r.pm->max_acceleration = kMaxAcc;
    at = r.root->transform().position();
    r.h.frames(30);
    EXPECT_NEAR(r.pm->current_speed, 12 + 30 * kMaxAcc * kDt, 1e-3f);
    EXPECT_EQ(r.root->transform().position(), at);
}

TEST(ArcadeBike, SteeringTurnsTheYawAndLeansTheModelTowardItsTarget) {
    // The band at speed 10 leaves the turn alone and sets the bend to 35 itself. Keep this bend
    // equal to that value, or the expected leans no longer match what the frame uses.
    constexpr float turn = 60, bend = 35, startLean = 10;
    // The axis is clamped to 0.5 and the lean target is 2.5 * input * bend: 0.5 gives 1.25 * 35 =
    // 43.75 and a yaw rate of 60 * 0.5 * 1.75 = 52.5 degrees a second. Tilt uses 5 * input, so
    // 0.15 gives 0.75, and far tilt stops at 0.9. A centred axis eases back by the fixed step, but
    // by the frame's time on the rails.
    const struct {
        const char* what;
        bool desktop;
        float input;
        S state;
        float yaw;          // degrees this frame
        float leanTarget;   // signed
        float share;
    } cases[] = {
        // Right turns right: in this right-handed engine the yaw falls and the
        // lean (z, seen from behind) grows.
        {"axis right", true, 0.5f, S::alive, -turn * 0.5f * 1.75f * kDt, 1.25f * bend, 1.5f * kDt},
        {"axis past the clamp", true, 1.f, S::alive, -turn * 0.5f * 1.75f * kDt, 1.25f * bend, 1.5f * kDt},
        {"axis a little left", true, -0.2f, S::alive, turn * 0.2f * 1.75f * kDt, -0.5f * bend, 1.5f * kDt},
        {"axis centred", true, 0.f, S::alive, 0, 0, 5 * engine::Time::kFixedDelta},
        {"axis centred on the rails", true, 0.f, S::colliding_with_safety_rails, 0, 0, 5 * kDt},
        {"tilt right", false, 0.15f, S::alive, -turn * 0.15f * 1.75f * kDt, 0.75f * bend, 1.75f * kDt},
        {"tilt far left", false, -0.6f, S::alive, turn * 0.5f * 1.75f * kDt, -0.9f * bend, 1.75f * kDt},
        {"tilt inside the dead band", false, 0.1f, S::alive, 0, 0, 3 * kDt},
        {"tilt inside the dead band, left", false, -0.05f, S::alive, 0, 0, 3 * kDt},
    };
    for (const auto& c : cases) {
        Rig r;
        r.pm->platform_is_desktop = c.desktop;
        r.pm->max_acceleration = 0;
        r.pm->current_speed = 10;  // a band that keeps the gains
        r.pm->current_state = c.state;
        r.pedals(true);
        r.pm->turn_angle = turn;
        r.pm->bend_angle = bend;
        r.setLean(startLean);
        c.desktop ? r.axis(c.input) : r.tilt(c.input);
        const float yaw = r.yaw();
        r.h.frames(1);
        EXPECT_NEAR(engine::DeltaAngle(yaw, r.yaw()), c.yaw, 1e-4f) << c.what;
        // The lean covers only a share of the way in one frame. For the first row that is 10 +
        // (43.75 - 10) * 1.5 * kDt.
        EXPECT_NEAR(signedLean(r), startLean + (c.leanTarget - startLean) * c.share, 1e-3f) << c.what;
        EXPECT_NEAR(r.model->transform().localEulerAngles().x, 0, 1e-3f) << c.what;
    }
}

TEST(ArcadeBike, TheAxisLeanHoldsWhileReversingButNotOnTheRails) {
    for (S state : {S::alive, S::colliding_with_safety_rails}) {
        Rig r;
        r.pm->max_acceleration = 0;
        r.pm->current_speed = 10;
        r.pedals(true);
        r.pm->turn_angle = 60;
        r.pm->bend_angle = 35;
        r.setLean(10);
        // The reversing clip is what marks the bike as reversing here; the speed stays at a
        // positive 10, so only the clip can be holding the lean.
        r.clips->Play("back_walk2");
        r.axis(-1.f);
        const float yaw = r.yaw();
        r.pm->current_state = state;
        r.h.frames(1);
        EXPECT_GT(engine::DeltaAngle(yaw, r.yaw()), 0.f);  // left: the yaw turns either way
        // Full left aims the lean at -43.75, so a lean that is not held must drop below 10 within
        // this one frame.
        if (state == S::alive) {
            EXPECT_FLOAT_EQ(signedLean(r), 10);
        } else {
            EXPECT_LT(signedLean(r), 10);
        }
    }
}

TEST(ArcadeBike, BoostClipsFollowTheSpeedAboveSeventyFiveWithTheirDelayedCalls) {
    Rig r;
    r.settle(75);
    EXPECT_FALSE(r.pm->boosted_flag);  // exactly 75 is no boost
    EXPECT_EQ(r.playing(), "slow_run");
    // Boost starts only above 75, and the same bound ends it further down, where going back to
    // exactly 75 is enough.
    r.pm->current_speed = 75.5f;
    r.h.frames(1);
    EXPECT_TRUE(r.pm->boosted_flag);
    EXPECT_EQ(r.playing(), "slow_run boost_enter");  // on its own layer, over the riding clip
    EXPECT_TRUE(r.pm->IsInvoking("invoked_in_boosted"));
    // The wait is slightly longer than the clip, so the delayed call has fired and the looping
    // part has replaced the entry clip on top of the riding clip.
    r.h.seconds(kBoostEnter + 0.05f);
    EXPECT_EQ(r.playing(), "slow_run boost");
    r.pm->current_speed = 75;
    r.h.frames(1);
    EXPECT_FALSE(r.pm->boosted_flag);
    EXPECT_EQ(r.playing(), "slow_run boost_exit");
    EXPECT_TRUE(r.pm->IsInvoking("running"));
    r.h.seconds(kBoostExit + 0.05f);
    EXPECT_EQ(r.playing(), "slow_run");
    EXPECT_FALSE(r.pm->IsInvoking("running"));
}

TEST(ArcadeBike, StandingBelowAQuarterAndRunningFromAQuarter) {
    Rig r;
    EXPECT_TRUE(r.pm->standing_flag);  // at rest from the start
    r.settle(0.25f);
    EXPECT_FALSE(r.pm->standing_flag);  // 0.25 counts as moving
    EXPECT_EQ(r.playing(), "slow_run");
    r.pm->current_speed = 0.2f;
    r.h.frames(1);
    EXPECT_TRUE(r.pm->standing_flag);
    // Half a second lets the fade finish. Sooner, the outgoing clip would still be listed beside
    // the new one.
    r.h.seconds(0.5f);
    EXPECT_EQ(r.playing(), "stop_run");
    r.pm->current_speed = 0.25f;
    r.h.frames(1);
    EXPECT_FALSE(r.pm->standing_flag);
    r.h.seconds(0.5f);
    EXPECT_EQ(r.playing(), "slow_run");
    // On the finish line too, the rider puts a foot down as the bike stops.
    r.pm->race_complete();
    r.pm->current_speed = 0.1f;
    r.h.frames(1);
    EXPECT_TRUE(r.pm->standing_flag);
}

TEST(ArcadeBike, RidingClipComesBackAboveThreeUnlessTheRiderIsDying) {
    // Above three the riding clip replaces a reversing or standing clip; exactly three is not
    // enough. The death clip is left alone even at 10, or the fall would be cut short.
    const struct {
        const char* what;
        const char* before;
        float speed;
        std::string after;
    } cases[] = {
        {"reversing at speed", "back_walk2", 3.5f, "slow_run"},
        {"standing clip at speed", "stop_run", 10, "slow_run"},
        {"at three nothing changes", "back_walk2", 3, "back_walk2"},
        {"death keeps playing", "death", 10, "death"},
    };
    for (const auto& c : cases) {
        Rig r;
        r.pm->max_acceleration = 0;
        r.pm->current_state = S::lap_complete;  // no pedal step; a slow roll-out
        // Lap complete slows the bike by its brake power, so zero here keeps the row's speed for
        // the whole 0.3 seconds; 3.5 could otherwise sink to the bound of three.
        r.pm->break_power = 0;
        r.pm->standing_flag = false;  // moving: no call to resume riding
        // Clears the clips left over from the rig's first frame, so that the row's clip is the
        // only one playing at the start.
        r.clips->Stop();
        r.clips->Play(c.before);
        r.pm->current_speed = c.speed;
        r.h.seconds(0.3f);
        EXPECT_EQ(r.playing(), c.after) << c.what;
    }
}

TEST(ArcadeBike, PedalsSetTheirFlagsLampsAndLights) {
    Rig r;
    r.pm->current_speed = 5;
    r.pm->speed_up_enter();
    EXPECT_TRUE(r.pm->speed_up && r.accLamp->activeSelf());
    r.pm->apply_break();  // moving: the throttle flag stays
    EXPECT_TRUE(r.pm->normal_breaks && player_movement::isbreak && r.pm->speed_up);
    EXPECT_TRUE(r.brakeLamp->activeSelf() && r.back1->activeSelf() && r.back2->activeSelf());
    r.pm->release_break();
    EXPECT_FALSE(r.pm->normal_breaks || player_movement::isbreak);
    EXPECT_FALSE(r.brakeLamp->activeSelf() || r.back1->activeSelf() || r.back2->activeSelf());
    // Brake and throttle are pressed with no release in between, so it has to be speed_up_enter
    // itself that clears the brake flags.
    r.pm->apply_break();
    r.pm->speed_up_enter();  // the throttle takes over from the brake
    EXPECT_FALSE(r.pm->normal_breaks || player_movement::isbreak);
    r.pm->speed_up_exit();
    EXPECT_FALSE(r.pm->speed_up || r.accLamp->activeSelf());
    r.pm->speed_up_enter();
    r.pm->current_speed = 0;
    r.pm->standing_flag = true;
    r.pm->apply_break();  // at rest: the throttle and the standing flag are dropped
    EXPECT_FALSE(r.pm->speed_up || r.pm->standing_flag);
    r.pm->release_break();
    // The skid brake's smoke shows exactly while faster than 1.
    r.pm->current_speed = 3;
    r.pm->apply_skid_break();
    r.h.frames(1);
    EXPECT_TRUE(r.skid->activeSelf());
    // Exactly 1 is not faster than 1. The smoke is switched by the frame while the skid brake is
    // held, which is why a frame runs after each change of speed.
    r.pm->current_speed = 1;
    r.h.frames(1);
    EXPECT_FALSE(r.skid->activeSelf());
    r.pm->current_speed = 30;
    r.h.frames(1);
    // Releasing hides the smoke directly, without waiting for a frame.
    r.pm->release_skid_break();
    EXPECT_FALSE(r.skid->activeSelf() || r.pm->skid_break);
}

TEST(ArcadeBike, StartResetsTheClockTheBodyAndTheStates) {
    Rig r;  // its first frame ran the bike's Start
    EXPECT_FALSE(r.root->GetComponent<physics::Rigidbody>()->isKinematic);
    // The riding clip from the start; at rest the standing clip takes over.
    EXPECT_EQ(r.playing(), "slow_run stop_run");
    // A second bike joining a slowed race.
    engine::GameTime::setTimeScale(0.5f);
    player_movement::isbreak = true;
    auto* other = r.h.world().CreateGameObject("Other");
    auto* pm = other->AddComponent<player_movement>();
    // Everything Start should reset is set to the wrong value first, so that a passing check
    // cannot come from default values. Start does not run in AddComponent but in the frame below,
    // after these writes.
    pm->current_state = S::death;
    pm->standing_flag = pm->boosted_flag = true;
    pm->current_speed = 10;  // riding: its first frame leaves both flags alone
    r.h.frames(1);
    EXPECT_FALSE(player_movement::isbreak);
    EXPECT_FLOAT_EQ(engine::GameTime::timeScale(), 1.f);
    EXPECT_EQ(pm->current_state, S::alive);
    EXPECT_FALSE(pm->standing_flag || pm->boosted_flag);
}
