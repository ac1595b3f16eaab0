// A ride nobody sees (the headless commands turn presentation off) is the same
// ride as one that is seen: the autopilot prints the same phases and result
// panel, and the replay recorded of it is the same file to the byte. Courses
// with rails (sparks), lifters and swings, where the skipped camera sweep and
// ride effects would have had the most to do, on two bikes (the rider's pose,
// the front end and the sounds are skipped too).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "gameplay/Autopilot.h"
#include "testing/Harness.h"

namespace {

struct Ride {
    std::string log;   // without the closing timing line
    std::string tape;  // the recorded replay's bytes
};

Ride ride(int course, int bike, bool presenting) {
    const std::filesystem::path data = engine::testing::makeTempDir("presenting");
    AutopilotRun run;
    run.dataDir = data;
    run.course = course;
    run.bike = bike;
    run.presenting = presenting;
    std::ostringstream out;
    Ride r;
    EXPECT_EQ(runAutopilot(run, out), 0) << out.str();
    r.log = out.str();
    const size_t last = r.log.rfind("simulated ");
    EXPECT_NE(last, std::string::npos);
    r.log.erase(last);
    std::ifstream f(data / "replays" / "last.sbr", std::ios::binary);
    r.tape.assign(std::istreambuf_iterator<char>(f), {});
    std::filesystem::remove_all(data);
    return r;
}

TEST(Presenting, AnUnseenRideIsTheSameRideToTheBit) {
    const struct {
        int course, bike;
    } rides[] = {{2, 0}, {15, 0}, {15, 4}};
    for (const auto& k : rides) {
        SCOPED_TRACE(testing::Message() << "course " << k.course << " bike " << k.bike);
        const Ride seen = ride(k.course, k.bike, true), unseen = ride(k.course, k.bike, false);
        EXPECT_EQ(seen.log, unseen.log);
        ASSERT_FALSE(seen.tape.empty());
        EXPECT_TRUE(seen.tape == unseen.tape) << "the replays differ";
    }
}

}  // namespace
