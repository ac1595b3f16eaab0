// The preference store's saves: folding into the database file, killed
// processes, failing disks and what is still unsaved at close.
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

// The same for the first write after a launch: opening the saved file begins
// its log (the last close folded the log and removed it), so that write
// appends too, and the values are all there at the next launch.
TEST(PrefsStore, OpeningASavedFileBeginsItsLogSoTheFirstWriteAppends) {
    TempDir dir;
    {
        auto store = PrefsStore::open(dir / "prefs.db");
        store->SetInt("TotalCash", 100);
    }
    {
        auto store = PrefsStore::open(dir / "prefs.db");
        const std::string before = readBytes(dir / "prefs.db-wal").substr(0, 32);
        ASSERT_EQ(before.size(), 32u) << "the log was not begun at open";
        store->SetInt("TotalCash", 250);
        store->SetString("level_data0", "3,1");
        EXPECT_EQ(readBytes(dir / "prefs.db-wal").substr(0, 32), before) << "the first write began the log again";
    }
    auto store = PrefsStore::open(dir / "prefs.db");
    EXPECT_EQ(store->GetInt("TotalCash"), 250);
    EXPECT_EQ(store->GetString("level_data0"), "3,1");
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

}  // namespace
