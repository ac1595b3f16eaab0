// libFuzzer driver for the asset readers (built with clang only, see
// CMakeLists.txt here). The first byte of an input picks the reader, the rest
// is the file. New inputs come from the game's own files through the same
// mutator as the seeded test, and from libFuzzer's own edits. Run:
//   build-fuzz/tests/fuzz/asset_reader_fuzzer -max_total_time=600 -max_len=262144 CORPUS_DIR
// A reader that throws anything but its load error, crashes or hangs is found.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <spdlog/spdlog.h>

#include "foundation/GameTypes.h"
#include "fuzz/AssetInputs.h"
#include "support/Mutator.h"
#include "testing/Harness.h"

namespace {

namespace fs = std::filesystem;
using namespace fuzzsupport;

struct State {
    fs::path dir;
    std::unique_ptr<engine::testing::Harness> harness;
    std::vector<Seed> seeds;
    std::vector<std::string> texts;
    uint64_t n = 0;
};

State& state() {
    static State* s = [] {
        auto* st = new State;
        spdlog::set_level(spdlog::level::off);
        st->dir = engine::testing::makeTempDir("stuntbike-libfuzzer");
        fs::copy(STUNTBIKE_ASSETS_DIR, st->dir, fs::copy_options::recursive);
        fs::create_directories(st->dir / "fuzz");
        engine::testing::Harness::Options o;
        o.assetsDir = st->dir;
        o.registerTypes = registerGameTypes;
        st->harness = std::make_unique<engine::testing::Harness>(o);
        st->seeds = seedFiles(STUNTBIKE_ASSETS_DIR);
        for (auto& sd : st->seeds) st->texts.push_back(sd.text);
        return st;
    }();
    return *s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    State& s = state();
    const Kind kind = static_cast<Kind>(data[0] % 4);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string err = feed(*s.harness, s.dir, kind, text, ++s.n);
    if (err == "(no reason)") __builtin_trap();  // a failure must say why
    return 0;
}

// Half the time, a fresh edit of one of the game's files; else libFuzzer's own.
extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    State& s = state();
    testsupport::Mutator m(seed);
    if (size < 2 || m.below(2)) {
        const Seed& sd = s.seeds[m.below(s.seeds.size())];
        std::string out(1, static_cast<char>(sd.kind));
        out += m.mutate(sd.text, s.texts);
        if (out.size() > maxSize) out.resize(maxSize);
        std::copy(out.begin(), out.end(), data);
        return out.size();
    }
    return LLVMFuzzerMutate(data, size, maxSize);
}
