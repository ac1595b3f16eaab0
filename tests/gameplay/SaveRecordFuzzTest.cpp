// Random mutations of saved records: reading one never crashes or throws,
// and a record that is taken always lies within the course it belongs to.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "gameplay/SaveManager.h"
#include "gameplay/Spawner.h"

namespace {

// Small byte- and token-level mutator, seeded so a failure can be replayed.
class Mutator {
public:
    explicit Mutator(uint64_t seed) : rng_(seed) {}

    std::string mutate(std::string s) {
        const int edits = 1 + pick(4);
        for (int i = 0; i < edits; ++i) {
            const size_t at = s.empty() ? 0 : static_cast<size_t>(pick(static_cast<int>(s.size())));
            switch (pick(7)) {
                case 0:  // flip a byte
                    if (!s.empty()) s[at] = static_cast<char>(pick(256));
                    break;
                case 1:  // drop a run
                    if (!s.empty()) s.erase(at, 1 + static_cast<size_t>(pick(8)));
                    break;
                case 2:  // insert a token
                    s.insert(at, kTokens[static_cast<size_t>(pick(static_cast<int>(kTokens.size())))]);
                    break;
                case 3:  // replace a number with an extreme one
                    replaceNumber(s, at);
                    break;
                case 4:  // duplicate a run
                    if (!s.empty()) s.insert(at, s.substr(at, 1 + static_cast<size_t>(pick(16))));
                    break;
                case 5:  // cut off
                    s.resize(at);
                    break;
                default:  // swap two bytes
                    if (s.size() > 1) std::swap(s[at], s[static_cast<size_t>(pick(static_cast<int>(s.size())))]);
                    break;
            }
        }
        return s;
    }

private:
    int pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    void replaceNumber(std::string& s, size_t from) {
        const size_t b = s.find_first_of("-0123456789", from);
        if (b == std::string::npos) return;
        const size_t e = s.find_first_not_of("-+.eE0123456789", b);
        s.replace(b, (e == std::string::npos ? s.size() : e) - b,
                  kNumbers[static_cast<size_t>(pick(static_cast<int>(kNumbers.size())))]);
    }

    std::mt19937_64 rng_;
    inline static const std::vector<std::string> kTokens = {
        "{", "}", "[", "]", ",", ":", "\"", "null", "true", "NaN", "Infinity", "\"_Position\":",
        "\"LevelTime\":", "\"CheckPointCounter\":", "{\"x\": 1}", "\\u0000", "1e999", "-0"};
    inline static const std::vector<std::string> kNumbers = {
        "0",      "-1",     "3e38",     "-3e38",   "1e39",    "1e308", "-1e308", "2147483647",
        "2147483648", "-2147483649", "9223372036854775807", "18446744073709551616", "1e-45", "-1000",
        "86400",  "86400.5", "-0.0",    "0.5",     "4.9e-324"};
};

TEST(SaveRecordFuzz, MutatedRecordsNeverCrashAndATakenRecordIsAlwaysInBounds) {
    RideArea area;
    area.min = {-200.f, -120.f, -150.f};
    area.max = {200.f, 150.f, 900.f};
    area.checkpoints = 6;
    const std::vector<std::string> seeds = {
        R"({"_Position": {"x": 5.0, "y": 1.0, "z": 40.0}, "_Rotation": {"x": 0.0, "y": 90.0, "z": 0.0},
            "CheckPointCounter": 2, "LevelTime": 30.5})",
        R"({"CheckPointCounter": 1, "LevelTime": 12})",
        R"({"_Position": {"x": -199, "y": 149, "z": 899}})",
        "{}",
    };
    const auto level = spdlog::get_level();
    spdlog::set_level(spdlog::level::off);  // each bad record logs; thousands of them say nothing
    Mutator m(20261223);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int taken = 0, tried = 0;
    for (; tried < 200000 && std::chrono::steady_clock::now() < until; ++tried) {
        std::string text = seeds[static_cast<size_t>(tried) % seeds.size()];
        // Mutations pile up now and then, so deeper damage is reached too.
        for (int depth = 1 + tried % 3; depth > 0; --depth) text = m.mutate(text);
        std::optional<SavedRecord> r;
        ASSERT_NO_THROW(r = SaveManager::readRecord(text, area)) << text;
        if (!r) continue;
        ++taken;
        SCOPED_TRACE(text);
        ASSERT_TRUE(area.contains(r->position));
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(std::isfinite(r->rotation[i]));
            ASSERT_LE(std::fabs(r->rotation[i]), 180.f);
        }
        ASSERT_GE(r->counter, 0);
        ASSERT_LE(r->counter, area.checkpoints);
        ASSERT_TRUE(std::isfinite(r->levelTime));
        ASSERT_GE(r->levelTime, 0.f);
        ASSERT_LE(r->levelTime, SaveManager::kMaxLevelTime);
    }
    spdlog::set_level(level);
    // The mutations must leave some records readable, or the bounds above were never checked.
    EXPECT_GT(taken, 20) << "of " << tried;
    EXPECT_GT(tried - taken, 20);
}

TEST(SaveRecordFuzz, ReadRecordKeepsWhatIsSoundAtTheEdges) {
    RideArea area;
    area.min = {-10.f, -10.f, -10.f};
    area.max = {10.f, 10.f, 50.f};
    area.checkpoints = 3;
    std::string why;
    auto r = SaveManager::readRecord(
        R"({"_Position": {"x": 5, "y": 1, "z": 40}, "_Rotation": {"x": 0, "y": 450, "z": -190},
            "CheckPointCounter": 3, "LevelTime": 30.5})",
        area, &why);
    ASSERT_TRUE(r) << why;
    EXPECT_EQ(r->position, engine::Vec3(5.f, 1.f, 40.f));
    EXPECT_NEAR(r->rotation.y, 90.f, 1e-3f);
    EXPECT_NEAR(r->rotation.z, 170.f, 1e-3f);
    EXPECT_EQ(r->counter, 3);
    EXPECT_EQ(r->levelTime, 30.5f);
    // One checkpoint more than the course has: the count goes, the rest stays.
    r = SaveManager::readRecord(R"({"_Position": {"x": 5, "y": 1, "z": 40}, "CheckPointCounter": 4})",
                                area, &why);
    ASSERT_TRUE(r) << why;
    EXPECT_EQ(r->counter, 0);
    EXPECT_EQ(r->position, engine::Vec3(5.f, 1.f, 40.f));
    // Just outside the area: the ride starts at the course start.
    EXPECT_FALSE(SaveManager::readRecord(R"({"_Position": {"x": 10.01, "y": 1, "z": 40}})", area, &why));
    EXPECT_NE(why.find("off the course"), std::string::npos) << why;
}

}  // namespace
