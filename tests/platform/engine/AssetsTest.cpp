#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <stb_image.h>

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

// Every image the game's data names (scenes, templates, courses) is there:
// in the assets folder or drawn by the build, and readable as a picture.
TEST(AssetPaths, EveryNamedSpriteIsAnImage) {
    engine::Assets assets(STUNTBIKE_ASSETS_DIR);
    assets.addSearchRoot(STUNTBIKE_GENERATED_ASSETS_DIR);
    const std::regex named("\"((sprites|textures)/[^\"]+\\.(png|jpg))\"");
    std::set<std::string> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(STUNTBIKE_ASSETS_DIR)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it)
            paths.insert((*it)[1].str());
    }
    EXPECT_FALSE(paths.empty());
    for (const std::string& p : paths) {
        const auto file = assets.resolve(p);
        int w = 0, h = 0, n = 0;
        EXPECT_TRUE(!file.empty() && stbi_info(file.c_str(), &w, &h, &n) && w > 0 && h > 0) << p;
    }
}
