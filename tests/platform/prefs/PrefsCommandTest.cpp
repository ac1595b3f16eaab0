// The preference support command: its words and its table of cases.
#include "prefs/PrefsCommand.h"
#include "prefs/PrefsStore.h"
#include "support/LogCapture.h"
#include "platform/prefs/PrefsStoreFixtures.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <csignal>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace prefstest;
using testsupport::LogCapture;

// ---------------------------------------------------------------------------
// The support command

// The words after "prefs" are taken as typed: only what follows the
// command's own arguments can be an option.
TEST(PrefsCommand, WordsAreTakenVerbatim) {
    using prefs::parsePrefsWords;
    // A row with an errorPart checks the error alone, so the empty args and dataDir in such rows
    // stand for nothing.
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> args;
        std::optional<std::string> dataDir;
        std::string errorPart;  // "" = no error
    };
    // Brackets, spaces and quotes in one word show that a JSON value passes through whole, with no
    // splitting or unquoting.
    const std::string json = R"({"pos": [1, 2.5, -3], "name": "it's \"q\""})";
    // How many words a command takes decides what can be an option. A set takes three, so in "set
    // k int --data-dir /d" the third is --data-dir itself, and '/d' is left over as an error. With
    // -5 in that place, the same two words name the folder. A list takes none, so --data-dir right
    // after it is already the option and lacks its folder. An unknown command keeps its words
    // without an error, leaving the refusal to the command itself.
    const std::vector<Case> cases = {
        {{"set", "k", "string", "[1]"}, {"set", "k", "string", "[1]"}, {}, ""},
        {{"set", "k", "string", "[1,2,3]"}, {"set", "k", "string", "[1,2,3]"}, {}, ""},
        {{"set", "k", "int", "-5", "--data-dir", "/d"}, {"set", "k", "int", "-5"}, "/d", ""},
        {{"set", "-k", "string", "--data-dir"}, {"set", "-k", "string", "--data-dir"}, {}, ""},
        {{"set", "k", "string", json, "--data-dir=/d e"}, {"set", "k", "string", json}, "/d e", ""},
        {{"list"}, {"list"}, {}, ""},
        {{"get", "--data-dir"}, {"get", "--data-dir"}, {}, ""},
        {{"set", "k", "int"}, {"set", "k", "int"}, {}, ""},  // the count is the command's to judge
        {{"set", "k", "int", "--data-dir", "/d"}, {}, {}, "unexpected argument '/d'"},
        {{"set", "k", "string", "a", "b"}, {}, {}, "unexpected argument 'b'"},
        {{"list", "--data-dir"}, {}, {}, "--data-dir needs a folder"},
        {{"frobnicate", "x", "y"}, {"frobnicate", "x", "y"}, {}, ""},
        {{}, {}, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        const auto got = parsePrefsWords(c.words);
        if (c.errorPart.empty()) {
            EXPECT_EQ(got.error, "");
            EXPECT_EQ(got.args, c.args);
            EXPECT_EQ(got.dataDir, c.dataDir);
        } else {
            // Only a part of the message is required, so its wording may change around the quoted
            // piece. The full text is printed on failure.
            EXPECT_NE(got.error.find(c.errorPart), std::string::npos) << got.error;
        }
    }
}

// A store that can only read answers list and get and refuses every change,
// saying why.
TEST(PrefsCommand, AReadOnlyStoreRefusesChanges) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    // The store lives only to the end of this statement, so it is closed, with 500 in the file,
    // before the file is made read-only.
    PrefsStore::open(file)->SetInt("TotalCash", 500);
    // Declared after dir, so it is destroyed first and its hold on the paths ends before the
    // folder's own cleanup.
    ReadOnlyFiles ro(dir.path(), file);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string outPart, errPart;
    };
    // The exit codes tell the reasons apart: 0 done, 1 no such key, 2 words that make no sense, 3
    // a store that cannot take the change. Two rows fix the order of the checks: "nine" gives 2
    // rather than 3, so the value is judged before the store, and deleting "nope" gives 1, so the
    // key is looked up before the refusal.
    const std::vector<Case> cases = {
        {{"list"}, 0, "TotalCash\tint\t500\n", ""},
        {{"get", "TotalCash"}, 0, "500\n", ""},
        {{"set", "TotalCash", "int", "9"}, 3, "", "can be read but not written"},
        {{"set", "TotalCash", "int", "nine"}, 2, "", "not a 32-bit integer"},
        {{"delete", "TotalCash"}, 3, "", "can be read but not written"},
        {{"delete", "nope"}, 1, "", "no key"},
        {{"clear"}, 3, "", "can be read but not written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // A new store for each row keeps a change held in memory by one row from reaching the
        // next.
        auto store = PrefsStore::open(file);
        ASSERT_TRUE(store->isReadOnly());
        std::ostringstream out, err;
        EXPECT_EQ(prefs::runPrefsCommand(*store, c.args, out, err), c.exitCode);
        // An empty part is found at position 0, so a row with "" here demands nothing of that
        // stream.
        EXPECT_NE(out.str().find(c.outPart), std::string::npos) << out.str();
        EXPECT_NE(err.str().find(c.errPart), std::string::npos) << err.str();
        // A refused change must not reach the store's memory either: the old value still reads
        // back and nothing waits to be saved.
        EXPECT_EQ(store->GetInt("TotalCash"), 500);
        EXPECT_FALSE(store->hasUnsavedChanges());
    }
    // The report is static and outlives the stores, so it is taken and dropped here to keep it out
    // of tests that read it later.
    PrefsStore::takeUnsavedAtClose();
}

// One run of the command against a freshly filled file. The map in after names just the keys to
// look at: nullopt means the key must be missing, and an empty map checks no keys.
struct CommandCase {
    std::string name;
    std::vector<std::string> args;
    int exitCode;
    std::string out;                    // exact, when checkOut
    bool checkOut;
    std::string errPart;                // err must contain it ("" = err empty)
    std::map<std::string, std::optional<Value>> after;  // state after reopening
};

TEST(PrefsCommand, Table) {
    using std::in_place_index;
    using prefs::runPrefsCommand;
    // The alternative is chosen by position, 0 int, 1 float, 2 string, so no implicit conversion
    // can pick the type.
    const auto I = [](int v) { return std::optional<Value>(Value(in_place_index<0>, v)); };
    const auto F = [](float v) { return std::optional<Value>(Value(in_place_index<1>, v)); };
    const auto S = [](std::string v) { return std::optional<Value>(Value(in_place_index<2>, std::move(v))); };
    const std::optional<Value> gone;
    // Entries come in byte order, capitals before small letters, whatever order they were set in.
    // Tabs, newlines, backslashes and control characters are escaped, so an entry stays on one
    // line with three fields split by tabs. In contrast, get prints the same string raw.
    const std::string listing =
        "GameMusic\tfloat\t0.5\n"
        "LapsTime Attack\tint\t3\n"
        "TotalCash\tint\t500\n"
        "odd\\tkey\tstring\tline1\\nline2 \\\\ \\x01\n"
        "playerNamee\tstring\tGuest\n"
        "tenth\tfloat\t0.1\n";
    // The integer rows sit on the edges: 2147483647 is taken and 2147483648, one more, is refused.
    // 1e39 is a valid double but lies beyond the largest float, about 3.4e38. Rows that fail also
    // list the old value in after, to show that a refused set leaves the entry alone.
    const std::vector<CommandCase> cases = {
        {"list", {"list"}, 0, listing, true, "", {}},
        {"list takes no argument", {"list", "x"}, 2, "", true, "usage", {}},
        {"get int", {"get", "TotalCash"}, 0, "500\n", true, "", {}},
        {"get float", {"get", "tenth"}, 0, "0.1\n", true, "", {}},
        {"get string as stored", {"get", "odd\tkey"}, 0, "line1\nline2 \\ \x01\n", true, "", {}},
        {"get key with a space", {"get", "LapsTime Attack"}, 0, "3\n", true, "", {}},
        {"get missing", {"get", "Laps"}, 1, "", true, "no key 'Laps'", {}},
        {"get without key", {"get"}, 2, "", true, "usage", {}},
        {"set int", {"set", "stars", "int", "-2147483648"}, 0, "", true, "", {{"stars", I(INT_MIN)}}},
        {"set int max", {"set", "stars", "int", "2147483647"}, 0, "", true, "", {{"stars", I(INT_MAX)}}},
        {"set float", {"set", "GameSounds", "float", "1"}, 0, "", true, "", {{"GameSounds", F(1.f)}}},
        {"set float exactly", {"set", "x", "float", "0.1"}, 0, "", true, "", {{"x", F(0.1f)}}},
        {"set empty string", {"set", "once", "string", ""}, 0, "", true, "", {{"once", S("")}}},
        {"set replaces the type", {"set", "TotalCash", "string", "rich"}, 0, "", true, "",
         {{"TotalCash", S("rich")}}},
        {"set unknown type", {"set", "TotalCash", "bool", "1"}, 2, "", true, "unknown type",
         {{"TotalCash", I(500)}}},
        {"set int too big", {"set", "TotalCash", "int", "2147483648"}, 2, "", true, "not a 32-bit integer",
         {{"TotalCash", I(500)}}},
        {"set int with junk", {"set", "TotalCash", "int", "12abc"}, 2, "", true, "not a 32-bit integer",
         {{"TotalCash", I(500)}}},
        {"set int with a fraction", {"set", "TotalCash", "int", "1.5"}, 2, "", true, "not a 32-bit integer",
         {{"TotalCash", I(500)}}},
        {"set int with a space", {"set", "TotalCash", "int", " 5"}, 2, "", true, "not a 32-bit integer",
         {{"TotalCash", I(500)}}},
        {"set int empty", {"set", "new", "int", ""}, 2, "", true, "not a 32-bit integer", {{"new", gone}}},
        {"set float out of range", {"set", "GameMusic", "float", "1e39"}, 2, "", true, "not a 32-bit float",
         {{"GameMusic", F(0.5f)}}},
        {"set float with junk", {"set", "GameMusic", "float", "0.5x"}, 2, "", true, "not a 32-bit float",
         {{"GameMusic", F(0.5f)}}},
        {"set without value", {"set", "GameMusic", "float"}, 2, "", true, "usage", {{"GameMusic", F(0.5f)}}},
        {"delete", {"delete", "TotalCash"}, 0, "", true, "", {{"TotalCash", gone}, {"stars", gone}}},
        {"delete missing", {"delete", "nope"}, 1, "", true, "no key 'nope'", {{"TotalCash", I(500)}}},
        {"clear", {"clear"}, 0, "", true, "",
         {{"TotalCash", gone}, {"GameMusic", gone}, {"playerNamee", gone}, {"odd\tkey", gone}}},
        {"no command", {}, 2, "", true, "usage", {}},
        {"unknown command", {"drop"}, 2, "", true, "unknown command 'drop'", {}},
        {"help", {"help"}, 0, "", false, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "prefs.db";
        {
            // This store is closed at the end of its block, so the command has to find the entries
            // in the file.
            auto store = PrefsStore::open(file);
            store->SetInt("TotalCash", 500);
            store->SetFloat("GameMusic", 0.5f);
            store->SetFloat("tenth", 0.1f);
            store->SetString("playerNamee", "Guest");
            store->SetInt("LapsTime Attack", 3);
            store->SetString("odd\tkey", "line1\nline2 \\ \x01");
        }
        std::ostringstream out, err;
        {
            // Closing the store before the checks means that after is compared with what reached
            // the file, not with memory.
            auto store = PrefsStore::open(file);
            EXPECT_EQ(runPrefsCommand(*store, c.args, out, err), c.exitCode) << err.str();
        }
        // Only the help row skips this, so its text can change freely while its exit code and
        // empty error stream are still held.
        if (c.checkOut) {
            EXPECT_EQ(out.str(), c.out);
        }
        if (c.errPart.empty()) {
            EXPECT_EQ(err.str(), "");
        } else {
            EXPECT_NE(err.str().find(c.errPart), std::string::npos) << err.str();
        }
        auto store = PrefsStore::open(file);
        for (const auto& [key, want] : c.after) {
            // Both sides are optional: a missing wanted value asks for a missing key. The ASSERT
            // below guards the dereference that follows it, and a failure there ends the whole
            // table, not just this row.
            const auto got = get(*store, key);
            if (!want) {
                EXPECT_FALSE(got) << key;
            } else {
                ASSERT_TRUE(got) << key;
                EXPECT_TRUE(sameValue(*got, *want)) << key << ": " << describe(*got);
            }
        }
    }
}

}  // namespace
