// Course themes: the shipped files, bad files, and what a theme does to a
// built course (materials, sun, fog, sky, scenery) or, when it cannot be
// read, that the course keeps its plain look.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "course/CourseBuilder.h"
#include "course/CourseData.h"
#include "course/Theme.h"
#include "course/ThemeDresser.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "physics/Collider.h"
#include "render/InstancedMeshes.h"
#include "render/Light.h"
#include "render/MeshRenderer.h"
#include "render/RenderSettings.h"
#include "testing/Harness.h"

namespace {

using engine::testing::Harness;
using nlohmann::json;

const char* const kThemes[] = {"canyon", "harbour", "forest", "snow", "city"};

// An empty theme leaves the key out altogether, which is a different case from naming a theme that
// cannot be read. The pieces cover three sources of material: Road names one from the course's
// list, Up has none and Own carries its own inline.
json course(const std::string& theme) {
    json j = json::parse(R"({
      "name": "Themed",
      "materials": {"road": {"color": "#4a4e55"}},
      "pieces": [
        {"type": "spawn", "name": "Spawn", "position": [0, 0.6, 0]},
        {"type": "platform", "name": "Road", "size": [12, 1, 80], "material": "road"},
        {"type": "ramp", "name": "Up", "position": [0, 0, 80], "width": 12, "length": 20, "height": 3},
        {"type": "platform", "name": "Own", "position": [0, 3, 100], "size": [12, 1, 40],
         "material": {"color": "#ff00ff"}},
        {"type": "finish", "name": "Finish", "position": [0, 3, 130]}
      ]})");
    if (!theme.empty()) j["theme"] = theme;
    return j;
}

// Failures are recorded but the test goes on, so callers must check for null before using the
// course.
engine::GameObject* build(Harness& h, const json& j) {
    std::string err;
    auto data = course::CourseData::parse(j, "courses/themed.json", err);
    EXPECT_NE(data, nullptr) << err;
    if (!data) return nullptr;
    engine::GameObject* root = course::BuildCourse(h.world(), data, nullptr, err);
    EXPECT_NE(root, nullptr) << err;
    return root;
}

// The piece must be findable from the root by name and have its MeshRenderer on the same object,
// as nothing is checked on the way. The reference is good only while the course exists.
const render::Material& materialOf(engine::GameObject& root, const char* piece) {
    return root.transform().Find(piece)->gameObject().GetComponent<render::MeshRenderer>()->material;
}

TEST(Theme, EveryShippedThemeReadsWithSkiesGroundPropsAndTexturedRoad) {
    Harness h;
    for (const char* name : kThemes) {
        SCOPED_TRACE(name);
        std::string err;
        auto t = h.world().assets().load<course::Theme>(course::themePath(name), err);
        ASSERT_NE(t, nullptr) << err;
        EXPECT_GE(t->skies.size(), 2u);
        EXPECT_TRUE(t->hasGround);
        EXPECT_FALSE(t->props.empty());
        for (const char* role : {"road", "ramp", "kicker", "rail"}) {
            // Stops the test before at() would throw on a missing role.
            ASSERT_TRUE(t->materials.count(role)) << role;
            EXPECT_FALSE(t->materials.at(role).mainTexture.empty()) << role;
        }
        // Every texture it names is made by the build.
        auto check = [&](const render::Material& m) {
            // A material without a texture is allowed here and passes; a named one must exist as a
            // file once resolved against the assets folder.
            if (!m.mainTexture.empty()) {
                EXPECT_TRUE(std::filesystem::exists(h.world().assets().resolve(m.mainTexture))) << m.mainTexture;
            }
        };
        for (auto& s : t->skies) check(s);
        for (auto& [k, m] : t->materials) check(m);
        check(t->ground);
        for (auto& p : t->props)
            for (auto& m : p.materials) check(m);
    }
}

TEST(Theme, BadDataIsAnErrorNamingTheFileAndThePath) {
    struct Case {
        const char* what;
        json theme;
        // A piece of text that must occur somewhere in the error, mostly the JSON path of the bad
        // value.
        const char* expect;
    };
    // In these nested braces a list made up only of pairs that start with a string becomes an
    // object, and other lists become arrays. So {{"seed", -4}} is an object with one key, {3} is
    // an array, and the extra pair of braces under "props" makes a list holding one prop object.
    const Case cases[] = {
        {"not an object", json::array(), "a theme is a JSON object"},
        {"unknown key", {{"colour", 1}}, "unknown key 'colour'"},
        {"bad sun colour", {{"sun", {{"color", "#12"}}}}, "/sun/color"},
        {"sun too bright", {{"sun", {{"intensity", 1e9}}}}, "/sun/intensity: must lie within"},
        {"no skies in the list", {{"skies", json::array()}}, "/skies: expected a list of sky materials"},
        {"a sky that is not a material", {{"skies", {3}}}, "/skies/0"},
        {"unknown material role", {{"materials", {{"floor", json::object()}}}}, "/materials/floor: unknown key"},
        {"unknown prop shape", {{"props", {{{"shape", "dragon"}}}}}, "/props/0/shape: unknown prop shape 'dragon'"},
        {"scale upside down", {{"props", {{{"shape", "rock"}, {"scale", {3, 1}}}}}}, "/props/0/scale"},
        {"bad placement", {{"props", {{{"shape", "rock"}, {"placement", "sky"}}}}}, "/props/0/placement"},
        {"band inside out", {{"props", {{{"shape", "rock"}, {"minDistance", 50}, {"maxDistance", 10}}}}},
         "/props/0/maxDistance"},
        {"negative seed", {{"seed", -4}}, "/seed"},
        {"ground tile of nothing", {{"ground", {{"tile", 0}}}}, "/ground/tile"},
    };
    Harness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string err;
        EXPECT_EQ(course::Theme::parse(c.theme, "themes/bad.json", err), nullptr);
        // Searching backwards from position 0 can only match at the very start, so this demands
        // that the message begins with the file name.
        EXPECT_EQ(err.rfind("themes/bad.json", 0), 0u) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    }
    // An empty theme is the defaults: no ground, no props, the sky's fog.
    std::string err;
    auto t = course::Theme::parse(json::object(), "themes/empty.json", err);
    ASSERT_NE(t, nullptr) << err;
    EXPECT_FALSE(t->hasGround);
    EXPECT_TRUE(t->props.empty());
    EXPECT_TRUE(t->skies.empty());
    // An alpha of 0 marks the fog colour as not set by the theme.
    EXPECT_EQ(t->fogColor.a, 0.f);
    EXPECT_EQ(t->seed, 1u);
    // Names that are not plain words never reach the file system.
    for (const char* bad : {"", "../secret", "a/b", "snow.json"}) EXPECT_EQ(course::themePath(bad), "") << bad;
    EXPECT_EQ(course::themePath("snow"), "themes/snow.json");
}

TEST(Theme, AppliedThemeDressesPiecesLightFogSkyAndBuildsScenery) {
    Harness h;
    // The light has to exist before the course is built: the theme is applied during the build,
    // and the checks below run without a frame in between.
    auto* sunObj = h.world().CreateGameObject("Sun");
    auto* sun = sunObj->AddComponent<render::Light>();
    auto& settings = h.world().system<render::RenderSettings>();
    // Taken before the build changes it, to compare with once the course is gone.
    const auto plainFog = settings.fogColor;
    engine::GameObject* root = build(h, course("canyon"));
    ASSERT_NE(root, nullptr);
    std::string err;
    // The expected values come from the theme file itself, so retuning its colours or fog does not
    // break this test.
    auto theme = h.world().assets().load<course::Theme>("themes/canyon.json", err);
    ASSERT_NE(theme, nullptr) << err;

    // A piece naming the course's "road" and one with no material take the
    // theme's; the piece with its own inline material keeps it.
    EXPECT_EQ(materialOf(*root, "Road").mainTexture, theme->materials.at("road").mainTexture);
    EXPECT_EQ(materialOf(*root, "Up").mainTexture, theme->materials.at("ramp").mainTexture);
    // The inline #ff00ff is full red and blue without green, which gives 1, 0, 1 and an alpha of
    // 1.
    EXPECT_EQ(materialOf(*root, "Own").color, (engine::Color{1, 0, 1, 1}));
    EXPECT_TRUE(materialOf(*root, "Own").mainTexture.empty());

    EXPECT_EQ(sun->color, theme->sunColor);
    EXPECT_FLOAT_EQ(sun->intensity, theme->sunIntensity);
    EXPECT_FLOAT_EQ(settings.fogDistance, theme->fogDistance);
    // Of the theme's skies, the first is the one shown right after the build.
    EXPECT_EQ(settings.skybox.color, theme->skies.front().color);

    auto* dresser = root->GetComponent<course::ThemeDresser>();
    ASSERT_NE(dresser, nullptr);
    EXPECT_EQ(dresser->skies().size(), theme->skies.size());
    engine::Transform* scenery = root->transform().Find("Scenery");
    ASSERT_NE(scenery, nullptr);
    auto* inst = scenery->gameObject().GetComponent<render::InstancedMeshes>();
    ASSERT_NE(inst, nullptr);
    EXPECT_GT(inst->instanceCount(), 100u);
    // The fixed pieces add 2 * 2 + 2 = 6 instances, so 500 props would make 506. Adding or
    // removing such a piece changes this sum.
    EXPECT_EQ(dresser->propCount() + 2 * 2 + 2, inst->instanceCount()) << "props, two stands of two parts, the arch";
    // Scenery is for looking at: nothing in it collides.
    EXPECT_TRUE(scenery->gameObject().GetComponentsInChildren<engine::Collider>(true).empty());
    // Each batch's bounds hold its copies (the middle of each copy's mesh).
    for (const auto& b : inst->batches)
        for (const glm::mat4& m : *b.transforms) {
            // Starting inside out lets the first vertex set both corners. Their midpoint is then
            // moved by the copy's transform, and the 1e-3 margin in the comparison absorbs
            // rounding.
            engine::Vec3 lo(1e30f), hi(-1e30f);
            for (const engine::Vec3& v : b.mesh->positions) lo = glm::min(lo, v), hi = glm::max(hi, v);
            const engine::Vec3 p(m * engine::Vec4((lo + hi) * 0.5f, 1.f));
            EXPECT_TRUE(glm::all(glm::greaterThanEqual(p, b.boundsMin - 1e-3f)) &&
                        glm::all(glm::lessThanEqual(p, b.boundsMax + 1e-3f)));
        }

    // The course going puts the scene's fog back.
    h.world().Destroy(root);
    // Destroy takes effect with the frame, not at the call, so the fog is put back only once this
    // frame has run.
    h.frames(1);
    EXPECT_EQ(settings.fogColor, plainFog);
    EXPECT_EQ(settings.fogDistance, 0.f);
}

TEST(Theme, AThemeThatCannotBeReadLeavesThePlainLook) {
    // An assets folder with a broken theme file next to the missing one.
    const auto dir = std::filesystem::temp_directory_path() / ("sb-theme-" + std::to_string(::getpid()));
    // The process id in the folder's name keeps test runs going on at the same time out of each
    // other's files.
    std::filesystem::create_directories(dir / "themes");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a harness reads it. This file breaks off in mid-list and fails as JSON; the next one
    // is valid JSON and fails only when its prop shape is looked up.
    std::ofstream(dir / "themes" / "broken.json") << "{\"skies\": [";
    std::ofstream(dir / "themes" / "wrong.json") << R"({"props": [{"shape": "dragon"}]})";
    Harness::Options o;
    o.assetsDir = dir;
    struct Case {
        const char* theme;
        const char* expect;
    };
    // The four cases fail at different stages: no such file, text that is not JSON, content that
    // is not a valid theme, and a name refused before it becomes a path.
    const Case cases[] = {{"nowhere", "nowhere.json"}, {"broken", "broken.json"}, {"wrong", "dragon"},
                          {"../up", "not a theme name"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theme);
        // Each case gets its own world, so the render settings start afresh and nothing from the
        // previous theme can reach them.
        Harness h(o);
        auto& settings = h.world().system<render::RenderSettings>();
        const render::Material skyBefore = settings.skybox;
        engine::GameObject* root = build(h, course(c.theme));
        ASSERT_NE(root, nullptr) << "the course is still built";
        // The dresser is there even though the theme failed, and it is where the reason can be
        // read; the build itself reports success.
        auto* dresser = root->GetComponent<course::ThemeDresser>();
        ASSERT_NE(dresser, nullptr);
        EXPECT_NE(dresser->error.find(c.expect), std::string::npos) << dresser->error;
        EXPECT_TRUE(dresser->skies().empty());
        EXPECT_EQ(root->transform().Find("Scenery"), nullptr);
        // This is the course's own road colour #4a4e55, each hex pair divided by 255: 0x4a is 74,
        // or about 0.29.
        EXPECT_EQ(materialOf(*root, "Road").color, (engine::Color{0x4a / 255.f, 0x4e / 255.f, 0x55 / 255.f, 1}));
        EXPECT_TRUE(materialOf(*root, "Road").mainTexture.empty());
        EXPECT_EQ(settings.skybox.color, skyBefore.color);
        EXPECT_EQ(settings.fogColor.a, 0.f);
        // Runs the dresser with its list of skies empty, which must not upset a frame.
        h.frames(2);  // and it rides on
    }
    // No theme at all: no dresser.
    Harness h(o);
    engine::GameObject* root = build(h, course(""));
    ASSERT_NE(root, nullptr);
    // This is how a course without a theme is told from one whose theme failed, where the dresser
    // exists and holds an error.
    EXPECT_EQ(root->GetComponent<course::ThemeDresser>(), nullptr);
    // The folder goes last, as the harnesses above use it as their assets folder.
    std::filesystem::remove_all(dir);
}

}  // namespace
