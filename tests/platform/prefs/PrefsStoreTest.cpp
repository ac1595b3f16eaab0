// The preference store and its support command: round trips, types,
// unreadable files, crashes and failing disks.
#include "prefs/PrefsCommand.h"
#include "prefs/PrefsStore.h"
#include "support/LogCapture.h"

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

namespace fs = std::filesystem;

// A fresh folder, removed with everything in it when the test ends.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "t";
        for (char& c : name)
            if (c == '/') c = '_';
        std::random_device rd;
        path_ = fs::temp_directory_path() /
                ("sb-" + name + "-" + std::to_string(::getpid()) + "-" +
                 std::to_string(counter++) + "-" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

using testsupport::LogCapture;

std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A plain SQLite connection for preparing and inspecting files by hand.
class RawDb {
public:
    explicit RawDb(const fs::path& p) {
        if (sqlite3_open(p.c_str(), &db_) != SQLITE_OK) ADD_FAILURE() << "cannot open " << p;
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const std::string& sql) {
        char* msg = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK)
            ADD_FAILURE() << sql << ": " << (msg ? msg : "?");
        sqlite3_free(msg);
    }
    long long scalar(const std::string& sql) {
        sqlite3_stmt* st = nullptr;
        long long v = -1;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        else
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
        sqlite3_finalize(st);
        return v;
    }
    sqlite3* get() { return db_; }

private:
    sqlite3* db_ = nullptr;
};


using prefs::PrefsStore;
using Type = PrefsStore::Type;
using Value = PrefsStore::Value;

std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

std::string describe(const Value& v) {
    switch (v.index()) {
        case 0: return "int " + std::to_string(std::get<0>(v));
        case 1: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "float %g (bits 0x%08x)", std::get<1>(v), bitsOf(std::get<1>(v)));
            return buf;
        }
        default: return "string \"" + std::get<2>(v) + "\" (" + std::to_string(std::get<2>(v).size()) + " bytes)";
    }
}

// Equal type and equal value, floats compared bit for bit.
bool sameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (a.index() == 1) return bitsOf(std::get<1>(a)) == bitsOf(std::get<1>(b));
    return a == b;
}

void set(PrefsStore& s, std::string_view key, const Value& v) {
    switch (v.index()) {
        case 0: s.SetInt(key, std::get<0>(v)); break;
        case 1: s.SetFloat(key, std::get<1>(v)); break;
        default: s.SetString(key, std::get<2>(v)); break;
    }
}

// Reads key back through the typed getters, as game code does.
std::optional<Value> get(const PrefsStore& s, std::string_view key) {
    const auto t = s.typeOf(key);
    if (!t) return std::nullopt;
    switch (*t) {
        case Type::Int: return Value(std::in_place_index<0>, s.GetInt(key, 0));
        case Type::Float: return Value(std::in_place_index<1>, s.GetFloat(key, 0.f));
        case Type::String: return Value(std::in_place_index<2>, s.GetString(key, ""));
    }
    return std::nullopt;
}

const fs::path kDbName = "prefs.db";

// "prefs.db.corrupt-YYYYMMDD-HHMMSS", optionally followed by "-N".
bool isMovedAsideName(const std::string& name) {
    const std::string stem = "prefs.db.corrupt-";
    if (name.rfind(stem, 0) != 0) return false;
    const std::string rest = name.substr(stem.size());
    auto digits = [&](std::size_t from, std::size_t n) {
        if (rest.size() < from + n) return false;
        for (std::size_t i = from; i < from + n; ++i)
            if (!std::isdigit(static_cast<unsigned char>(rest[i]))) return false;
        return true;
    };
    if (!digits(0, 8) || rest.size() < 9 || rest[8] != '-' || !digits(9, 6)) return false;
    if (rest.size() == 15) return true;
    return rest[15] == '-' && rest.size() > 16 && digits(16, rest.size() - 16);
}

std::vector<fs::path> corruptFilesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (isMovedAsideName(e.path().filename().string())) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

// ---------------------------------------------------------------------------
// Round trips

struct RoundTripCase {
    std::string key;
    Value value;
};

std::vector<RoundTripCase> roundTripCases() {
    using std::in_place_index;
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

TEST(PrefsStore, EveryTypeRoundTripsAcrossReopen) {
    TempDir dir;
    const auto cases = roundTripCases();
    {
        auto store = PrefsStore::open(dir / "prefs.db");
        ASSERT_TRUE(store->isPersistent());
        for (const auto& c : cases) set(*store, c.key, c.value);
        for (const auto& c : cases) {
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
    for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].key, entries[i].key);
    for (const auto& c : cases) {
        const auto got = get(*store, c.key);
        ASSERT_TRUE(got) << "key '" << c.key << "' after reopen";
        EXPECT_TRUE(sameValue(*got, c.value))
            << "key '" << c.key << "' after reopen: " << describe(*got) << " vs " << describe(c.value);
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const PrefsStore::Entry& e) { return e.key == c.key; });
        ASSERT_NE(it, entries.end());
        EXPECT_EQ(static_cast<std::size_t>(it->type), c.value.index());
        EXPECT_TRUE(sameValue(it->value, c.value)) << c.key;
    }
}

TEST(PrefsStore, CreatesMissingFoldersAndOverwritesValues) {
    TempDir dir;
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
    EXPECT_EQ(store->entries().size(), 2u);
}

TEST(PrefsStore, MissingKeysReadAsTheReadersDefault) {
    TempDir dir;
    LogCapture log;
    auto store = PrefsStore::open(dir / "prefs.db");
    EXPECT_EQ(store->GetInt("Laps"), 0);
    EXPECT_EQ(store->GetInt("Laps", 2), 2);
    EXPECT_EQ(store->GetFloat("GameMusic"), 0.f);
    EXPECT_EQ(store->GetFloat("GameMusic", 0.5f), 0.5f);
    EXPECT_EQ(store->GetString("playerNamee"), "");
    EXPECT_EQ(store->GetString("playerNamee", "Guest"), "Guest");
    EXPECT_FALSE(store->HasKey("Laps"));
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

    EXPECT_EQ(store->GetFloat("TotalCash", 1.5f), 1.5f);
    EXPECT_EQ(store->GetString("TotalCash", "def"), "def");
    EXPECT_EQ(store->GetFloat("TotalCash", 2.5f), 2.5f);
    EXPECT_EQ(store->GetInt("GameMusic", 7), 7);
    EXPECT_EQ(store->GetString("GameMusic"), "");
    EXPECT_EQ(store->GetInt("BikeControl", -3), -3);
    EXPECT_EQ(store->GetFloat("BikeControl", 0.25f), 0.25f);

    // The right type still reads the value.
    EXPECT_EQ(store->GetInt("TotalCash", 1), 500);
    EXPECT_EQ(store->GetFloat("GameMusic", 1.f), 0.5f);
    EXPECT_EQ(store->GetString("BikeControl", "x"), "Tilt");

    EXPECT_EQ(log.count(spdlog::level::warn), 3);
    for (const char* key : {"'TotalCash'", "'GameMusic'", "'BikeControl'"})
        EXPECT_EQ(log.count(spdlog::level::warn, {key}), 1) << key;
    EXPECT_EQ(log.count(spdlog::level::warn, {"'TotalCash'", "int", "float"}), 1);
}

TEST(PrefsStore, SetWithAnotherTypeReplacesValueAndType) {
    TempDir dir;
    {
        auto store = PrefsStore::open(dir / "prefs.db");
        store->SetInt("k", 5);
        store->SetString("k", "five");
        EXPECT_EQ(store->typeOf("k"), Type::String);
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
    RawDb raw(dir / "prefs.db");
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
        store->DeleteKey("never set");
        EXPECT_TRUE(store->HasKey("a"));
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_FALSE(store->HasKey("never set"));
        EXPECT_EQ(store->GetFloat("b", 9.f), 9.f);
    }
    {
        auto store = PrefsStore::open(file);
        EXPECT_TRUE(store->HasKey("a"));
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_TRUE(store->HasKey("c"));
        store->DeleteAll();
        EXPECT_TRUE(store->entries().empty());
        EXPECT_FALSE(store->HasKey("a"));
    }
    {
        auto store = PrefsStore::open(file);
        EXPECT_TRUE(store->entries().empty());
        // Still writable after a clear.
        store->SetInt("after", 4);
    }
    auto store = PrefsStore::open(file);
    EXPECT_EQ(store->GetInt("after"), 4);
    EXPECT_EQ(store->entries().size(), 1u);
}

// ---------------------------------------------------------------------------
// Files that cannot be read

void writeRealDatabase(const fs::path& file, int keys) {
    auto store = PrefsStore::open(file);
    for (int i = 0; i < keys; ++i)
        store->SetString("key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
}

// Closes without folding the log into the file, as a crash would leave it.
void closeLeavingLog(RawDb& raw) {
    sqlite3_db_config(raw.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

struct BadFileCase {
    std::string name;
    std::function<void(const fs::path&)> make;
};

std::vector<BadFileCase> badFileCases() {
    return {
        {"garbage",
         [](const fs::path& f) {
             std::string bytes = "this is not a database\n";
             std::mt19937 rng(7);
             for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(rng());
             writeBytes(f, bytes);
         }},
        {"truncated database",
         [](const fs::path& f) {
             writeRealDatabase(f, 300);
             const std::string all = readBytes(f);
             ASSERT_GT(all.size(), 8192u);
             writeBytes(f, all.substr(0, all.size() / 2));
         }},
        {"only part of the header",
         [](const fs::path& f) {
             writeRealDatabase(f, 3);
             writeBytes(f, readBytes(f).substr(0, 60));
         }},
        {"another program's tables",
         [](const fs::path& f) {
             RawDb raw(f);
             raw.exec("CREATE TABLE scores(id INTEGER PRIMARY KEY, name TEXT, points INTEGER);"
                      "INSERT INTO scores(name, points) VALUES('ann', 10), ('bob', 20);");
         }},
        {"a prefs table of another layout",
         [](const fs::path& f) {
             RawDb raw(f);
             raw.exec("CREATE TABLE prefs(k TEXT, v TEXT); INSERT INTO prefs VALUES('TotalCash', '900');");
         }},
        {"a prefs table without a unique key",
         [](const fs::path& f) {
             RawDb raw(f);
             raw.exec("CREATE TABLE prefs(key TEXT, type INTEGER, ival INTEGER, fval REAL, sval TEXT);"
                      "INSERT INTO prefs VALUES('TotalCash', 1, 900, NULL, NULL);");
         }},
        {"another program's application id",
         [](const fs::path& f) {
             writeRealDatabase(f, 2);
             RawDb raw(f);
             raw.exec("PRAGMA application_id = 1234");
         }},
        {"a newer format",
         [](const fs::path& f) {
             writeRealDatabase(f, 2);
             RawDb raw(f);
             raw.exec("PRAGMA user_version = 99");
         }},
        {"a foreign database with an unfolded log",
         [](const fs::path& f) {
             RawDb raw(f);
             raw.exec("PRAGMA journal_mode=WAL; CREATE TABLE notes(t TEXT);"
                      "INSERT INTO notes VALUES('kept only in the log');");
             closeLeavingLog(raw);
         }},
    };
}

TEST(PrefsStore, UnreadableFileIsMovedAsideWithItsCompanionsAndStoreStartsEmpty) {
    for (const auto& c : badFileCases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "prefs.db";
        c.make(file);
        if (::testing::Test::HasFatalFailure()) return;
        std::map<std::string, std::string> before;  // suffix -> bytes
        for (const char* suffix : {"", "-wal"}) {
            fs::path p = file;
            p += suffix;
            if (fs::exists(p)) before[suffix] = readBytes(p);
        }
        ASSERT_TRUE(before.count(""));

        LogCapture log;
        {
            auto store = PrefsStore::open(file);
            ASSERT_TRUE(store->isPersistent());
            EXPECT_TRUE(store->entries().empty());
            const auto moved = corruptFilesIn(dir.path());
            ASSERT_EQ(moved.size(), 1u);
            EXPECT_EQ(store->movedAsideTo(), moved[0]);
            for (const auto& [suffix, bytes] : before) {
                fs::path p = moved[0];
                p += suffix;
                ASSERT_TRUE(fs::exists(p)) << p;
                EXPECT_TRUE(readBytes(p) == bytes) << "content of " << p << " changed";
            }
            EXPECT_EQ(log.count(spdlog::level::err, {file.string(), moved[0].string()}), 1);
            store->SetInt("TotalCash", 77);
        }
        auto store = PrefsStore::open(file);
        EXPECT_TRUE(store->movedAsideTo().empty());
        EXPECT_EQ(store->GetInt("TotalCash"), 77);
        EXPECT_EQ(store->entries().size(), 1u);
        EXPECT_EQ(corruptFilesIn(dir.path()).size(), 1u);
    }
}

TEST(PrefsStore, ASecondBadFileDoesNotReplaceTheFirst) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    writeBytes(file, std::string(3000, '\x01'));
    PrefsStore::open(file).reset();
    writeBytes(file, std::string(3000, '\x02'));
    PrefsStore::open(file).reset();
    const auto moved = corruptFilesIn(dir.path());
    ASSERT_EQ(moved.size(), 2u);
    std::set<std::string> contents;
    for (const auto& m : moved) contents.insert(readBytes(m));
    EXPECT_EQ(contents, (std::set<std::string>{std::string(3000, '\x01'), std::string(3000, '\x02')}));
}

TEST(PrefsStore, EmptyFileIsAFreshDatabase) {
    TempDir dir;
    writeBytes(dir / "prefs.db", "");
    {
        auto store = PrefsStore::open(dir / "prefs.db");
        EXPECT_TRUE(store->movedAsideTo().empty());
        store->SetInt("a", 1);
    }
    EXPECT_EQ(PrefsStore::open(dir / "prefs.db")->GetInt("a"), 1);
    EXPECT_TRUE(corruptFilesIn(dir.path()).empty());
}

// A row of a known type whose value does not fit it is left in the file and
// reads as missing; the rest of the file stays in use.
struct BadRowCase {
    std::string name;
    std::string sql;  // edits the row of key 'target'
    std::optional<Value> expect;  // nullopt: reads as missing
};

TEST(PrefsStore, RowWithABadValueIsSkippedAndKeptInTheFile) {
    using std::in_place_index;
    const std::vector<BadRowCase> cases = {
        {"int beyond 32 bits", "UPDATE prefs SET ival = 4294967296 WHERE key = 'target'", std::nullopt},
        {"int below 32 bits", "UPDATE prefs SET ival = -2147483649 WHERE key = 'target'", std::nullopt},
        {"int without value", "UPDATE prefs SET ival = NULL WHERE key = 'target'", std::nullopt},
        {"int as text", "UPDATE prefs SET ival = 'lots' WHERE key = 'target'", std::nullopt},
        {"int with a fraction", "UPDATE prefs SET ival = 2.5 WHERE key = 'target'", std::nullopt},
        {"string without value", "UPDATE prefs SET type = 3, ival = NULL WHERE key = 'target'", std::nullopt},
        {"float bits beyond 32", "UPDATE prefs SET type = 2, ival = 4294967296 WHERE key = 'target'", std::nullopt},
        {"float bits negative", "UPDATE prefs SET type = 2, ival = -1 WHERE key = 'target'", std::nullopt},
        {"float beyond float range",
         "UPDATE prefs SET type = 2, ival = NULL, fval = 1e300 WHERE key = 'target'", std::nullopt},
        {"float written by hand without bits",
         "UPDATE prefs SET type = 2, ival = NULL, fval = 2.5 WHERE key = 'target'",
         Value(in_place_index<1>, 2.5f)},
        {"int stored as text digits", "UPDATE prefs SET ival = '12' WHERE key = 'target'",
         Value(in_place_index<0>, 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "prefs.db";
        {
            auto store = PrefsStore::open(file);
            store->SetInt("target", 5);
            store->SetString("other", "fine");
        }
        {
            RawDb raw(file);
            raw.exec(c.sql);
        }
        LogCapture log;
        {
            auto store = PrefsStore::open(file);
            EXPECT_TRUE(store->movedAsideTo().empty());
            EXPECT_EQ(store->GetString("other"), "fine");
            const auto got = get(*store, "target");
            if (c.expect) {
                ASSERT_TRUE(got);
                EXPECT_TRUE(sameValue(*got, *c.expect)) << describe(*got);
                EXPECT_EQ(log.count(spdlog::level::warn), 0);
            } else {
                EXPECT_FALSE(got) << describe(*got);
                EXPECT_EQ(log.count(spdlog::level::warn, {"'target'"}), 1);
            }
        }
        EXPECT_TRUE(corruptFilesIn(dir.path()).empty());
        {
            RawDb raw(file);
            EXPECT_EQ(raw.scalar("SELECT count(*) FROM prefs WHERE key = 'target'"), 1)
                << "the row must stay in the file";
        }
        // A set replaces the row.
        PrefsStore::open(file)->SetInt("target", 6);
        EXPECT_EQ(PrefsStore::open(file)->GetInt("target"), 6);
    }
}

int inChild(const std::function<int()>& body);

// A row of a type this version does not know is skipped and kept; the rest of
// the file is read, and nothing the store does writes over that row.
TEST(PrefsStore, RowsOfUnknownTypesAreSkippedAndNeverWrittenOver) {
    struct Case {
        std::string name;
        std::string type;  // SQL for the row's type
        std::function<void(PrefsStore&)> act;
        bool unsaved;      // the action leaves a change the file cannot take
    };
    const std::vector<Case> cases = {
        {"open and close", "7", [](PrefsStore&) {}, false},
        {"type as text", "'int'", [](PrefsStore&) {}, false},
        {"a real number", "1.5", [](PrefsStore&) {}, false},
        {"set of that key", "7", [](PrefsStore& s) { s.SetInt("target", 99); }, true},
        {"set of another type", "7", [](PrefsStore& s) { s.SetString("target", "new"); }, true},
        {"set, then delete", "7", [](PrefsStore& s) { s.SetInt("target", 1); s.DeleteKey("target"); }, false},
        {"delete of that key", "7", [](PrefsStore& s) { s.DeleteKey("target"); }, false},
        {"clear", "7", [](PrefsStore& s) { s.SetInt("target", 1); s.DeleteAll(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "prefs.db";
        writeRealDatabase(file, 3);
        {
            RawDb raw(file);
            raw.exec("INSERT INTO prefs VALUES('target', " + c.type + ", 12345, 2.5, 'from another version')");
        }
        const auto rowOf = [&] {
            RawDb raw(file);
            return raw.scalar("SELECT count(*) FROM prefs WHERE key = 'target' AND type = " + c.type +
                              " AND ival = 12345 AND fval = 2.5 AND sval = 'from another version'");
        };
        PrefsStore::takeUnsavedAtClose();
        LogCapture log;
        {
            auto store = PrefsStore::open(file);
            ASSERT_TRUE(store->isPersistent());
            EXPECT_TRUE(store->movedAsideTo().empty());
            EXPECT_EQ(store->entries().size(), 3u) << "the other rows are read";
            EXPECT_EQ(store->GetString("key1"), std::string(200, 'b'));
            EXPECT_FALSE(store->HasKey("target"));
            EXPECT_EQ(log.count(spdlog::level::warn, {"'target'", "type"}), 1);
            c.act(*store);
            // Other keys still write through.
            store->SetInt("other", 5);
            EXPECT_EQ(store->hasUnsavedChanges(), c.unsaved);
            EXPECT_EQ(store->persistenceProblem().find("'target'") != std::string::npos, c.unsaved)
                << store->persistenceProblem();
        }
        EXPECT_EQ(PrefsStore::takeUnsavedAtClose().find("'target'") != std::string::npos, c.unsaved);
        EXPECT_EQ(rowOf(), 1) << "the row must stay as it was";
        EXPECT_TRUE(corruptFilesIn(dir.path()).empty());
        auto store = PrefsStore::open(file);
        EXPECT_EQ(store->GetInt("other"), 5);
        EXPECT_FALSE(store->HasKey("target"));
    }
}

// ---------------------------------------------------------------------------
// Files that cannot be written

// Stands in for a read-only folder or file, which root (who runs the tests
// here) is not stopped by: while alive it is SQLite's default file layer and
// refuses to create files in `folder`, or opens `file` for reading only, as
// the system does for other users.
class ReadOnlyFiles {
public:
    ReadOnlyFiles(fs::path folder, fs::path file) {
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "sb-read-only-files";
        vfs_.pNext = nullptr;
        vfs_.xOpen = &ReadOnlyFiles::open;
        active_ = this;
        folder_ = std::move(folder);
        file_ = std::move(file);
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~ReadOnlyFiles() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(base_, 1);
        active_ = nullptr;
    }
    ReadOnlyFiles(const ReadOnlyFiles&) = delete;
    ReadOnlyFiles& operator=(const ReadOnlyFiles&) = delete;

private:
    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
        ReadOnlyFiles& self = *active_;
        const fs::path p = name ? fs::path(name) : fs::path();
        if (!self.folder_.empty() && p.parent_path() == self.folder_ && (flags & SQLITE_OPEN_CREATE) &&
            !fs::exists(p)) {
            f->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
        if (!self.file_.empty() && p == self.file_ && (flags & SQLITE_OPEN_READWRITE)) {
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        return self.base_->xOpen(self.base_, name, f, flags, outFlags);
    }
    static inline ReadOnlyFiles* active_ = nullptr;
    sqlite3_vfs* base_ = nullptr;
    sqlite3_vfs vfs_{};
    fs::path folder_, file_;
};

// A file that cannot be opened for writing is read: the player sees the saved
// progress, changes stay in memory, and nothing in the folder changes.
TEST(PrefsStore, AFileThatCannotBeWrittenIsReadAndLeftAsItIs) {
    struct Case {
        std::string name;
        bool folderReadOnly;
        bool fileReadOnly;
        bool logLeft;  // a crash left the -wal and -shm with the last changes
    };
    const std::vector<Case> cases = {
        {"read-only folder", true, false, false},
        {"read-only file", false, true, false},
        {"read-only file and folder", true, true, false},
        {"read-only file after a crash", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path file = dir / "prefs.db";
        {
            auto store = PrefsStore::open(file);
            store->SetInt("TotalCash", 1200);
            store->SetFloat("GameMusic", 0.5f);
            store->SetString("level_data0", R"({"x": 1.5})");
        }
        if (c.logLeft) {
            RawDb raw(file);
            raw.exec("PRAGMA journal_mode=WAL; UPDATE prefs SET ival = 1300 WHERE key = 'TotalCash'");
            closeLeavingLog(raw);
        }
        const int wantCash = c.logLeft ? 1300 : 1200;
        std::map<std::string, std::string> before;
        for (const auto& e : fs::directory_iterator(dir.path())) before[e.path().filename()] = readBytes(e.path());
        PrefsStore::takeUnsavedAtClose();
        LogCapture log;
        {
            ReadOnlyFiles ro(c.folderReadOnly ? dir.path() : fs::path(), c.fileReadOnly ? file : fs::path());
            auto store = PrefsStore::open(file);
            EXPECT_TRUE(store->isReadOnly());
            EXPECT_FALSE(store->isPersistent());
            EXPECT_EQ(store->GetInt("TotalCash"), wantCash);
            EXPECT_EQ(store->GetFloat("GameMusic"), 0.5f);
            EXPECT_EQ(store->GetString("level_data0"), R"({"x": 1.5})");
            EXPECT_EQ(log.count(spdlog::level::err, {file.string(), "can be read but not written"}), 1);
            EXPECT_NE(store->persistenceProblem(), "");
            EXPECT_FALSE(store->hasUnsavedChanges());
            // Setting what is already there is no change; anything else is one.
            store->SetInt("TotalCash", wantCash);
            store->SetFloat("GameMusic", 0.5f);
            store->DeleteKey("never there");
            EXPECT_FALSE(store->hasUnsavedChanges());
            store->SetInt("TotalCash", 5000);
            store->DeleteKey("GameMusic");
            store->Save();
            EXPECT_EQ(store->GetInt("TotalCash"), 5000);
            EXPECT_FALSE(store->HasKey("GameMusic"));
            EXPECT_EQ(store->unsavedChanges(), 2u);
        }
        const std::string lost = PrefsStore::takeUnsavedAtClose();
        EXPECT_NE(lost.find(file.string()), std::string::npos) << lost;
        EXPECT_NE(lost.find("2 change(s)"), std::string::npos) << lost;
        // What was there is as it was; SQLite may have added its -shm (or an
        // empty -wal) where the folder lets it.
        for (const auto& [name, bytes] : before)  // the -shm is an index readers write in
            if (name != "prefs.db-shm") {
                EXPECT_TRUE(readBytes(dir / name) == bytes) << name;
            }
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string name = e.path().filename();
            if (before.count(name)) continue;
            EXPECT_FALSE(c.folderReadOnly) << "new file " << name;
            EXPECT_TRUE(name == "prefs.db-shm" || (name == "prefs.db-wal" && fs::file_size(e.path()) == 0)) << name;
        }
    }
}

// Run in a child: a file size limit of 0 stands in for a disk that is full
// when the game starts (and would stop the test runner's own output).
TEST(PrefsStore, AFullDiskAtStartStillShowsTheSavedProgress) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    {
        auto store = PrefsStore::open(file);
        store->SetInt("TotalCash", 1200);
        store->SetString("bike1", "unlock");
    }
    const int rc = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        const rlimit none{0, lim.rlim_max};
        if (::setrlimit(RLIMIT_FSIZE, &none) != 0) return 10;
        auto store = PrefsStore::open(file);
        if (!store->isReadOnly()) return 11;
        if (store->GetInt("TotalCash") != 1200 || store->GetString("bike1") != "unlock") return 12;
        store->SetInt("TotalCash", 1300);
        if (!store->hasUnsavedChanges() || store->persistenceProblem().empty()) return 13;
        std::ostringstream out, err;
        if (prefs::runPrefsCommand(*store, {"set", "stars", "int", "3"}, out, err) != 3) return 14;
        if (err.str().find("can be read but not written") == std::string::npos) return 15;
        if (prefs::runPrefsCommand(*store, {"list"}, out, err) != 0) return 16;
        if (out.str().find("bike1\tstring\tunlock\n") == std::string::npos) return 17;
        return 0;
    });
    EXPECT_EQ(rc, 0) << "child failed at step " << rc;
    auto store = PrefsStore::open(file);
    EXPECT_EQ(store->GetInt("TotalCash"), 1200);
    EXPECT_FALSE(store->HasKey("stars"));
}

// ---------------------------------------------------------------------------
// Durability and failures

TEST(PrefsStore, SaveFoldsEverythingIntoTheDatabaseFile) {
    TempDir dir;
    auto store = PrefsStore::open(dir / "prefs.db");
    store->SetInt("TotalCash", 4321);
    store->SetString("level_data3", R"({"pos":[1,2,3]})");
    store->Save();
    // Once the worker has folded the log, the database file alone must hold everything.
    store->waitForSave();
    fs::create_directories(dir / "copy");
    fs::copy_file(dir / "prefs.db", dir / "copy" / "prefs.db");
    auto copy = PrefsStore::open(dir / "copy" / "prefs.db");
    EXPECT_EQ(copy->GetInt("TotalCash"), 4321);
    EXPECT_EQ(copy->GetString("level_data3"), R"({"pos":[1,2,3]})");
}

// The game writes on while the worker folds earlier saves: no write waits
// or fails on the fold's locks, and the last fold holds every write before it.
TEST(PrefsStore, WritesGoOnWhileSavesAreFoldedAndTheLastFoldHoldsThemAll) {
    TempDir dir;
    LogCapture log;
    auto store = PrefsStore::open(dir / "prefs.db");
    for (int i = 0; i < 300; ++i) {
        store->SetInt("key" + std::to_string(i % 40), i);
        store->SetString("level_data" + std::to_string(i % 7), std::string(200 + i, 'x'));
        if (i % 3 == 0) store->Save();
    }
    store->Save();
    store->waitForSave();
    EXPECT_FALSE(store->hasUnsavedChanges());
    std::string said;
    for (const auto& l : log.lines())
        if (l.level >= spdlog::level::warn) said += l.text + "\n";
    EXPECT_EQ(said, "");
    fs::create_directories(dir / "copy");
    fs::copy_file(dir / "prefs.db", dir / "copy" / "prefs.db");
    auto copy = PrefsStore::open(dir / "copy" / "prefs.db");
    for (int k = 0; k < 40; ++k) EXPECT_EQ(copy->GetInt("key" + std::to_string(k)), 299 - ((299 - k) % 40)) << k;
    for (int k = 0; k < 7; ++k) {
        const int last = 299 - ((299 - k) % 7);
        EXPECT_EQ(copy->GetString("level_data" + std::to_string(k)).size(), size_t(200 + last)) << k;
    }
}

// A log all copied into the database is begun again by the next write, which
// syncs the log's new header first: the fold makes that write itself, so the
// game's next write after a save appends to the log and waits for no disk.
TEST(PrefsStore, AfterAFoldTheGamesNextWriteAppendsToTheLog) {
    TempDir dir;
    auto store = PrefsStore::open(dir / "prefs.db");
    auto header = [&] {
        std::string h = readBytes(dir / "prefs.db-wal");
        return h.substr(0, std::min<size_t>(h.size(), 32));
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        store->SetInt("TotalCash", 100 + round);
        store->Save();
        store->waitForSave();
        const std::string before = header();
        ASSERT_EQ(before.size(), 32u);
        store->SetInt("TotalCash", 200 + round);
        store->SetString("level_data0", std::string(300, 'a' + char(round)));
        EXPECT_EQ(header(), before) << "the game's write began the log again";
    }
}

TEST(PrefsStore, EveryReportedWriteSurvivesAKilledProcess) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        auto store = PrefsStore::open(file);
        for (std::int32_t i = 0; i < 10'000'000; ++i) {
            const std::string key = "key " + std::to_string(i);
            switch (i % 3) {
                case 0: store->SetInt(key, i * 7 - 1000); break;
                case 1: store->SetFloat(key, static_cast<float>(i) / 3.f); break;
                default: store->SetString(key, "value " + std::to_string(i)); break;
            }
            if (::write(fds[1], &i, sizeof i) != sizeof i) ::_exit(3);
        }
        ::_exit(2);  // never reached: the parent kills us long before
    }
    ::close(fds[1]);
    std::int32_t reported = -1, got = 0;
    bool killed = false;
    while (::read(fds[0], &got, sizeof got) == sizeof got) {
        EXPECT_EQ(got, reported + 1);
        reported = got;
        if (!killed && reported >= 400) {
            ::kill(child, SIGKILL);
            killed = true;
        }
    }
    ::close(fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    ASSERT_GE(reported, 400);

    auto store = PrefsStore::open(file);
    EXPECT_TRUE(store->movedAsideTo().empty());
    // Every reported write is there; at most the one in flight more.
    const auto n = static_cast<std::int32_t>(store->entries().size());
    EXPECT_GE(n, reported + 1);
    EXPECT_LE(n, reported + 2);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::string key = "key " + std::to_string(i);
        switch (i % 3) {
            case 0: ASSERT_EQ(store->GetInt(key, INT_MIN), i * 7 - 1000) << key; break;
            case 1: ASSERT_EQ(bitsOf(store->GetFloat(key, -1.f)), bitsOf(static_cast<float>(i) / 3.f)) << key; break;
            default: ASSERT_EQ(store->GetString(key), "value " + std::to_string(i)) << key; break;
        }
    }
}

TEST(PrefsStore, FileRemovedWhileRunningIsWrittenAgain) {
    TempDir dir;
    const fs::path file = dir / "data" / "prefs.db";
    LogCapture log;
    {
        auto store = PrefsStore::open(file);
        store->SetInt("TotalCash", 100);
        store->SetString("bike0", "unlock");
        fs::remove_all(dir / "data");
        store->SetInt("stars", 10);
        // Writes look for the file at most every 0.1 s; a save always does.
        store->Save();
        EXPECT_EQ(store->GetInt("TotalCash"), 100);
        EXPECT_EQ(store->GetInt("stars"), 10);
        EXPECT_TRUE(store->isPersistent());
        EXPECT_EQ(store->unsavedChanges(), 0u);
        EXPECT_GE(log.count(spdlog::level::err, {"removed"}), 1);
        EXPECT_TRUE(fs::exists(file));
        store->SetInt("TotalCash", 150);
    }
    auto store = PrefsStore::open(file);
    EXPECT_EQ(store->GetInt("TotalCash"), 150);
    EXPECT_EQ(store->GetString("bike0"), "unlock");
    EXPECT_EQ(store->GetInt("stars"), 10);
}

// Runs body in a child process and returns its exit code (-signal if killed).
int inChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1000;
    if (pid == 0) ::_exit(body());
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1001;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(PrefsStore, FailedWritesKeepValuesInMemoryAndAreWrittenWhenTheDiskRecovers) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    constexpr int kKeys = 200;
    auto value = [](int i) { return std::string(3000, static_cast<char>('A' + i % 26)) + std::to_string(i); };
    // File size limits stand in for a full disk; they would also stop the
    // test runner's own output, hence the child process.
    const int rc = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        auto store = PrefsStore::open(file);
        store->SetInt("before", 1);
        rlimit lim{};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        const rlimit tight{64 * 1024, lim.rlim_max};
        if (::setrlimit(RLIMIT_FSIZE, &tight) != 0) return 10;
        for (int i = 0; i < kKeys; ++i) store->SetString("k" + std::to_string(i), value(i));
        if (store->unsavedChanges() == 0) return 11;  // the limit never bit
        if (!store->hasUnsavedChanges() || store->persistenceProblem().find("kept in memory") == std::string::npos)
            return 16;
        for (int i = 0; i < kKeys; ++i)
            if (store->GetString("k" + std::to_string(i)) != value(i)) return 12;
        if (store->GetInt("before") != 1) return 13;
        if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return 14;
        store->Save();
        if (store->unsavedChanges() != 0) return 15;
        if (!store->persistenceProblem().empty()) return 17;
        store.reset();
        if (!PrefsStore::takeUnsavedAtClose().empty()) return 18;
        return 0;
    });
    ASSERT_EQ(rc, 0) << "child failed at step " << rc;
    auto store = PrefsStore::open(file);
    EXPECT_TRUE(store->movedAsideTo().empty());
    EXPECT_EQ(store->GetInt("before"), 1);
    for (int i = 0; i < kKeys; ++i) ASSERT_EQ(store->GetString("k" + std::to_string(i)), value(i)) << i;
}

// Changes a store could not write by the time it closes are reported, so the
// program can exit with an error instead of losing them quietly.
TEST(PrefsStore, ChangesStillUnsavedAtCloseAreReported) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    const int rc = inChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        PrefsStore::takeUnsavedAtClose();
        auto store = PrefsStore::open(file);
        store->SetInt("TotalCash", 1);
        store.reset();
        if (!PrefsStore::takeUnsavedAtClose().empty()) return 10;  // all saved: nothing to report
        store = PrefsStore::open(file);
        rlimit lim{};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        const rlimit tight{static_cast<rlim_t>(fs::file_size(file)), lim.rlim_max};
        if (::setrlimit(RLIMIT_FSIZE, &tight) != 0) return 11;
        for (int i = 0; i < 50; ++i) store->SetString("k" + std::to_string(i), std::string(5000, 'x'));
        if (!store->hasUnsavedChanges()) return 12;  // the limit never bit
        store.reset();  // the disk is still full
        const std::string lost = PrefsStore::takeUnsavedAtClose();
        if (lost.find(file.string()) == std::string::npos || lost.find("failed") == std::string::npos) return 13;
        if (!PrefsStore::takeUnsavedAtClose().empty()) return 14;  // reading it cleared it
        return 0;
    });
    EXPECT_EQ(rc, 0) << "child failed at step " << rc;
}

TEST(PrefsStore, WithoutAUsableFolderItRunsFromMemory) {
    TempDir dir;
    writeBytes(dir / "not a folder", "x");
    LogCapture log;
    auto store = PrefsStore::open(dir / "not a folder" / "prefs.db");
    EXPECT_FALSE(store->isPersistent());
    EXPECT_EQ(log.count(spdlog::level::err, {"memory"}), 1);
    store->SetInt("TotalCash", 5);
    store->SetString("ModeSel", "KnockOut");
    store->DeleteKey("ModeSel");
    store->Save();
    EXPECT_EQ(store->GetInt("TotalCash"), 5);
    EXPECT_FALSE(store->HasKey("ModeSel"));
    EXPECT_GT(store->unsavedChanges(), 0u);
    EXPECT_FALSE(store->isReadOnly());
    EXPECT_NE(store->persistenceProblem().find("no saved data can be kept"), std::string::npos);
    EXPECT_EQ(readBytes(dir / "not a folder"), "x");
    store.reset();
    EXPECT_NE(PrefsStore::takeUnsavedAtClose().find("not a folder"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The support command

// The words after "prefs" are taken as typed: only what follows the
// command's own arguments can be an option.
TEST(PrefsCommand, WordsAreTakenVerbatim) {
    using prefs::parsePrefsWords;
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> args;
        std::optional<std::string> dataDir;
        std::string errorPart;  // "" = no error
    };
    const std::string json = R"({"pos": [1, 2.5, -3], "name": "it's \"q\""})";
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
            EXPECT_NE(got.error.find(c.errorPart), std::string::npos) << got.error;
        }
    }
}

// A store that can only read answers list and get and refuses every change,
// saying why.
TEST(PrefsCommand, AReadOnlyStoreRefusesChanges) {
    TempDir dir;
    const fs::path file = dir / "prefs.db";
    PrefsStore::open(file)->SetInt("TotalCash", 500);
    ReadOnlyFiles ro(dir.path(), file);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string outPart, errPart;
    };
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
        auto store = PrefsStore::open(file);
        ASSERT_TRUE(store->isReadOnly());
        std::ostringstream out, err;
        EXPECT_EQ(prefs::runPrefsCommand(*store, c.args, out, err), c.exitCode);
        EXPECT_NE(out.str().find(c.outPart), std::string::npos) << out.str();
        EXPECT_NE(err.str().find(c.errPart), std::string::npos) << err.str();
        EXPECT_EQ(store->GetInt("TotalCash"), 500);
        EXPECT_FALSE(store->hasUnsavedChanges());
    }
    PrefsStore::takeUnsavedAtClose();
}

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
    const auto I = [](int v) { return std::optional<Value>(Value(in_place_index<0>, v)); };
    const auto F = [](float v) { return std::optional<Value>(Value(in_place_index<1>, v)); };
    const auto S = [](std::string v) { return std::optional<Value>(Value(in_place_index<2>, std::move(v))); };
    const std::optional<Value> gone;
    const std::string listing =
        "GameMusic\tfloat\t0.5\n"
        "LapsTime Attack\tint\t3\n"
        "TotalCash\tint\t500\n"
        "odd\\tkey\tstring\tline1\\nline2 \\\\ \\x01\n"
        "playerNamee\tstring\tGuest\n"
        "tenth\tfloat\t0.1\n";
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
            auto store = PrefsStore::open(file);
            EXPECT_EQ(runPrefsCommand(*store, c.args, out, err), c.exitCode) << err.str();
        }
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
