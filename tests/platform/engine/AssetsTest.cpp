#include <gtest/gtest.h>

#include <fstream>

#include "engine/Assets.h"
#include "testing/Harness.h"

namespace {

class JsonFiles : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path write(const std::string& text) {
        auto p = dir / ("f" + std::to_string(n++) + ".json");
        std::ofstream(p) << text;
        return p;
    }
    std::filesystem::path dir = engine::testing::makeTempDir("stuntbike-json");
    int n = 0;
};

TEST_F(JsonFiles, ReadsPlainAndCommentedJsonAlike) {
    const char* plain = R"({"a": 1, "b": 2.5, "c": [true, null, "x"], "d": {"e": -3}, "big": 18446744073709551615})";
    const char* commented = "// a scene\n{\"a\": 1, /* inline */ \"b\": 2.5, \"c\": [true, null, \"x\"], \"d\": {\"e\": -3}, \"big\": 18446744073709551615}";
    std::string err;
    const auto a = engine::readJsonFile(write(plain), err);
    const auto b = engine::readJsonFile(write(commented), err);
    EXPECT_TRUE(err.empty()) << err;
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a["a"].is_number_integer());  // whole numbers stay whole for int fields
    EXPECT_TRUE(a["b"].is_number_float());
    EXPECT_EQ(a["d"]["e"].get<int>(), -3);
    EXPECT_EQ(a["big"].get<uint64_t>(), 18446744073709551615ull);
    EXPECT_TRUE(a["c"][1].is_null());
}

TEST_F(JsonFiles, BrokenTextNamesTheFileAndWhere) {
    std::string err;
    const auto f = write("{\n  \"a\": 1,\n  \"b\": \n}");
    EXPECT_TRUE(engine::readJsonFile(f, err).is_null());
    EXPECT_NE(err.find(f.string()), std::string::npos) << err;
    EXPECT_NE(err.find("line 4"), std::string::npos) << err;
    err.clear();
    EXPECT_TRUE(engine::readJsonFile(dir / "missing.json", err).is_null());
    EXPECT_NE(err.find("cannot open"), std::string::npos);
}

TEST(AssetPaths, StayInsideTheAssetsFolders) {
    engine::Assets a("/game/assets");
    EXPECT_EQ(a.resolve("scenes/GamePlay.json"), std::filesystem::path("/game/assets/scenes/GamePlay.json"));
    EXPECT_TRUE(a.resolve("../etc/passwd").empty());
    EXPECT_TRUE(a.resolve("scenes/../../x").empty());
    EXPECT_TRUE(a.resolve("/etc/passwd").empty());
    EXPECT_TRUE(a.resolve("").empty());
}

}  // namespace
