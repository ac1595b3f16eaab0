// Watching a replay: the recorded frames run at the window's pace times the
// speed, Tab steps the speed through 1x, 2x and 4x, P (or Escape) pauses and
// resumes, and the end prints the verdict and sets the exit code.
#include <gtest/gtest.h>

#include "engine/Input.h"
#include "gameplay/ReplayFixture.h"
#include "gameplay/ReplayWatch.h"

namespace {

using engine::Key;

TEST(ReplayWatch, TabChangesTheSpeedPPausesAndTheEndGivesTheVerdict) {
    const replaytest::Recorded rec = replaytest::record({.course = 2, .meddle = {}});
    ASSERT_TRUE(rec.best.has_value()) << rec.log;
    engine::testing::Harness h(ridetest::options());
    std::ostringstream out;
    ReplayWatch watch(h.world(), *rec.best, out);
    std::string why;
    ASSERT_TRUE(watch.prepare(why)) << why;
    ASSERT_TRUE(h.loadScene("GamePlay"));
    constexpr float kPass = 1.f / 60.f;
    auto pass = [&](Key tap = Key::Count) {
        if (tap != Key::Count) h.world().input().setKey(tap, true);
        const size_t before = watch.framesRun();
        watch.advance(kPass);
        if (tap != Key::Count) h.world().input().setKey(tap, false);
        return watch.framesRun() - before;
    };
    EXPECT_EQ(pass(), 1u);
    EXPECT_EQ(pass(Key::Tab), 2u);
    EXPECT_EQ(watch.speed(), 2);
    pass();  // the key comes up
    EXPECT_EQ(pass(Key::Tab), 4u);
    pass();
    EXPECT_EQ(pass(Key::P), 0u);
    EXPECT_TRUE(watch.paused());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(pass(), 0u);
    pass(Key::Escape);
    EXPECT_FALSE(watch.paused());
    EXPECT_EQ(watch.exitCode(), 1);  // not at the end yet
    for (int i = 0; i < 60 * 300 && !watch.finished(); ++i) pass();
    ASSERT_TRUE(watch.finished());
    EXPECT_TRUE(out.str().empty());
    pass();  // the pass after the last recorded frame gives the verdict
    EXPECT_EQ(watch.exitCode(), 0) << out.str();
    EXPECT_NE(out.str().find("same result as recorded"), std::string::npos) << out.str();
}

}  // namespace
