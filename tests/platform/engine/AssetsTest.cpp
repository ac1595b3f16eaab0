/*
 * Checks how asset files are found and read, from JSON text up to whole scenes, templates and
 * courses. The small tests call the JSON reader and the path resolver directly, while one scans
 * the real assets folder for picture names and resolves each. The last test is a table: each case
 * builds a throwaway assets folder with one bad file in it, starts a harness on that folder and
 * loads through the chosen reader. Errors come back as text in a string the caller passes in, and
 * the tests search that text for the parts a person needs to find the mistake.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <stb_image.h>

#include "engine/Assets.h"
#include "testing/Harness.h"

namespace {

// Gives each test its own temporary folder, since gtest makes a new fixture object per test, and
// removes it with everything written there.
class JsonFiles : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path write(const std::string& text) {
        // The counter gives f0.json, f1.json and so on, so a second write in the same test does
        // not replace the first file.
        auto p = dir / ("f" + std::to_string(n++) + ".json");
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(p) << text;
        return p;
    }
    std::filesystem::path dir = engine::testing::makeTempDir("stuntbike-json");
    int n = 0;
};

TEST_F(JsonFiles, ReadsPlainAndCommentedJsonAlike) {
    const char* plain = R"({"a": 1, "b": 2.5, "c": [true, null, "x"], "d": {"e": -3}, "big": 18446744073709551615})";
    // Written with escapes because the // comment needs a real newline to end it; without one the
    // whole object would be part of the comment.
    const char* commented = "// a scene\n{\"a\": 1, /* inline */ \"b\": 2.5, \"c\": [true, null, \"x\"], \"d\": {\"e\": -3}, \"big\": 18446744073709551615}";
    std::string err;
    const auto a = engine::readJsonFile(write(plain), err);
    const auto b = engine::readJsonFile(write(commented), err);
    EXPECT_TRUE(err.empty()) << err;
    EXPECT_EQ(a, b);
    EXPECT_TRUE(a["a"].is_number_integer());  // whole numbers stay whole for int fields
    EXPECT_TRUE(a["b"].is_number_float());
    EXPECT_EQ(a["d"]["e"].get<int>(), -3);
    // This is 2^64 - 1, the largest uint64_t. A double would round it to 2^64, so the check fails
    // if whole numbers pass through floating point.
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
    // One step down and two up ends at /game/x, outside the root, so looking only for a leading
    // ".." would not be enough.
    EXPECT_TRUE(a.resolve("scenes/../../x").empty());
    // Joining with an absolute path drops the left side in std::filesystem, so a plain join would
    // give /etc/passwd itself.
    EXPECT_TRUE(a.resolve("/etc/passwd").empty());
    EXPECT_TRUE(a.resolve("").empty());
}

}  // namespace

// Every image the game's data names (scenes, templates, courses) is there:
// in the assets folder or drawn by the build, and readable as a picture.
TEST(AssetPaths, EveryNamedSpriteIsAnImage) {
    engine::Assets assets(STUNTBIKE_ASSETS_DIR);
    assets.addSearchRoot(STUNTBIKE_GENERATED_ASSETS_DIR);
    // Group 1 is the path without its quotes. Excluding quotes inside it keeps a match within one
    // JSON string.
    const std::regex named("\"((sprites|textures)/[^\"]+\\.(png|jpg))\"");
    std::set<std::string> paths;
    for (const auto& e : std::filesystem::recursive_directory_iterator(STUNTBIKE_ASSETS_DIR)) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path());
        // The extra brackets round the first iterator keep this from being parsed as a function
        // declaration.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The files are searched as raw text, so a name inside a comment counts too. The iterator
        // points into text and named, which must both outlive it.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it)
            paths.insert((*it)[1].str());
    }
    // With no names found the loop below would check nothing and still pass.
    EXPECT_FALSE(paths.empty());
    for (const std::string& p : paths) {
        const auto file = assets.resolve(p);
        int w = 0, h = 0, n = 0;
        // stbi_info reads the size and format without decoding the pixels. The empty test comes
        // first so that an unresolved path is never opened.
        EXPECT_TRUE(!file.empty() && stbi_info(file.c_str(), &w, &h, &n) && w > 0 && h > 0) << p;
    }
}

#include <sys/stat.h>

#include "course/CourseData.h"
#include "engine/SceneManager.h"

namespace {

// Bad asset files, through each reader that meets them in the game: the
// scene list, scenes (and the templates they name), templates and courses.
// Every one is an error naming the file and the JSON path, never a crash,
// an abort or a hang.
TEST(AssetFiles, BadFilesAreLoadErrorsNamingTheFileAndWhere) {
    enum class Reader { BuildList, Scene, Template, Course };
    enum class Make { Text, Folder, Fifo, Huge };
    struct Case {
        const char* what;
        // The reader that is called, which need not be the one the bad file belongs to: a scene
        // can be started to reach a broken template.
        Reader reader;
        const char* file;  // under the assets folder
        Make make;
        std::string text;
        // Each part is searched for separately, so their order in the message is not checked.
        std::vector<std::string> expect;  // parts of the message
    };
    // The brackets balance, so this is valid JSON and only its depth can be refused.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    // Wraps inner from the inside out: nested(2, X) is an N holding an N holding X.
    auto nested = [](int levels, const std::string& inner) {
        std::string s = inner;
        for (int i = 0; i < levels; ++i) s = R"({"name": "N", "children": [)" + s + "]}";
        return s;
    };
    // 1e400 is beyond a double (about 1.8e308). 1e39 fits a double but not a float (about 3.4e38),
    // so it tests the field's own range, and its expected path stops at the field with no index.
    const Case cases[] = {
        {"a number beyond a double in a scene", Reader::Scene, "scenes/S.json", Make::Text,
         R"({"objects": [{"name": "A", "position": [0, 1e400, 0]}]})",
         {"S.json: /objects/0/position/1: ", "number out of range: 1e400"}},
        {"the same with comments in the file", Reader::Scene, "scenes/S.json", Make::Text,
         "// x\n{\"objects\": [{\"name\": \"A\", \"position\": [0, 0, -1e400]}]}",
         {"S.json: /objects/0/position/2: ", "number out of range: -1e400"}},
        {"a number beyond a float in a field", Reader::Scene, "scenes/S.json", Make::Text,
         R"({"objects": [{"name": "A", "scale": [1, 1e39, 1]}]})",
         {"S.json: /objects/0/scale: ", "number out of range"}},
        {"a number beyond a double in a template", Reader::Template, "templates/T.json", Make::Text,
         R"({"name": "T", "components": [{"type": "BoxCollider", "fields": {"size": [1, 1, 1e999]}}]})",
         {"T.json: /components/0/fields/size/2: ", "number out of range: 1e999"}},
        {"a number beyond a double in a course", Reader::Course, "courses/C.json", Make::Text,
         R"({"pieces": [{"type": "spawn", "name": "S", "position": [1e400, 0, 0]}]})",
         {"C.json: /pieces/0/position/0: ", "number out of range"}},
        {"a number beyond a double in the build list", Reader::BuildList, "scenes/build.json",
         Make::Text, R"({"scenes": ["A", 1e400]})", {"build.json: /scenes/1: ", "number out of range"}},
        {"a scene of null", Reader::Scene, "scenes/S.json", Make::Text, "null",
         {"S.json: /: ", "a scene file is an object"}},
        {"a template of null", Reader::Template, "templates/T.json", Make::Text, " null ",
         {"T.json: /: ", "a template is one object entry"}},
        {"a course of null", Reader::Course, "courses/C.json", Make::Text, "null",
         {"C.json: /: ", "a course file is an object"}},
        {"a build list of null", Reader::BuildList, "scenes/build.json", Make::Text, "null",
         {"build.json: /: ", "expected"}},
        {"deep nesting in a course piece's components", Reader::Course, "courses/C.json", Make::Text,
         R"({"pieces": [{"type": "spawn", "name": "S", "components": [)" + deep + "]}]}",
         {"C.json: /pieces/0/components/0/0/", "nested deeper than 256 levels"}},
        {"deep nesting in a template", Reader::Template, "templates/T.json", Make::Text,
         R"({"name": "T", "comment": )" + deep + "}", {"T.json: /comment/0/0/", "nested deeper"}},
        {"objects nested deeper than allowed, counted through a template", Reader::Scene,
         "scenes/S.json", Make::Text,
         R"({"objects": [)" + nested(60, R"({"template": "templates/deep.json"})") + "]}",
         {"deep.json: /children/0/", "objects nested too deeply"}},
        {"a template path that is a folder", Reader::Scene, "templates/T.json", Make::Folder, "",
         {"S.json: /objects/0/template: ", "T.json: is a folder, not a file"}},
        {"a template path that is a pipe", Reader::Template, "templates/T.json", Make::Fifo, "",
         {"T.json: is a pipe, not a file"}},
        {"a course that is a folder", Reader::Course, "courses/C.json", Make::Folder, "",
         {"C.json: is a folder, not a file"}},
        {"a build list that is a pipe", Reader::BuildList, "scenes/build.json", Make::Fifo, "",
         {"build.json: is a pipe, not a file"}},
        {"a scene too large to be one", Reader::Scene, "scenes/S.json", Make::Huge, "",
         {"S.json: larger than the 64 MiB limit"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto dir = engine::testing::makeTempDir("stuntbike-badassets");
        for (const char* sub : {"scenes", "templates", "courses"}) std::filesystem::create_directories(dir / sub);
        // Ten wrappers round a leaf. The scene that names this file adds 60 above it, and the
        // error is expected inside deep.json, so depth must carry over from scene to template.
        std::ofstream(dir / "templates" / "deep.json") << nested(10, R"({"name": "Leaf"})");
        if (c.reader == Reader::Scene) {
            std::ofstream(dir / "scenes" / "build.json") << R"({"scenes": ["S"]})";
            // When the bad file is a template, the scene itself is sound and names it, so the
            // error has to come up through the scene load. The std::string makes this compare
            // text, not pointers.
            if (std::string(c.file) != "scenes/S.json")
                std::ofstream(dir / "scenes" / "S.json") << R"({"objects": [{"template": "templates/T.json"}]})";
        }
        const auto file = dir / c.file;
        switch (c.make) {
            case Make::Text: std::ofstream(file, std::ios::binary) << c.text; break;
            case Make::Folder: std::filesystem::create_directories(file); break;
            // Nothing opens the writing end, so a reader that simply opened the pipe would wait
            // for ever; its type has to be checked first.
            case Make::Fifo: ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); break;
            case Make::Huge:  // sparse: takes no room on the disk
                std::ofstream(file) << "{}";
                // One byte over is the smallest size that must be refused.
                std::filesystem::resize_file(file, engine::kMaxAssetFileBytes + 1);
                break;
        }
        engine::testing::Harness::Options o;
        o.assetsDir = dir;
        // Made anew for each case, after its files are in place, so nothing loaded for an earlier
        // case can answer for this one.
        engine::testing::Harness h(o);
        std::string err;
        bool ok = false;
        switch (c.reader) {
            case Reader::BuildList: ok = h.world().scenes().loadBuildList(err); break;
            case Reader::Scene:
                ok = h.world().scenes().start("S", &err);
                // A failed start must leave no objects behind, not even those that come before the
                // bad entry.
                EXPECT_EQ(h.world().objectCount(), 0u);
                break;
            case Reader::Template: ok = h.world().assets().load<engine::Template>(c.file, err) != nullptr; break;
            case Reader::Course: ok = h.world().assets().load<course::CourseData>(c.file, err) != nullptr; break;
        }
        // EXPECT rather than ASSERT, so the message is still checked, the folder removed and the
        // next case run.
        EXPECT_FALSE(ok);
        for (const std::string& part : c.expect) EXPECT_NE(err.find(part), std::string::npos) << err;
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
