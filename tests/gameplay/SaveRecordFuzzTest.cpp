// Random mutations of saved records: reading one never crashes or throws,
// and a record that is taken always lies within the course it belongs to.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "gameplay/SaveManager.h"
#include "gameplay/Spawner.h"
#include "support/Mutator.h"

namespace {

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
    // Splices take pieces of the other records, so their keys turn up in odd places.
    testsupport::Mutator m(20261223);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int taken = 0, tried = 0;
    for (; tried < 200000 && std::chrono::steady_clock::now() < until; ++tried) {
        std::string text = seeds[static_cast<size_t>(tried) % seeds.size()];
        // Mutations pile up now and then, so deeper damage is reached too.
        for (int depth = 1 + tried % 3; depth > 0; --depth) text = m.mutate(text, seeds);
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
    std::cout << "[ fuzz ] " << tried << " saved records, " << taken << " taken\n";
    ::testing::Test::RecordProperty("inputs", tried);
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
