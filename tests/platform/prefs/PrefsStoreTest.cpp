// The preference store: every type round trips, missing and mistyped keys,
// deleting.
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
// Round trips

struct RoundTripCase {
    std::string key;
    // The variant's alternative is the expected type as well: index 0 is int, 1 float and 2
    // string, so a value that comes back equal but under another index counts as a failure.
    Value value;
};

// Keys must stay distinct. The test compares the number of stored entries with the number of
// cases, and a repeated key would overwrite its earlier value and leave one entry fewer.
std::vector<RoundTripCase> roundTripCases() {
    using std::in_place_index;
    // Each value names its variant index, so no implicit conversion picks the type. Negative zero
    // and the NaN are only told apart by their bits: -0.0f == 0.0f is true and a NaN never equals
    // itself, which is why the test compares with sameValue. The string holding a nul passes its
    // length, 3, because the plain constructor would stop after "a".
    return {
        {"TotalCash", Value(in_place_index<0>, 1234)},
        {"zero", Value(in_place_index<0>, 0)},
        {"negative", Value(in_place_index<0>, -17)},
        {"int min", Value(in_place_index<0>, INT_MIN)},
        {"int max", Value(in_place_index<0>, INT_MAX)},
        {"GameMusic", Value(in_place_index<1>, 0.5f)},
        {"tenth", Value(in_place_index<1>, 0.1f)},
        {"negative float", Value(in_place_index<1>, -1234.5678f)},
        {"negative zero", Value(in_place_index<1>, -0.0f)},
        {"smallest subnormal", Value(in_place_index<1>, std::numeric_limits<float>::denorm_min())},
        {"float max", Value(in_place_index<1>, std::numeric_limits<float>::max())},
        {"whole float", Value(in_place_index<1>, 3.0f)},
        {"infinity", Value(in_place_index<1>, -std::numeric_limits<float>::infinity())},
        {"nan with payload", Value(in_place_index<1>, std::bit_cast<float>(0x7fc01234u))},
        {"empty string", Value(in_place_index<2>, std::string())},
        {"unicode", Value(in_place_index<2>, std::string("Çé 日本語 🏍️"))},
        {"with nul", Value(in_place_index<2>, std::string("a\0b", 3))},
        {"json", Value(in_place_index<2>, std::string(R"({"x":1.5,"name":"it's \"q\""})"))},
        {"long", Value(in_place_index<2>, std::string(200000, 'x'))},
        {"digits", Value(in_place_index<2>, std::string("0042"))},
        {"LapsTime Attack", Value(in_place_index<0>, 3)},
        {"Opponents Quick Race ", Value(in_place_index<0>, 9)},
        {"", Value(in_place_index<2>, std::string("empty key"))},
        {"ключ\t\n", Value(in_place_index<2>, std::string("tab and newline in key"))},
    };
}

// Runs the same comparison twice, first on the store that took the writes and then on a second one
// opened on the same file, so a failure message tells whether a value was lost at once or on the
// way through the file.
TEST(PrefsStore, EveryTypeRoundTripsAcrossReopen) {
    TempDir dir;
    const auto cases = roundTripCases();
    {
        auto store = PrefsStore::open(dir / "prefs.db");
        ASSERT_TRUE(store->isPersistent());
        // All cases are written before the first is read back, so a key that disturbs another one,
        // such as the empty key, shows up as a mismatch.
        for (const auto& c : cases) set(*store, c.key, c.value);
        for (const auto& c : cases) {
            // get asks typeOf first and then calls the getter for that type, so an empty result
            // means the key is absent, while a changed type yields a value that sameValue rejects
            // by its index.
            const auto got = get(*store, c.key);
            ASSERT_TRUE(got) << "key '" << c.key << "' before reopen";
            EXPECT_TRUE(sameValue(*got, c.value))
                << "key '" << c.key << "' before reopen: " << describe(*got) << " vs " << describe(c.value);
        }
    }
    auto store = PrefsStore::open(dir / "prefs.db");
    EXPECT_TRUE(store->movedAsideTo().empty());
    const auto entries = store->entries();
    ASSERT_EQ(entries.size(), cases.size());
    // Strictly ascending keys prove two things at once: the list is sorted and no key occurs
    // twice.
    for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].key, entries[i].key);
    for (const auto& c : cases) {
        const auto got = get(*store, c.key);
        ASSERT_TRUE(got) << "key '" << c.key << "' after reopen";
        EXPECT_TRUE(sameValue(*got, c.value))
            << "key '" << c.key << "' after reopen: " << describe(*got) << " vs " << describe(c.value);
        // Entries come in key order and the cases in the order they were listed, so they are
        // matched by key and not by position.
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const PrefsStore::Entry& e) { return e.key == c.key; });
        ASSERT_NE(it, entries.end());
        // Ties the Type enumerators to the order of the variant's alternatives. Reordering either
        // one alone breaks this cast.
        EXPECT_EQ(static_cast<std::size_t>(it->type), c.value.index());
        EXPECT_TRUE(sameValue(it->value, c.value)) << c.key;
    }
}

TEST(PrefsStore, CreatesMissingFoldersAndOverwritesValues) {
    TempDir dir;
    // TempDir makes only its own root, so both "a" and "b c" have to be created by open.
    const fs::path file = dir.path() / "a" / "b c" / "prefs.db";
    {
        auto store = PrefsStore::open(file);
        EXPECT_TRUE(store->isPersistent());
        EXPECT_EQ(store->path(), file);
        store->SetInt("stars", 10);
        store->SetInt("stars", 20);
        store->SetString("ModeSel", "Quick Race");
        store->SetString("ModeSel", "Time Attack");
    }
    EXPECT_TRUE(fs::exists(file));
    auto store = PrefsStore::open(file);
    EXPECT_EQ(store->GetInt("stars"), 20);
    EXPECT_EQ(store->GetString("ModeSel"), "Time Attack");
    // Four writes went to two keys, so a count above 2 would mean that an overwrite had added a
    // row.
    EXPECT_EQ(store->entries().size(), 2u);
}

TEST(PrefsStore, MissingKeysReadAsTheReadersDefault) {
    TempDir dir;
    LogCapture log;
    auto store = PrefsStore::open(dir / "prefs.db");
    EXPECT_EQ(store->GetInt("Laps"), 0);
    // Asking again with another default gives 2 and not 0, so the first read did not store the
    // default it returned.
    EXPECT_EQ(store->GetInt("Laps", 2), 2);
    EXPECT_EQ(store->GetFloat("GameMusic"), 0.f);
    EXPECT_EQ(store->GetFloat("GameMusic", 0.5f), 0.5f);
    EXPECT_EQ(store->GetString("playerNamee"), "");
    EXPECT_EQ(store->GetString("playerNamee", "Guest"), "Guest");
    EXPECT_FALSE(store->HasKey("Laps"));
    // typeOf returns an empty optional for an absent key, which is how callers tell it from a
    // stored 0 or "".
    EXPECT_FALSE(store->typeOf("Laps"));
    EXPECT_EQ(log.count(spdlog::level::warn), 0) << "a missing key is not a fault";
}

// ---------------------------------------------------------------------------
// Types

TEST(PrefsStore, WrongTypeReadGivesDefaultAndWarnsOncePerKey) {
    TempDir dir;
    LogCapture log;
    auto store = PrefsStore::open(dir / "prefs.db");
    store->SetInt("TotalCash", 500);
    store->SetFloat("GameMusic", 0.5f);
    store->SetString("BikeControl", "Tilt");

    // The defaults differ from the stored values, so a silent conversion would be noticed: 500
    // read as a float would give 500 and not 1.5.
    EXPECT_EQ(store->GetFloat("TotalCash", 1.5f), 1.5f);
    EXPECT_EQ(store->GetString("TotalCash", "def"), "def");
    // Repeats the float read of the same key, which must return the new default but add no second
    // warning.
    EXPECT_EQ(store->GetFloat("TotalCash", 2.5f), 2.5f);
    EXPECT_EQ(store->GetInt("GameMusic", 7), 7);
    EXPECT_EQ(store->GetString("GameMusic"), "");
    EXPECT_EQ(store->GetInt("BikeControl", -3), -3);
    EXPECT_EQ(store->GetFloat("BikeControl", 0.25f), 0.25f);

    // The right type still reads the value.
    EXPECT_EQ(store->GetInt("TotalCash", 1), 500);
    EXPECT_EQ(store->GetFloat("GameMusic", 1.f), 0.5f);
    EXPECT_EQ(store->GetString("BikeControl", "x"), "Tilt");

    // Seven mismatched reads were made, three on TotalCash and two on each of the other keys, yet
    // only three warnings may appear.
    EXPECT_EQ(log.count(spdlog::level::warn), 3);
    for (const char* key : {"'TotalCash'", "'GameMusic'", "'BikeControl'"})
        EXPECT_EQ(log.count(spdlog::level::warn, {key}), 1) << key;
    // The single warning comes from the first mismatch, so it names the stored int and the
    // requested float, not the string asked for later.
    EXPECT_EQ(log.count(spdlog::level::warn, {"'TotalCash'", "int", "float"}), 1);
}

TEST(PrefsStore, SetWithAnotherTypeReplacesValueAndType) {
    TempDir dir;
    {
        auto store = PrefsStore::open(dir / "prefs.db");
        store->SetInt("k", 5);
        store->SetString("k", "five");
        EXPECT_EQ(store->typeOf("k"), Type::String);
        // The old value was 5, so getting -1 shows that the replaced int can no longer be reached.
        EXPECT_EQ(store->GetInt("k", -1), -1);
        store->SetFloat("m", 1.25f);
        store->SetInt("m", 9);
        EXPECT_EQ(store->typeOf("m"), Type::Int);
    }
    auto store = PrefsStore::open(dir / "prefs.db");
    EXPECT_EQ(store->typeOf("k"), Type::String);
    EXPECT_EQ(store->GetString("k"), "five");
    EXPECT_EQ(store->GetInt("k", -1), -1);
    EXPECT_EQ(store->typeOf("m"), Type::Int);
    EXPECT_EQ(store->GetInt("m"), 9);
    EXPECT_EQ(store->GetFloat("m", -1.f), -1.f);
    // Nothing of the old value is left in the row either.
    store.reset();
    // The getters only answer for the row's current type and would hide a leftover, so the columns
    // are read directly, after the store has been closed.
    RawDb raw(dir / "prefs.db");
    // The count is 1 only if the row exists and both columns of the other types are NULL. A
    // leftover ival of 5 would make it 0.
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM prefs WHERE key='k' AND ival IS NULL AND fval IS NULL"), 1);
    EXPECT_EQ(raw.scalar("SELECT count(*) FROM prefs WHERE key='m' AND fval IS NULL AND sval IS NULL"), 1);
}

// ---------------------------------------------------------------------------
// Deleting

TEST(PrefsStore, DeleteKeyAndDeleteAllPersist) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    {
        auto store = PrefsStore::open(file);
        store->SetInt("a", 1);
        store->SetFloat("b", 2.f);
        store->SetString("c", "3");
        store->DeleteKey("b");
        // Deleting a key that does not exist must neither fail nor create an entry for it.
        store->DeleteKey("never set");
        EXPECT_TRUE(store->HasKey("a"));
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_FALSE(store->HasKey("never set"));
        // The deleted value was 2, so a result of 9 can only be the default.
        EXPECT_EQ(store->GetFloat("b", 9.f), 9.f);
    }
    {
        // Reopening shows that the deletion of "b" reached the file and took neither neighbour
        // with it.
        auto store = PrefsStore::open(file);
        EXPECT_TRUE(store->HasKey("a"));
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_TRUE(store->HasKey("c"));
        store->DeleteAll();
        EXPECT_TRUE(store->entries().empty());
        EXPECT_FALSE(store->HasKey("a"));
    }
    {
        // DeleteAll was the last call before the close, so an empty list here means the clearing
        // itself was kept, without any call to Save.
        auto store = PrefsStore::open(file);
        EXPECT_TRUE(store->entries().empty());
        // Still writable after a clear.
        store->SetInt("after", 4);
    }
    auto store = PrefsStore::open(file);
    EXPECT_EQ(store->GetInt("after"), 4);
    // Exactly one entry: the new key is there and none of the cleared ones has come back.
    EXPECT_EQ(store->entries().size(), 1u);
}

}  // namespace
