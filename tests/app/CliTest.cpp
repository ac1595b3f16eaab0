// The stuntbike executable as support staff and scripts use it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/RunExe.h"
#include "testing/Harness.h"

namespace {

using Result = testsupport::ExeResult;
// before is shell text that runs ahead of the program, as the full-disk test needs.
Result run(const std::string& args, const std::string& before = "") {
    return testsupport::runExe(args, before);
}

// GoogleTest builds a new fixture for each test, so every test starts with its own empty data
// directory, removed again in TearDown.
class Cli : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir = engine::testing::makeTempDir("stuntbike-cli");
    std::string dd() const { return " --data-dir " + dir.string(); }
};

TEST_F(Cli, PrefsRoundTripThroughTheStore) {
    EXPECT_EQ(run("prefs set TotalCash int 1200" + dd()).code, 0);
    EXPECT_EQ(run("prefs set \"LapsTime Attack\" int 3" + dd()).code, 0);
    EXPECT_EQ(run("prefs set GameMusic float 0.5" + dd()).code, 0);
    auto got = run("prefs get TotalCash" + dd());
    EXPECT_EQ(got.code, 0);
    EXPECT_EQ(got.out, "1200\n");
    auto list = run("prefs list" + dd());
    EXPECT_EQ(list.code, 0);
    // The keys were set in the opposite order, so this also pins the listing to name order. Tabs
    // part the columns, which keeps the key with a space readable.
    EXPECT_EQ(list.out, "GameMusic\tfloat\t0.5\nLapsTime Attack\tint\t3\nTotalCash\tint\t1200\n");
    EXPECT_EQ(run("prefs delete TotalCash" + dd()).code, 0);
    EXPECT_NE(run("prefs get TotalCash" + dd()).code, 0);
    EXPECT_EQ(run("prefs clear" + dd()).code, 0);
    EXPECT_EQ(run("prefs list" + dd()).out, "");
}

TEST_F(Cli, BadPrefsArgumentsFailWithoutTouchingTheStore) {
    ASSERT_EQ(run("prefs set TotalCash int 10" + dd()).code, 0);
    for (const char* bad : {"prefs set TotalCash int ten", "prefs set TotalCash double 1",
                            "prefs set TotalCash int", "prefs frobnicate"}) {
        SCOPED_TRACE(bad);
        EXPECT_NE(run(std::string(bad) + dd()).code, 0);
    }
    // The first value must survive all four refused commands, including those that name the same
    // key.
    EXPECT_EQ(run("prefs get TotalCash" + dd()).out, "10\n");
}

// One word for the shell, exactly as given.
std::string quoted(const std::string& s) {
    std::string out = "'";
    // A single quote cannot be escaped inside single quotes, so the word is closed, an escaped
    // quote added and the word reopened: it's becomes 'it'\''s'.
    for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// A value is stored as typed, whatever it looks like to an option parser.
TEST_F(Cli, PrefsValuesAreTakenVerbatim) {
    struct Case {
        std::string type, value;
    };
    // The last entry must stay last: the check after the loop expects its value to be still
    // stored.
    const std::vector<Case> cases = {
        {"string", "[1]"},
        {"string", "[x]"},
        {"string", "[1,2,3]"},
        {"int", "-5"},
        {"string", "-x"},
        {"string", "--data-dir"},
        {"string", R"({"name": "it's \"quoted\"", "pos": [1.5, -2, 3], "ok": true})"},
        {"string", "a;b c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const auto set = run("prefs set rec " + c.type + " " + quoted(c.value) + dd());
        EXPECT_EQ(set.code, 0) << set.out;
        const auto got = run("prefs get rec" + dd());
        EXPECT_EQ(got.code, 0) << got.out;
        EXPECT_EQ(got.out, c.value + "\n");
    }
    // A value cut into words is refused, not stored in part.
    const auto split = run("prefs set rec string a b" + dd());
    // These tests tell two failures apart: 2 for a bad command line, 3 for data that cannot be
    // saved.
    EXPECT_EQ(split.code, 2) << split.out;
    EXPECT_NE(split.out.find("unexpected argument 'b'"), std::string::npos) << split.out;
    EXPECT_EQ(run("prefs get rec" + dd()).out, "a;b c\n");
}

// A full disk at start (a file size limit of 0, which stops root too): the
// saved values are listed, and a change fails with the reason.
TEST_F(Cli, PrefsOnAFullDiskListsAndRefusesChanges) {
    ASSERT_EQ(run("prefs set TotalCash int 1200" + dd()).code, 0);
    // Writing past the limit raises SIGXFSZ, which would end the program by default. With the
    // signal ignored, the write returns an error that the program can report.
    const std::string full = "trap '' XFSZ; ulimit -f 0; ";
    const auto list = run("prefs list" + dd(), full);
    EXPECT_EQ(list.code, 0) << list.out;
    // Searched for rather than compared whole, since the output also carries the warning checked
    // next.
    EXPECT_NE(list.out.find("TotalCash\tint\t1200\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("can be read but not written"), std::string::npos) << list.out;
    const auto set = run("prefs set TotalCash int 5" + dd(), full);
    EXPECT_EQ(set.code, 3) << set.out;
    EXPECT_NE(set.out.find("nothing was changed"), std::string::npos) << set.out;
    // Read without the limit, to show that the refused change left the old value in the store.
    EXPECT_EQ(run("prefs get TotalCash" + dd()).out, "1200\n");
}

// A ride whose changes cannot be saved ends with an error exit.
TEST_F(Cli, UnsavedChangesAtExitGiveAnErrorExit) {
    const auto good = run("--headless --frames 30 --scene GamePlay" + dd());
    EXPECT_EQ(good.code, 0) << good.out;
    // A plain file stands where a parent directory is needed, so the data directory below it
    // cannot be created, not even by root. The temporary stream closes at the end of this
    // statement, before the run starts.
    std::ofstream(dir / "file") << "x";
    const auto bad = run("--headless --frames 30 --scene GamePlay --data-dir " + (dir / "file" / "data").string());
    EXPECT_EQ(bad.code, 3) << bad.out;
    EXPECT_NE(bad.out.find("could not be saved"), std::string::npos) << bad.out;
}

TEST_F(Cli, HeadlessRunsTheGivenFramesAndReportsTime) {
    const std::string assets = std::string(" --assets-dir ") + TEST_ASSETS_DIR;
    auto r = run("--headless --frames 120 --scene Plain" + assets + dd());
    EXPECT_EQ(r.code, 0) << r.out;
    // 120 frames in 2.00 simulated seconds means a step of 1/60 s. The text stops before the
    // wall-clock figure, which differs from run to run.
    EXPECT_NE(r.out.find("ran 120 frames: simulated 2.00 s, wall-clock "), std::string::npos) << r.out;
    auto bad = run("--headless --frames 5 --scene NoSuchScene" + assets + dd());
    EXPECT_NE(bad.code, 0);
    // The message has to name the scene that was asked for, so a mistyped name can be spotted.
    EXPECT_NE(bad.out.find("NoSuchScene"), std::string::npos) << bad.out;
}

}  // namespace
