// The stuntbike executable as support staff and scripts use it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sys/wait.h>

#include "testing/Harness.h"

namespace {

struct Result {
    int code = -1;
    std::string out;
};

Result run(const std::string& args) {
    Result r;
    const std::string cmd = std::string(STUNTBIKE_EXE) + " " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    const int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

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
    EXPECT_EQ(run("prefs get TotalCash" + dd()).out, "10\n");
}

TEST_F(Cli, HeadlessRunsTheGivenFramesAndReportsTime) {
    const std::string assets = std::string(" --assets-dir ") + TEST_ASSETS_DIR;
    auto r = run("--headless --frames 120 --scene Plain" + assets + dd());
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.out.find("ran 120 frames: simulated 2.00 s, wall-clock "), std::string::npos) << r.out;
    auto bad = run("--headless --frames 5 --scene NoSuchScene" + assets + dd());
    EXPECT_NE(bad.code, 0);
    EXPECT_NE(bad.out.find("NoSuchScene"), std::string::npos) << bad.out;
}

}  // namespace
