// The preference store with files it cannot read (moved aside, bad rows kept)
// and files or folders it cannot write.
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
// Files that cannot be read

struct BadFileCase {
    std::string name;
    // Builds the bad file at the path it is given. It may use ASSERT macros, which return from
    // this function only.
    std::function<void(const fs::path&)> make;
};

// The cases run from bytes that are no database, through damaged files, to healthy SQLite files
// that are not this store's. The last kind opens without an SQLite error, so the store has to look
// at tables, ids and versions to tell.
std::vector<BadFileCase> badFileCases() {
    return {
        {"garbage",
         [](const fs::path& f) {
             std::string bytes = "this is not a database\n";
             // A fixed seed gives the same bytes in each run, so a failure can be repeated.
             std::mt19937 rng(7);
             for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(rng());
             writeBytes(f, bytes);
         }},
        {"truncated database",
         [](const fs::path& f) {
             // Enough entries to make the file larger than 8192 bytes, so that cutting it in half
             // leaves a complete header and over 4096 bytes of content with the rest missing.
             writeRealDatabase(f, 300);
             const std::string all = readBytes(f);
             // This returns from the lambda alone, so the test has to ask for a fatal failure
             // after calling make.
             ASSERT_GT(all.size(), 8192u);
             writeBytes(f, all.substr(0, all.size() / 2));
         }},
        {"only part of the header",
         [](const fs::path& f) {
             writeRealDatabase(f, 3);
             // An SQLite header is 100 bytes long, so 60 bytes keep the opening signature but end
             // inside the header.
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
             // The columns have the expected names, but without a unique key two rows could claim
             // the same preference, and an upsert on key would have no constraint to conflict
             // with.
             RawDb raw(f);
             raw.exec("CREATE TABLE prefs(key TEXT, type INTEGER, ival INTEGER, fval REAL, sval TEXT);"
                      "INSERT INTO prefs VALUES('TotalCash', 1, 900, NULL, NULL);");
         }},
        {"another program's application id",
         [](const fs::path& f) {
             // The rows and the layout stay good here; only the id in the header says that the
             // file belongs to someone else.
             writeRealDatabase(f, 2);
             RawDb raw(f);
             raw.exec("PRAGMA application_id = 1234");
         }},
        {"a newer format",
         [](const fs::path& f) {
             // Again the rows are readable as they are, so the version number alone must be enough
             // to turn the file away.
             writeRealDatabase(f, 2);
             RawDb raw(f);
             raw.exec("PRAGMA user_version = 99");
         }},
        {"a foreign database with an unfolded log",
         [](const fs::path& f) {
             RawDb raw(f);
             raw.exec("PRAGMA journal_mode=WAL; CREATE TABLE notes(t TEXT);"
                      "INSERT INTO notes VALUES('kept only in the log');");
             // SQLite normally folds the log into the database and deletes it when the last
             // connection closes. Here it has to stay, because the inserted row is in the -wal and
             // would be lost if only the main file were moved.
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
        // Stops the test when make failed, since the checks below would then run on a file that is
        // not the intended case.
        if (::testing::Test::HasFatalFailure()) return;
        std::map<std::string, std::string> before;  // suffix -> bytes
        // The -shm is left out because it is only an index to the log, which readers may write in.
        for (const char* suffix : {"", "-wal"}) {
            fs::path p = file;
            // Appends to the name itself, giving prefs.db-wal, where operator/ would start a new
            // path component.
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
                // SQLite finds a log by the database's name plus "-wal", so the moved log must
                // carry the new name of the moved file or its changes could no longer be read with
                // it.
                fs::path p = moved[0];
                p += suffix;
                ASSERT_TRUE(fs::exists(p)) << p;
                // Compared inside EXPECT_TRUE so that a failure does not print kilobytes of binary
                // data.
                EXPECT_TRUE(readBytes(p) == bytes) << "content of " << p << " changed";
            }
            // One error that names both the old and the new path, so a reader of the log can find
            // the moved file.
            EXPECT_EQ(log.count(spdlog::level::err, {file.string(), moved[0].string()}), 1);
            // The replacement must be a working database, which the reopening below confirms: it
            // finds this one entry, moves nothing and still sees a single moved file.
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
    // Opening is enough to move the file aside. The store is gone at once, so the path is free for
    // the second bad file.
    PrefsStore::open(file).reset();
    writeBytes(file, std::string(3000, '\x02'));
    PrefsStore::open(file).reset();
    const auto moved = corruptFilesIn(dir.path());
    ASSERT_EQ(moved.size(), 2u);
    // A set compares the contents without relying on the names or order of the moved files. Had
    // the second replaced the first, one of the two contents would be missing.
    std::set<std::string> contents;
    for (const auto& m : moved) contents.insert(readBytes(m));
    EXPECT_EQ(contents, (std::set<std::string>{std::string(3000, '\x01'), std::string(3000, '\x02')}));
}

TEST(PrefsStore, EmptyFileIsAFreshDatabase) {
    TempDir dir;
    // SQLite treats a file of zero bytes as a new, empty database, so there is nothing to move
    // aside.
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
    // The row starts as the integer 5, so a statement for another type also changes the type and
    // clears or fills ival.
    std::string sql;  // edits the row of key 'target'
    std::optional<Value> expect;  // nullopt: reads as missing
};

TEST(PrefsStore, RowWithABadValueIsSkippedAndKeptInTheFile) {
    using std::in_place_index;
    // Type 1 is an int in ival, 2 a float and 3 a string. A float keeps its 32 bits as a number in
    // ival, so -1 and 4294967296 lie outside the range of bit patterns; with ival NULL, fval is
    // used if it fits a float. Range checks matter because cutting 4294967296 to 32 bits would
    // give a believable 0. SQLite turns '12' into a number in a column of integer affinity but
    // leaves 'lots' as text, hence the different results.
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
            // A good neighbour, to show that one bad row does not cost the others.
            store->SetString("other", "fine");
        }
        {
            // The raw connection is closed with its block, before the store opens the file.
            RawDb raw(file);
            raw.exec(c.sql);
        }
        // Started after the setup, so the counts below cover only the opening and reading of the
        // edited file.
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
                // The message after << is evaluated only on failure, which here means that got
                // holds a value, so the dereference is valid.
                EXPECT_FALSE(got) << describe(*got);
                EXPECT_EQ(log.count(spdlog::level::warn, {"'target'"}), 1);
            }
        }
        EXPECT_TRUE(corruptFilesIn(dir.path()).empty());
        {
            // Asked through raw SQL because the store itself reports the key as missing, whether
            // or not the row is still there.
            RawDb raw(file);
            EXPECT_EQ(raw.scalar("SELECT count(*) FROM prefs WHERE key = 'target'"), 1)
                << "the row must stay in the file";
        }
        // A set replaces the row.
        PrefsStore::open(file)->SetInt("target", 6);
        // The type is known and only the value was bad, so a set may take the row over. Rows of
        // unknown type, tested next, are not given up that way.
        EXPECT_EQ(PrefsStore::open(file)->GetInt("target"), 6);
    }
}

// A row of a type this version does not know is skipped and kept; the rest of
// the file is read, and nothing the store does writes over that row.
TEST(PrefsStore, RowsOfUnknownTypesAreSkippedAndNeverWrittenOver) {
    struct Case {
        std::string name;
        // Pasted into both the INSERT and the later query, so text needs its own SQL quotes, as in
        // "'int'".
        std::string type;  // SQL for the row's type
        std::function<void(PrefsStore&)> act;
        bool unsaved;      // the action leaves a change the file cannot take
    };
    // A set on the protected key lives in memory only and counts as unsaved. Deleting or clearing
    // afterwards takes that value away again; the key then reads as missing, just as it did after
    // opening, so no change is left to report.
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
            // Each column gets a recognisable value, so an overwrite of just one of them would
            // show in rowOf.
            raw.exec("INSERT INTO prefs VALUES('target', " + c.type + ", 12345, 2.5, 'from another version')");
        }
        // Opens its own connection when called and matches on all five columns, so 1 means that
        // the row is there and unaltered.
        const auto rowOf = [&] {
            RawDb raw(file);
            return raw.scalar("SELECT count(*) FROM prefs WHERE key = 'target' AND type = " + c.type +
                              " AND ival = 12345 AND fval = 2.5 AND sval = 'from another version'");
        };
        // Drops what earlier stores may have left, so the report read after closing belongs to
        // this case.
        PrefsStore::takeUnsavedAtClose();
        LogCapture log;
        {
            auto store = PrefsStore::open(file);
            ASSERT_TRUE(store->isPersistent());
            EXPECT_TRUE(store->movedAsideTo().empty());
            EXPECT_EQ(store->entries().size(), 3u) << "the other rows are read";
            EXPECT_EQ(store->GetString("key1"), std::string(200, 'b'));
            EXPECT_FALSE(store->HasKey("target"));
            // Counted before the action runs: reading the file is what gives the warning, once.
            EXPECT_EQ(log.count(spdlog::level::warn, {"'target'", "type"}), 1);
            c.act(*store);
            // Other keys still write through.
            store->SetInt("other", 5);
            // The write to "other" succeeds and leaves nothing pending, so the flag depends on the
            // action on 'target' alone.
            EXPECT_EQ(store->hasUnsavedChanges(), c.unsaved);
            // Comparing the search result with the flag checks both directions: the key is named
            // when a change is stuck and not mentioned otherwise.
            EXPECT_EQ(store->persistenceProblem().find("'target'") != std::string::npos, c.unsaved)
                << store->persistenceProblem();
        }
        // Read only after the store's block has ended, because the report is about what was still
        // unsaved at closing.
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


// A file that cannot be opened for writing is read: the player sees the saved
// progress, changes stay in memory, and nothing in the folder changes.
TEST(PrefsStore, AFileThatCannotBeWrittenIsReadAndLeftAsItIs) {
    struct Case {
        std::string name;
        bool folderReadOnly;
        bool fileReadOnly;
        bool logLeft;  // a crash left the -wal and -shm with the last changes
    };
    // The folder matters as well as the file, since SQLite creates its journal or log beside the
    // database. The last case adds changes that so far exist only in the log.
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
            // The main file still says 1200 and the log says 1300, so a reader that passes over
            // the log would show old progress.
            raw.exec("PRAGMA journal_mode=WAL; UPDATE prefs SET ival = 1300 WHERE key = 'TotalCash'");
            closeLeavingLog(raw);
        }
        const int wantCash = c.logLeft ? 1300 : 1200;
        // A snapshot of names and bytes, taken before the store opens, to compare with the folder
        // afterwards.
        std::map<std::string, std::string> before;
        for (const auto& e : fs::directory_iterator(dir.path())) before[e.path().filename()] = readBytes(e.path());
        PrefsStore::takeUnsavedAtClose();
        LogCapture log;
        {
            // An empty path leaves that side writable. Declared before the store, so the store is
            // also closed while the files are still read-only.
            ReadOnlyFiles ro(c.folderReadOnly ? dir.path() : fs::path(), c.fileReadOnly ? file : fs::path());
            auto store = PrefsStore::open(file);
            EXPECT_TRUE(store->isReadOnly());
            EXPECT_FALSE(store->isPersistent());
            EXPECT_EQ(store->GetInt("TotalCash"), wantCash);
            EXPECT_EQ(store->GetFloat("GameMusic"), 0.5f);
            EXPECT_EQ(store->GetString("level_data0"), R"({"x": 1.5})");
            EXPECT_EQ(log.count(spdlog::level::err, {file.string(), "can be read but not written"}), 1);
            // The problem is known from the opening on, even while there is no change that could
            // be lost.
            EXPECT_NE(store->persistenceProblem(), "");
            EXPECT_FALSE(store->hasUnsavedChanges());
            // Setting what is already there is no change; anything else is one.
            store->SetInt("TotalCash", wantCash);
            store->SetFloat("GameMusic", 0.5f);
            store->DeleteKey("never there");
            EXPECT_FALSE(store->hasUnsavedChanges());
            // Two real changes: 1200 or 1300 becomes 5000, and GameMusic goes. Save cannot write
            // them, so the count is still 2 after it, while reads already show the new state.
            store->SetInt("TotalCash", 5000);
            store->DeleteKey("GameMusic");
            store->Save();
            EXPECT_EQ(store->GetInt("TotalCash"), 5000);
            EXPECT_FALSE(store->HasKey("GameMusic"));
            EXPECT_EQ(store->unsavedChanges(), 2u);
        }
        // Filled when the store closes with changes pending, so it is taken after the block. It
        // must name the file and the number of changes.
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
            // With a read-only folder, no new file may appear. Otherwise only SQLite's own
            // companions may, and a new log must be empty, since content in it would be a write to
            // the database.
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
        // Saved and closed while there is still room, so the child starts with a complete file.
        auto store = PrefsStore::open(file);
        store->SetInt("TotalCash", 1200);
        store->SetString("bike1", "unlock");
    }
    // The limit applies to a whole process and cannot be confined to one store. Failed
    // expectations in a child would not reach the parent, so each step returns its own number,
    // which becomes the result.
    const int rc = inChild([&] {
        // Going over the size limit raises SIGXFSZ, which ends the process by default. When it is
        // ignored, the write fails with an error that the store can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{};
        ::getrlimit(RLIMIT_FSIZE, &lim);
        // Only the soft limit drops to 0; the hard limit is passed back as it was read. Reading is
        // not affected, so the saved progress can still be shown.
        const rlimit none{0, lim.rlim_max};
        if (::setrlimit(RLIMIT_FSIZE, &none) != 0) return 10;
        auto store = PrefsStore::open(file);
        // The permissions allow writing here, so the store has to learn from a failed write that
        // it can only read.
        if (!store->isReadOnly()) return 11;
        if (store->GetInt("TotalCash") != 1200 || store->GetString("bike1") != "unlock") return 12;
        store->SetInt("TotalCash", 1300);
        if (!store->hasUnsavedChanges() || store->persistenceProblem().empty()) return 13;
        std::ostringstream out, err;
        // The command must answer as it does for a file without write permission: 3 and the same
        // words, while list goes on working.
        if (prefs::runPrefsCommand(*store, {"set", "stars", "int", "3"}, out, err) != 3) return 14;
        if (err.str().find("can be read but not written") == std::string::npos) return 15;
        if (prefs::runPrefsCommand(*store, {"list"}, out, err) != 0) return 16;
        if (out.str().find("bike1\tstring\tunlock\n") == std::string::npos) return 17;
        return 0;
    });
    EXPECT_EQ(rc, 0) << "child failed at step " << rc;
    auto store = PrefsStore::open(file);
    // The child's 1300 was only in its memory, so the parent finds the saved 1200 and no trace of
    // the refused set.
    EXPECT_EQ(store->GetInt("TotalCash"), 1200);
    EXPECT_FALSE(store->HasKey("stars"));
}

}  // namespace
