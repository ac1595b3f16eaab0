/*
 * Checks how a ride's progress becomes JSON text, is read back, and is kept in the preference
 * store separately for each course. Every test builds a Fixture and fills the component with known
 * values through setFields. Text from toJson is given to fromJson on a second component, so
 * matching fields can only have come from the text. SaveData and ClearData work on the course
 * named by "level_number" in the store at the time of the call, so that number has to be set
 * before them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/GameOptions.h"
#include "engine/World.h"
#include "foundation/GameTypes.h"
#include "gameplay/SaveManager.h"
#include "prefs/PrefsStore.h"
#include "testing/Harness.h"

using engine::Vec3;
using engine::testing::Harness;

namespace {

Harness::Options opts() { return testsupport::gameOptions(); }

// The harness must stay declared before sm: members are initialized in declaration order, and sm
// is created inside the harness's world. The world creates the component, so the fixture never
// deletes it.
struct Fixture {
    Harness h{opts()};
    SaveManager* sm = h.world().CreateGameObject("Save")->AddComponent<SaveManager>();
    void setFields() {
        // These values have exact binary float forms, which is why the tests can compare them with
        // plain equality after a trip through text.
        sm->_Position = {1.5f, -2.f, 300.25f};
        sm->_Rotation = {0.f, 90.f, 0.f};
        sm->CheckPointCounter = 3;
        sm->LevelTime = 42.5f;
    }
};

TEST(SaveManager, RecordHasExactlyTheFourMembersInOrderAndRoundTrips) {
    Fixture f;
    f.setFields();
    const std::string text = f.sm->toJson();
    // The ordered type keeps the keys as written. Plain nlohmann::json sorts them, which would put
    // "CheckPointCounter" before "_Position" and hide the real order.
    const auto j = nlohmann::ordered_json::parse(text);
    std::vector<std::string> names;
    for (auto& [k, v] : j.items()) names.push_back(k);
    EXPECT_EQ(names, (std::vector<std::string>{"_Position", "_Rotation", "CheckPointCounter",
                                               "LevelTime"}));
    EXPECT_TRUE(j["CheckPointCounter"].is_number_integer());
    EXPECT_EQ(j["_Position"]["z"].get<float>(), 300.25f);
    EXPECT_NE(text.find('\n'), std::string::npos);  // the indented form

    SaveManager* other = f.h.world().CreateGameObject("Other")->AddComponent<SaveManager>();
    ASSERT_TRUE(other->fromJson(text));
    EXPECT_EQ(other->_Position, f.sm->_Position);
    EXPECT_EQ(other->_Rotation, f.sm->_Rotation);
    EXPECT_EQ(other->CheckPointCounter, 3);
    EXPECT_EQ(other->LevelTime, 42.5f);
}

TEST(SaveManager, BadOrPartialRecordsLeaveTheFieldsAsTheyWere) {
    // The readable field is the expected return of fromJson; pos, count and time are the fields
    // expected afterwards. Rotation has no column because no record here carries one.
    struct Case {
        const char* record;
        bool readable;
        Vec3 pos;
        int count;
        float time;
    };
    const Vec3 keep{1.5f, -2.f, 300.25f};
    // Text that does not parse, or whose top level is not an object, returns false. An object
    // returns true even if nothing in it is usable, since each member is judged alone: {"y": 9}
    // turns (1.5, -2, 300.25) into (1.5, 9, 300.25), and 99999999999, too big for a 32-bit int,
    // leaves the count at 3. The time limit is inclusive: 86400 is taken, 86400.5 is not.
    const std::vector<Case> cases = {
        {"", false, keep, 3, 42.5f},
        {"not json at all", false, keep, 3, 42.5f},
        {"{\"_Position\": {\"x\": 1", false, keep, 3, 42.5f},  // cut off
        {"[1, 2, 3]", false, keep, 3, 42.5f},
        {"null", false, keep, 3, 42.5f},
        {"{}", true, keep, 3, 42.5f},
        {R"({"LevelTime": 7})", true, keep, 3, 7.f},
        {R"({"_Position": {"y": 9}})", true, {1.5f, 9.f, 300.25f}, 3, 42.5f},
        {R"({"_Position": "here", "CheckPointCounter": "many", "LevelTime": true})", true, keep, 3, 42.5f},
        {R"({"CheckPointCounter": 2.5})", true, keep, 3, 42.5f},
        {R"({"CheckPointCounter": -1})", true, keep, 3, 42.5f},
        {R"({"CheckPointCounter": 99999999999})", true, keep, 3, 42.5f},
        {R"({"LevelTime": 1e300})", true, keep, 3, 42.5f},
        {R"({"LevelTime": -0.5})", true, keep, 3, 42.5f},
        {R"({"LevelTime": 86400.5})", true, keep, 3, 42.5f},
        {R"({"LevelTime": 86400})", true, keep, 3, 86400.f},
        {R"({"CheckPointCounter": 8, "extra": [1, 2]})", true, keep, 8, 42.5f},
    };
    for (const auto& c : cases) {
        // A new fixture for each record, so a value taken from one cannot pass for a kept value in
        // the next.
        Fixture f;
        f.setFields();
        SCOPED_TRACE(c.record);
        EXPECT_EQ(f.sm->fromJson(c.record), c.readable);
        EXPECT_EQ(f.sm->_Position, c.pos);
        EXPECT_EQ(f.sm->_Rotation, Vec3(0.f, 90.f, 0.f));
        EXPECT_EQ(f.sm->CheckPointCounter, c.count);
        EXPECT_EQ(f.sm->LevelTime, c.time);
    }
}

TEST(SaveManager, SaveWritesRecordAndFlagPerCourseAndClearRemovesOnlyThatCourse) {
    Fixture f;
    auto& store = f.h.prefs();
    f.setFields();
    store.SetInt("level_number", 3);
    f.sm->SaveData();
    store.SetInt("level_number", 4);
    // Makes the two records differ. If both saves went to one key, course 3 would read back 1
    // instead of 3.
    f.sm->CheckPointCounter = 1;
    f.sm->SaveData();
    EXPECT_EQ(store.GetInt("load_data3"), 1);
    EXPECT_EQ(store.GetInt("load_data4"), 1);
    SaveManager* back = f.h.world().CreateGameObject("Back")->AddComponent<SaveManager>();
    ASSERT_TRUE(back->fromJson(store.GetString("level_data3")));
    EXPECT_EQ(back->CheckPointCounter, 3);
    EXPECT_EQ(back->_Position, Vec3(1.5f, -2.f, 300.25f));
    f.sm->ClearData();  // course 4
    // The default of -1 tells a stored 0 from a missing key: clearing writes the flag as 0 but
    // removes the record itself.
    EXPECT_EQ(store.GetInt("load_data4", -1), 0);
    EXPECT_FALSE(store.HasKey("level_data4"));
    EXPECT_EQ(store.GetInt("load_data3"), 1);
    EXPECT_TRUE(store.HasKey("level_data3"));
    // Kept across a relaunch.
    f.h.relaunch();
    EXPECT_EQ(f.h.prefs().GetInt("load_data3"), 1);
}

}  // namespace
