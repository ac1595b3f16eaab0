// Random edits of the game's own data files, fed to the asset readers: each
// input must either load or fail with a clean error. A crash, an exception of
// another kind, or a failure without a reason is a fault.
//
// The budget is small by default so the suite stays quick; for a longer run:
//   STUNTBIKE_FUZZ_SECONDS=600 STUNTBIKE_FUZZ_INPUTS=0 STUNTBIKE_FUZZ_SEED=7
//   build/tests/stuntbike_tests --gtest_filter='AssetFuzz.*'
// (on one line; INPUTS=0: no limit on the count). After a crash, the last input is the
// file printed at the start.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "foundation/GameTypes.h"
#include "fuzz/AssetInputs.h"
#include "support/Mutator.h"
#include "testing/Harness.h"

namespace {

namespace fs = std::filesystem;
using engine::testing::Harness;
using namespace fuzzsupport;

uint64_t envNumber(const char* name, uint64_t def) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtoull(v, nullptr, 10) : def;
}

void keep(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}


TEST(AssetFuzz, EditedDataFilesLoadOrFailCleanly) {
    const uint64_t seed = envNumber("STUNTBIKE_FUZZ_SEED", 1);
    const uint64_t seconds = envNumber("STUNTBIKE_FUZZ_SECONDS", 10);
    const uint64_t maxInputs = envNumber("STUNTBIKE_FUZZ_INPUTS", 20000);

    const std::vector<Seed> seeds = seedFiles(STUNTBIKE_ASSETS_DIR);
    ASSERT_GE(seeds.size(), 4u);
    std::vector<std::string> texts;
    for (const Seed& s : seeds) texts.push_back(s.text);

    // The readers run on a copy of the game's assets folder, with the inputs
    // written into it, so that the scenes and templates they name are the
    // game's own.
    const fs::path dir = engine::testing::makeTempDir("stuntbike-fuzz");
    fs::copy(STUNTBIKE_ASSETS_DIR, dir, fs::copy_options::recursive);
    fs::create_directories(dir / "fuzz");
    std::cout << "[ fuzz ] seed " << seed << "; inputs are written to " << dir / "fuzz"
              << " (the build list to " << dir / "scenes" << ")" << std::endl;

    Harness::Options o;
    o.assetsDir = dir;
    o.registerTypes = registerGameTypes;
    Harness h(o);

    // The unedited files load: the edits start from good data.
    for (const Seed& s : seeds) EXPECT_EQ(feed(h, dir, s.kind, s.text, 0), "") << s.name;

    testsupport::Mutator m(seed);
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(seconds);
    uint64_t inputs = 0, loaded = 0;
    while ((maxInputs == 0 || inputs < maxInputs) && std::chrono::steady_clock::now() < deadline) {
        const Seed& s = seeds[m.below(seeds.size())];
        const std::string text = m.mutate(s.text, texts);
        ++inputs;
        std::string err;
        try {
            err = feed(h, dir, s.kind, text, inputs);
        } catch (const std::exception& e) {
            const fs::path path = fs::temp_directory_path() / ("stuntbike-fuzz-fault-" + std::to_string(inputs) + ".json");
            keep(path, text);
            ADD_FAILURE() << "input " << inputs << " (from " << s.name << ") threw " << e.what()
                          << "; kept in " << path;
            continue;
        }
        if (err.empty()) ++loaded;
        else EXPECT_NE(err, "(no reason)") << "input " << inputs << " from " << s.name;
        // Nothing the readers built stays behind.
        ASSERT_EQ(h.world().objectCount(), 0u) << "input " << inputs << " from " << s.name;
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    RecordProperty("inputs", static_cast<int>(inputs));
    RecordProperty("loaded", static_cast<int>(loaded));
    std::cout << "[ fuzz ] " << inputs << " inputs in " << secs << " s (" << loaded
              << " loaded, the rest failed cleanly)" << std::endl;
    EXPECT_GT(inputs, 0u);
    fs::remove_all(dir);
}

}  // namespace
