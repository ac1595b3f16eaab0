/*
 * Checks the way from course JSON to a playable world in its two steps: CourseData::parse
 * validates the data, and BuildCourse turns it into objects under one root. Both report failure by
 * a null result and a message in err, which the tests match in part. A harness is set up before
 * anything is parsed, and courses that carry the Probe component need its type registered there.
 * The later tests look at the built objects through the Course component, through ray casts and by
 * letting a crate fall on the road.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "course/CourseBuilder.h"
#include "course/CourseData.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "physics/Collider.h"
#include "physics/PhysicsWorld.h"
#include "physics/Rigidbody.h"
#include "render/MeshRenderer.h"
#include "support/Probe.h"
#include "testing/Harness.h"

namespace {

using engine::Vec3;
using engine::testing::Harness;
using nlohmann::json;

// Registers the test types, among them the Probe that minimal() puts on its finish; with a plain
// harness that name would be unknown.
Harness::Options withProbe() {
    Harness::Options o;
    o.registerTypes = testsupport::registerTestTypes;
    return o;
}

// A valid course that the tests spoil in one place at a time. The cases address pieces by index (0
// Spawn, 1 Road, 2 CP, 3 Gate, 4 Up, 5 Finish), so a piece inserted in the middle breaks their
// expectations. CP names Gate ahead of Gate's own entry, which shows that references may point
// forward.
json minimal() {
    return json::parse(R"({
      "name": "Mini",
      "pieces": [
        {"type": "spawn", "name": "Spawn", "position": [0, 0.6, 0]},
        {"type": "platform", "name": "Road", "size": [10, 1, 60]},
        {"type": "checkpoint", "name": "CP", "position": [0, 0, 20], "save": true, "block": "Gate"},
        {"type": "wall", "name": "Gate", "position": [0, 0, 30], "size": [10, 2, 0.5]},
        {"type": "ramp", "name": "Up", "position": [0, 0, 60], "width": 10, "length": 20, "height": 3},
        {"type": "finish", "name": "Finish", "position": [0, 3, 80],
         "components": [{"type": "Probe", "fields": {"label": "finish"}}]}
      ]})");
}

TEST(CourseFile, BadDataIsAnErrorNamingTheFileAndThePiece) {
    struct Case {
        const char* what;
        std::function<void(json&)> spoil;
        const char* expect;  // part of the message
    };
    // Rows whose message starts with a slash also pin the JSON path to the value, down to the
    // element: /pieces/1/size/2 is the third number of Road's size. Some rows marked "from code"
    // set values in memory that JSON text cannot express, namely NaN and infinity. When the name
    // is missing, or the piece is not an object, the index alone identifies the piece.
    const Case cases[] = {
        {"unknown piece type", [](json& j) { j["pieces"][1]["type"] = "trampoline"; },
         "piece 1 'Road': unknown piece type 'trampoline'"},
        {"missing size", [](json& j) { j["pieces"][1].erase("size"); }, "piece 1 'Road': needs 'size'"},
        {"negative length", [](json& j) { j["pieces"][4]["length"] = -2; },
         "piece 4 'Up': 'length' must be above 0"},
        {"text for a number", [](json& j) { j["pieces"][4]["width"] = "wide"; },
         "piece 4 'Up': 'width' must be a number"},
        {"bad position", [](json& j) { j["pieces"][1]["position"] = {1, 2}; },
         "piece 1 'Road': 'position' must be [x, y, z]"},
        {"key of another kind", [](json& j) { j["pieces"][1]["radius"] = 3; },
         "piece 1 'Road': unknown key 'radius' for a platform"},
        {"same name twice", [](json& j) { j["pieces"][3]["name"] = "Road"; },
         "piece 3 'Road': the name is used twice"},
        {"no name", [](json& j) { j["pieces"][3].erase("name"); }, "piece 3: needs a \"name\""},
        {"reference to nothing", [](json& j) { j["pieces"][2]["block"] = "Nowhere"; },
         "piece 2 'CP': no piece named 'Nowhere'"},
        {"unknown component type", [](json& j) { j["pieces"][5]["components"][0]["type"] = "Nope"; },
         "piece 5 'Finish': component 0: unknown component type 'Nope'"},
        {"unknown component field", [](json& j) { j["pieces"][5]["components"][0]["fields"]["colour"] = 1; },
         "piece 5 'Finish': component 0: 'Probe' has no field 'colour'"},
        {"no spawn", [](json& j) { j["pieces"].erase(0); }, "needs exactly one spawn piece, found 0"},
        {"pieces not a list", [](json& j) { j["pieces"] = 3; }, "needs a \"pieces\" array"},
        {"unknown material", [](json& j) { j["pieces"][1]["material"] = "chrome"; },
         "piece 1 'Road': no material named 'chrome'"},
        {"a piece that is not an object", [](json& j) { j["pieces"][2] = 7; }, "piece 2: must be an object"},
        // Sizes and places out of any sane range: the path and the bad value are named.
        {"a huge size", [](json& j) { j["pieces"][1]["size"][2] = 1e30; },
         "/pieces/1/size/2: piece 1 'Road': 'size' must be at most 10000 m, got 1e+30"},
        {"a size of nothing", [](json& j) { j["pieces"][3]["size"][0] = 1e-9; },
         "/pieces/3/size/0: piece 3 'Gate': 'size' must be at least 0.001 m, got 1e-09"},
        {"a far position", [](json& j) { j["pieces"][0]["position"][1] = -20000.0; },
         "/pieces/0/position/1: piece 0 'Spawn': 'position' must lie within 10000 m, got -20000"},
        {"a wild rotation", [](json& j) { j["pieces"][4]["rotation"] = {0, 1e7, 0}; },
         "/pieces/4/rotation/1: piece 4 'Up': 'rotation' must lie within 360 degrees, got 10000000"},
        {"a ramp rising 1e30", [](json& j) { j["pieces"][4]["height"] = -1e30; },
         "/pieces/4/height: piece 4 'Up': 'height' must lie within 10000 m, got -1e+30"},
        {"not a number (from code)", [](json& j) { j["pieces"][4]["width"] = std::nan(""); },
         "/pieces/4/width: piece 4 'Up': 'width' must be finite, got NaN"},
        {"an infinite size (from code)", [](json& j) { j["pieces"][5]["size"] = {1, INFINITY, 1}; },
         "/pieces/5/size/1: piece 5 'Finish': 'size' must be finite, got inf"},
        {"a bad component field names its path", [](json& j) { j["pieces"][5]["components"][0]["fields"]["colour"] = 1; },
         "/pieces/5/components/0/fields/colour: piece 5 'Finish'"},
        {"a component list nested too deep (from code)",
         [](json& j) {
             json deep = json::array();
             // Each turn wraps the list in one more array, [] to [[]] to [[[]]], and moves it, so
             // that the growing tree is not copied 5000 times. The result is far past the limit of
             // 32.
             for (int i = 0; i < 5000; ++i) deep = json::array({std::move(deep)});
             j["pieces"][5]["components"][0]["fields"]["label"] = std::move(deep);
         },
         "/pieces/5/components: piece 5 'Finish': 'components' nests deeper than 32 levels"},
    };
    Harness h(withProbe());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json j = minimal();
        c.spoil(j);
        std::string err;
        auto data = course::CourseData::parse(j, "courses/bad.json", err);
        EXPECT_EQ(data, nullptr);
        // rfind with start 0 can match at the very front alone, so this tests that the message
        // begins with the file name.
        EXPECT_EQ(err.rfind("courses/bad.json: ", 0), 0u) << err;
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    }
    // A field value of the wrong type is caught by the scene loader at build
    // time: still an error naming the piece, and nothing is left behind.
    json j = minimal();
    j["pieces"][5]["components"][0]["fields"]["label"] = 5;
    std::string err;
    auto data = course::CourseData::parse(j, "courses/bad.json", err);
    // Parse has to let this through: it checks that the field exists, as the unknown colour above
    // shows, but leaves the type of its value to the loader.
    ASSERT_NE(data, nullptr) << err;
    const size_t before = h.world().objectCount();
    EXPECT_EQ(course::BuildCourse(h.world(), data, nullptr, err), nullptr);
    EXPECT_NE(err.find("courses/bad.json: piece 5 'Finish'"), std::string::npos) << err;
    EXPECT_NE(err.find("expected a string"), std::string::npos) << err;
    EXPECT_EQ(h.world().objectCount(), before);
}

TEST(CourseFile, UnreadableFilesAreErrorsToo) {
    Harness h;
    std::string err;
    EXPECT_EQ(course::BuildCourse(h.world(), "courses/none-such.json", nullptr, err), nullptr);
    EXPECT_NE(err.find("none-such.json"), std::string::npos) << err;
    // A loader with a bad course logs and builds nothing.
    auto* go = h.world().CreateGameObject("Holder");
    auto* loader = go->AddComponent<course::CourseLoader>();
    EXPECT_EQ(go->transform().childCount(), 0);
    loader->course = "../outside.json";
    // Called by hand because the course path was set after the component had been added. The path
    // climbs out with "..", and the loader keeps the reason in error and leaves built empty
    // instead of throwing.
    loader->Awake();
    EXPECT_FALSE(loader->built);
    EXPECT_NE(loader->error.find("outside"), std::string::npos) << loader->error;
}

TEST(CourseBuild, PiecesBecomeObjectsWithShapesRolesAndTheirOwnComponents) {
    Harness h(withProbe());
    std::string err;
    auto data = course::CourseData::parse(minimal(), "courses/mini.json", err);
    ASSERT_NE(data, nullptr) << err;
    auto* root = course::BuildCourse(h.world(), data, nullptr, err);
    ASSERT_NE(root, nullptr) << err;
    auto* c = root->GetComponent<course::Course>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(root->name, "Mini");
    EXPECT_EQ(c->spawn.get(), c->piece("Spawn"));
    EXPECT_EQ(c->finish.get(), c->piece("Finish"));
    ASSERT_EQ(c->checkpoints.size(), 1u);
    auto* cp = c->checkpoints[0]->GetComponent<course::CourseCheckpoint>();
    EXPECT_TRUE(cp->save);
    EXPECT_FALSE(cp->popup);
    // The file gives block as a name; the build turns it into a handle to that piece.
    EXPECT_EQ(cp->block.get(), c->piece("Gate"));
    EXPECT_TRUE(c->checkpoints[0]->GetComponent<physics::BoxCollider>()->isTrigger);
    // The piece's own components, woken with the course.
    auto* probe = c->finish->GetComponent<testsupport::Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->label, "finish");
    // No catch volume in the file: one is made under everything.
    ASSERT_TRUE(c->catchVolume);
    EXPECT_LT(c->catchVolume->transform().position().y, -10.f);
    // Road surfaces are solid where the file puts them: rays land on the
    // platform top and on the ramp's slope.
    h.frames(1);
    auto& pw = physics::PhysicsWorld::of(h.world());
    physics::RaycastHit hit;
    // The platform has no position and is 60 m long, so it covers z -30 to 30. A hit at y = 0 with
    // a 1 m thick slab means that a platform's position marks its top, not its middle.
    ASSERT_TRUE(pw.Raycast({0, 10, 10}, {0, -1, 0}, 50.f, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Road");
    EXPECT_NEAR(hit.point.y, 0.f, 1e-3f);
    // The ramp starts at z = 60 and rises 3 m over 20 m, so 10 m in it stands at 1.5 m.
    ASSERT_TRUE(pw.Raycast({0, 10, 70}, {0, -1, 0}, 50.f, hit));
    EXPECT_EQ(hit.collider->gameObject().name, "Up");
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
    // Rising towards +z tilts the normal back towards -z: sin(atan(0.15)) is about 0.148.
    EXPECT_NEAR(hit.normal.z, -std::sin(std::atan(3.f / 20.f)), 1e-3f);
    EXPECT_NE(c->piece("Up")->GetComponent<render::MeshRenderer>(), nullptr);
}

TEST(CourseBuild, TheShippedCoursesLoadWithSpawnFinishAndCheckpoints) {
    Harness h;
    for (const char* file : {"courses/course1.json", "courses/course2.json", "courses/course3.json"}) {
        SCOPED_TRACE(file);
        std::string err;
        auto* root = course::BuildCourse(h.world(), file, nullptr, err);
        ASSERT_NE(root, nullptr) << err;
        auto* c = root->GetComponent<course::Course>();
        EXPECT_TRUE(c->spawn && c->finish && c->catchVolume);
        EXPECT_GE(c->checkpoints.size(), 3u);
        // The spawn point lies inside a saving checkpoint.
        auto* first = c->checkpoints[0]->GetComponent<course::CourseCheckpoint>();
        EXPECT_TRUE(first->save);
        // The three courses share one world; without this the next would be built among the pieces
        // of the last.
        h.world().DestroyImmediate(root);
    }
}

}  // namespace

namespace {

// What the spawner does: a course template whose root carries a loader, and
// physics set up from scene data through the registry.
TEST(CourseBuild, ATemplateWithACourseLoaderBuildsTheCourseWhenItWakes) {
    Harness h;
    engine::Template t;
    t.file = "templates/inline.json";
    // The crate's collider is centred 0.5 m above its object with a height of 1 m, so its
    // underside lies at the object's own position and the crate at rest reads y = 0.
    t.root = json::parse(R"({
      "name": "Level",
      "components": [{"type": "CourseLoader", "fields": {"course": "courses/course1.json"}}],
      "children": [
        {"name": "Crate", "position": [0, 3, 5],
         "components": [{"type": "BoxCollider", "fields": {"size": [1, 1, 1], "center": [0, 0.5, 0]}},
                        {"type": "Rigidbody", "fields": {"mass": 5, "drag": 0.5, "constraints": 0}}]}
      ]})");
    // Instantiating wakes the loader, which builds its course at once, so built can be checked
    // without running a frame.
    auto* level = h.world().Instantiate(t);
    ASSERT_NE(level, nullptr);
    auto* loader = level->GetComponent<course::CourseLoader>();
    ASSERT_TRUE(loader->built) << loader->error;
    EXPECT_EQ(loader->built->transform().parent(), &level->transform());
    EXPECT_NE(loader->built->GetComponent<course::Course>()->finish.get(), nullptr);
    auto* crate = h.find("Level/Crate")->GetComponent<physics::Rigidbody>();
    EXPECT_EQ(crate->mass, 5.f);
    // A fall of 3 m under Earth gravity takes about 0.8 s; the rest of the time lets the crate
    // settle.
    h.seconds(2.f);
    // It fell onto the course's first platform and rests there.
    EXPECT_NEAR(crate->transform().position().y, 0.f, 0.05f);
}

}  // namespace
