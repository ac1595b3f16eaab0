// Replays through the executable: a ride the headless autopilot kept is
// checked with --replay (0), a replay whose recorded result was changed is a
// different result (1), and a cut file, a changed course or bike file or
// another game version is refused with the reason (2).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gameplay/BestRuns.h"
#include "gameplay/ReplayFile.h"
#include "support/RunExe.h"
#include "testing/Harness.h"

namespace {

namespace fs = std::filesystem;

// The arguments go as one command string, so the callers put single quotes round each path. Every
// call is a fresh process: runs share only the files they are pointed at.
testsupport::ExeResult run(const std::string& args) {
    return testsupport::runExe("--headless --log-level off " + args);
}

TEST(ReplayCli, AKeptRideChecksOutAndAChangedOrBadOneDoesNot) {
    const fs::path data = engine::testing::makeTempDir("stuntbike-replay-cli");
    // The data folder is new, so the ride has no earlier best to beat and is kept. Course numbers
    // start at 0: course 1 is the course2.json edited below, and the ride is bike 0's.
    ASSERT_EQ(run("--autopilot --course 1 --data-dir '" + data.string() + "'").code, 0);
    const fs::path best = bestruns::bestFile(data, 1, 0);
    ASSERT_TRUE(fs::exists(best));

    const auto same = run("--replay '" + best.string() + "'");
    EXPECT_EQ(same.code, 0) << same.out;
    for (const char* line : {"recorded: completed, level time ", "replayed: completed, level time ",
                             "checkpoints ", "bonuses: time ", "same result as recorded"})
        EXPECT_NE(same.out.find(line), std::string::npos) << line << "\n" << same.out;

    std::string why;
    auto tape = replay::readFile(best, why);
    ASSERT_TRUE(tape.has_value()) << why;
    struct Case {
        const char* name;
        void (*change)(replay::Replay&);
        int code;
        const char* says;
    };
    // Only the header or the result is changed, not the recorded inputs, so the first two still
    // ride to the old result and differ from the file's: 0.02 s faster, or failed instead of
    // completed. The third is refused for its version.
    const Case cases[] = {
        {"faster.sbr", [](replay::Replay& r) { r.result.levelTime -= 0.02f; }, 1, "DIFFERENT result"},
        {"failed.sbr", [](replay::Replay& r) { r.result.outcome = replay::Outcome::Failed; }, 1, "DIFFERENT result"},
        {"older.sbr", [](replay::Replay& r) { r.header.gameVersion = "0.1.0"; }, 2, "made by version 0.1.0"},
    };
    for (const Case& c : cases) {
        replay::Replay changed = *tape;
        c.change(changed);
        // writeFile encodes the change into a well-formed file, so the exit code comes from what
        // the file says, not from damage.
        ASSERT_TRUE(replay::writeFile(data / c.name, changed, why)) << why;
        const auto r = run("--replay '" + (data / c.name).string() + "'");
        EXPECT_EQ(r.code, c.code) << c.name << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.name << "\n" << r.out;
    }

    const auto bytes = replay::encode(*tape);
    // Half the bytes go out directly, since writeFile would make a whole file. The stream is a
    // temporary, closed at the end of the statement, so its bytes are written before the next run
    // reads them.
    std::ofstream(data / "cut.sbr", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size() / 2));
    const auto cut = run("--replay '" + (data / "cut.sbr").string() + "'");
    EXPECT_EQ(cut.code, 2) << cut.out;
    EXPECT_NE(cut.out.find("replay refused: "), std::string::npos) << cut.out;
    EXPECT_NE(cut.out.find("cut short"), std::string::npos) << cut.out;

    // The same replay against a copy of the game's data whose course file was edited.
    const fs::path assets = engine::testing::makeTempDir("stuntbike-replay-assets");
    fs::copy(STUNTBIKE_ASSETS_DIR, assets, fs::copy_options::recursive);
    // A newline at the end leaves the JSON's meaning as it was, yet the replay is refused: the
    // hash is over the file's bytes.
    std::ofstream(assets / "courses" / "course2.json", std::ios::app) << "\n";
    const auto changedCourse = run("--replay '" + best.string() + "' --assets-dir '" + assets.string() + "'");
    EXPECT_EQ(changedCourse.code, 2) << changedCourse.out;
    EXPECT_NE(changedCourse.out.find("courses/course2.json has changed since the replay was made"), std::string::npos)
        << changedCourse.out;
    // The course as it was, and the bike the ride template dresses edited instead.
    fs::copy_file(fs::path(STUNTBIKE_ASSETS_DIR) / "courses" / "course2.json", assets / "courses" / "course2.json",
                  fs::copy_options::overwrite_existing);
    std::ofstream(assets / "templates" / "bikes" / "bike0.json", std::ios::app) << "\n";
    const auto changedBike = run("--replay '" + best.string() + "' --assets-dir '" + assets.string() + "'");
    EXPECT_EQ(changedBike.code, 2) << changedBike.out;
    EXPECT_NE(changedBike.out.find("bike file templates/rides/bike0.json has changed"), std::string::npos)
        << changedBike.out;

    EXPECT_EQ(run("--replay '" + (data / "missing.sbr").string() + "'").code, 2);
    fs::remove_all(assets);
    fs::remove_all(data);
}

}  // namespace
