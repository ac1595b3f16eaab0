// The race clock: a plain object counting on the persistent routine host.
#include <gtest/gtest.h>

#include <memory>

#include "foundation/GameTypes.h"
#include "race/TimeCounter.h"
#include "support/GameOptions.h"
#include "testing/Harness.h"

using engine::testing::Harness;
using Format = TimeCounter::Format;

namespace {

// A harness with one race clock and a record of its completions. The clock is declared last, so it
// is released first, while the harness it counts on still exists.
struct Clock {
    Harness h{testsupport::gameOptions()};
    int done = 0;
    // Stays at -1 until the action runs, which cannot be mistaken for a count of 0.
    int incrAtDone = -1;
    std::shared_ptr<TimeCounter> c;

    Clock(float length, int from = 0, bool realTime = false) {
        // The action reads c when it runs, not when it is created, so it may refer to the pointer
        // being assigned here. It also holds this, so a Clock must stay where it was built.
        c = std::make_shared<TimeCounter>([this] { ++done; incrAtDone = c->incr; }, length, from, realTime);
    }
};

TEST(RaceClock, ALengthOfZeroCompletesAtOnceBeforeAnyWait) {
    Clock k(0.f, 3);
    // With length 0 and start 3 the limit is 3 and already met, so the action runs inside Start,
    // before a single frame.
    k.c->Start(true);
    EXPECT_EQ(k.done, 1);
    EXPECT_EQ(k.incrAtDone, 3);
    k.h.seconds(2.f);
    EXPECT_EQ(k.done, 1);
}

TEST(RaceClock, CountsOneTickASecondFromItsStartAndCompletesOnceAtTheLimit) {
    Clock k(5.f, 10);
    // The field holds the limit, not the length: start 10 plus length 5.
    EXPECT_EQ(k.c->seconds, 15.f);
    k.c->Start(true);
    EXPECT_EQ(k.c->incr, 10);
    k.h.seconds(4.9f);
    EXPECT_EQ(k.c->incr, 14);
    EXPECT_EQ(k.done, 0);
    k.h.seconds(0.3f);  // each tick also waits a frame for the play flag
    EXPECT_EQ(k.done, 1);
    EXPECT_EQ(k.incrAtDone, 15);
    k.h.seconds(3.f);
    EXPECT_EQ(k.done, 1);
}

TEST(RaceClock, PauseHoldsTheCountAfterTheTickUnderWayAndPlayGoesOn) {
    Clock k(10.f);
    k.c->Start(true);
    k.h.seconds(2.5f);
    k.c->Pause();
    // Pausing at 2.5 s leaves the count at 2 with a third wait half done. That one lands, and then
    // the count holds however long the pause lasts.
    k.h.seconds(5.f);
    EXPECT_EQ(k.c->incr, 3);  // the wait already under way still ends in a tick
    k.c->Play();
    k.h.seconds(2.3f);
    EXPECT_EQ(k.c->incr, 5);
    EXPECT_EQ(k.done, 0);
}

TEST(RaceClock, StartedNotPlayingItHoldsAtItsStartUntilPlay) {
    Clock k(3.f, 7);
    k.c->Start(false);
    // The five seconds held here do not count: after Play the clock still needs three full ticks,
    // from 7 to 10.
    k.h.seconds(5.f);
    EXPECT_EQ(k.c->incr, 7);
    k.c->Play();
    k.h.seconds(3.2f);
    EXPECT_EQ(k.done, 1);
    EXPECT_EQ(k.incrAtDone, 10);
}

TEST(RaceClock, OnlySpeedOneWaitsASecondATick) {
    // The wait is the whole-number quotient 1 / speed: 0 for 0 and for 2 and up, -1 for -1.
    const struct {
        int speed;
        bool doneInAFewFrames;
    } cases[] = {{1, false}, {2, true}, {7, true}, {0, true}, {-1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        Clock k(5.f);
        k.c->Speed(c.speed);
        k.c->Start(true);
        // Five ticks of two frames are ten frames, which fit in 0.3 s. At speed 1 not even the
        // first tick has come by then.
        k.h.seconds(0.3f);  // two frames a tick
        EXPECT_EQ(k.done, c.doneInAFewFrames ? 1 : 0);
    }
}

TEST(RaceClock, PlusLengthensTheCount) {
    Clock k(3.f);
    k.c->Start(true);
    k.h.seconds(1.5f);
    k.c->Plus(2.f);
    // Now 3.5 s in, past the old limit of 3 but short of the new 5, so nothing may have completed.
    k.h.seconds(2.f);
    EXPECT_EQ(k.done, 0);
    k.h.seconds(1.7f);
    EXPECT_EQ(k.done, 1);
    EXPECT_EQ(k.incrAtDone, 5);
}

TEST(RaceClock, AMinusPlusShortensTheCount) {
    Clock s(10.f);
    s.c->Start(true);
    s.h.seconds(2.5f);
    s.c->Plus(-7.f);  // the limit falls to 3: the next tick ends it
    s.h.seconds(0.7f);
    EXPECT_EQ(s.done, 1);
    EXPECT_EQ(s.incrAtDone, 3);
}

TEST(RaceClock, StopEndsTheCountWithoutTheAction) {
    Clock k(3.f);
    k.c->Start(true);
    k.h.seconds(1.5f);
    // Unlike Pause, Stop also drops the wait under way: the count stays at 1 instead of reaching
    // 2.
    k.c->Stop();
    k.h.seconds(5.f);
    EXPECT_EQ(k.done, 0);
    EXPECT_EQ(k.c->incr, 1);
}

TEST(RaceClock, RealTimeCountsThroughAPauseOfTheGameClock) {
    for (bool realTime : {false, true}) {
        SCOPED_TRACE(realTime);
        Clock k(2.f, 0, realTime);
        k.c->Start(true);
        // Stops game time while the harness goes on stepping frames, so just the real-time clock
        // gets its two ticks.
        k.h.world().time().timeScale = 0.f;
        k.h.seconds(2.2f);
        EXPECT_EQ(k.done, realTime ? 1 : 0);
    }
}

TEST(RaceClock, ItKeepsCountingWhenItsOwnerLetsGo) {
    Harness h(testsupport::gameOptions());
    int done = 0;
    auto c = std::make_shared<TimeCounter>([&] { ++done; }, 2.f, 0, false);
    c->Start(true);
    std::weak_ptr<TimeCounter> watch = c;
    // The test's own reference goes; the running routine has to keep the clock alive until the
    // count is over.
    c.reset();
    EXPECT_FALSE(watch.expired());
    h.seconds(2.1f);
    EXPECT_EQ(done, 1);
    h.frames(1);
    EXPECT_TRUE(watch.expired());  // gone with its routine
}

TEST(RaceClock, AClockThatGoesWhileCountingStopsItsCount) {
    Harness h(testsupport::gameOptions());
    int done = 0;
    {
        // A plain local that no shared pointer can keep alive. Its end must cancel the routine,
        // which would otherwise go on using a destroyed object.
        TimeCounter c([&] { ++done; }, 2.f, 0, false);
        c.Start(true);
        h.seconds(1.f);
    }
    h.seconds(2.f);
    EXPECT_EQ(done, 0);
}

TEST(RaceClock, OutputFormats) {
    Harness h(testsupport::gameOptions());
    // Worked rows: minsecs with 64 prints 64 + 1 = 65 s as 01 : 05, and minutes run on past 99.
    // milisces prints the count divided by 1000, cut to a whole number, so 12345 gives 012.
    // milesecesInverse with limit 100 and count 10 prints 100 - 10 - 1 = 89 s as 01 : 29. A value
    // outside the enum prints like secs.
    const struct {
        Format format;
        int incr;
        float seconds;
        const char* text;
    } cases[] = {
        {Format::minsecs, 0, 0, "00 : 01"},         // one second ahead of the count
        {Format::minsecs, 64, 0, "01 : 05"},
        {Format::minsecs, 6000, 0, "100 : 01"},
        {Format::milisces, 5, 0, "000"},
        {Format::milisces, 12345, 0, "012"},
        {Format::milisces, 1234567, 0, "1234"},
        {Format::milesecesInverse, 10, 100.f, "01 : 29"},  // time left, one second short
        {Format::milesecesInverse, 0, 60.5f, "00 : 59"},
        {Format::milesecesInverse, 0, 61.f, "01 : 00"},
        {Format::milesecesInverse, 5, 5.f, "00 : -01"},    // past the limit
        {Format::secs, 7, 0, "07"},
        {Format::secs, 123, 0, "123"},
        {Format::secs, -3, 0, "-03"},
        {static_cast<Format>(9), 4, 0, "04"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TimeCounter k([] {}, c.seconds, 0, false);
        // The count is set by hand and the clock is not started, so each row depends on its own
        // numbers alone.
        k.incr = c.incr;
        EXPECT_EQ(k.Output(c.format), c.text);
        EXPECT_EQ(k.resultString, c.text);
    }
}

}  // namespace
