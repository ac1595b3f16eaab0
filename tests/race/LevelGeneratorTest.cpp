// The loops' scenes are the generator's output: a scene edited by hand (or a
// generator changed without writing the scenes again) is caught here, and the
// generator's own checks of each route against the tracker's rules pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <cstdio>
#include "testing/Harness.h"

namespace {

std::string readAll(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(LevelGenerator, TheCommittedScenesAreWhatTheGeneratorWrites) {
    const std::filesystem::path assets = STUNTBIKE_ASSETS_DIR;
    const auto dir = engine::testing::makeTempDir("stuntbike-levels");
    const std::string cmd = "python3 '" + (assets / "levels" / "gen_levels.py").string() + "' --out '" +
                            dir.string() + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int rc = pclose(p);
    if (rc != 0 && out.find("python3: not found") != std::string::npos) GTEST_SKIP() << "no python3";
    ASSERT_EQ(rc, 0) << out;
    for (const char* name : {"Level_1", "Level_2", "Level_3", "Level_4"}) {
        const std::string file = std::string(name) + ".json";
        EXPECT_EQ(readAll(dir / file), readAll(assets / "scenes" / file))
            << file << " differs from the generator's output: run assets/levels/gen_levels.py";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
