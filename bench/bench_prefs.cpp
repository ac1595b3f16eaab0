// What the preference store adds to a write: PrefsStore::SetInt (map update,
// write-through, and the look whether the file is still there, taken at most
// every 0.1 s) against a bare prepared SQLite upsert into the same kind of
// file (same table, WAL journal, synchronous=NORMAL). All cycle through the
// same 1024 keys with a changing value.
//
// The figure to quote is BM_SetIntVsBareInterleaved's `ratio` (median of its
// repetitions): both writes in every iteration, timed apart, so a busy disk
// or machine slows both alike. BM_PrefsStoreSetInt and BM_BareSqliteUpsertInt
// run one after the other, each at its own moment of a shared machine: they give the
// scale of a write, not a ratio to quote.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "prefs/PrefsStore.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 1024;

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = fs::temp_directory_path() /
                ("sb-bench-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

std::vector<std::string> makeKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back("time_record" + std::to_string(i));
    return keys;
}

void BM_PrefsStoreSetInt(benchmark::State& state) {
    TempDir dir;
    auto store = prefs::PrefsStore::open(dir.path() / "prefs.db");
    if (!store->isPersistent()) {
        state.SkipWithError("store could not open its file");
        return;
    }
    const auto keys = makeKeys();
    int i = 0;
    for (auto _ : state) {
        store->SetInt(keys[static_cast<std::size_t>(i) % kKeys], i);
        ++i;
    }
    if (store->unsavedChanges() != 0) state.SkipWithError("writes failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsStoreSetInt)->Repetitions(5)->ReportAggregatesOnly(true);

// A bare connection to a file made by the store, and the same upsert it uses.
class BareDb {
public:
    explicit BareDb(const fs::path& file) {
        prefs::PrefsStore::open(file).reset();  // the same table and header
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            return;
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr,
                     nullptr);
        sqlite3_prepare_v3(
            db_,
            "INSERT INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
            "ON CONFLICT(key) DO UPDATE SET type = excluded.type, ival = excluded.ival, "
            "fval = excluded.fval, sval = excluded.sval",
            -1, SQLITE_PREPARE_PERSISTENT, &st_, nullptr);
    }
    ~BareDb() {
        sqlite3_finalize(st_);
        sqlite3_close(db_);
    }
    bool ok() const { return st_ != nullptr; }
    bool upsertInt(const std::string& key, int value) {
        sqlite3_bind_text64(st_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_int(st_, 2, 1);
        sqlite3_bind_int64(st_, 3, value);
        sqlite3_bind_null(st_, 4);
        sqlite3_bind_null(st_, 5);
        const bool done = sqlite3_step(st_) == SQLITE_DONE;
        sqlite3_reset(st_);
        return done;
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
};

void BM_BareSqliteUpsertInt(benchmark::State& state) {
    TempDir dir;
    BareDb bare(dir.path() / "bare.db");
    if (!bare.ok()) {
        state.SkipWithError("cannot open");
        return;
    }
    const auto keys = makeKeys();
    int i = 0;
    bool ok = true;
    for (auto _ : state) {
        ok = bare.upsertInt(keys[static_cast<std::size_t>(i) % kKeys], i) && ok;
        ++i;
    }
    if (!ok) state.SkipWithError("upsert failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareSqliteUpsertInt)->Repetitions(5)->ReportAggregatesOnly(true);

// Both writes in every iteration, timed apart, so that a busy machine slows
// both alike and the ratio can be read off directly.
void BM_SetIntVsBareInterleaved(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    TempDir dir;
    auto store = prefs::PrefsStore::open(dir.path() / "prefs.db");
    BareDb bare(dir.path() / "bare.db");
    if (!store->isPersistent() || !bare.ok()) {
        state.SkipWithError("cannot open");
        return;
    }
    const auto keys = makeKeys();
    Clock::duration inStore{}, inBare{};
    int i = 0;
    bool ok = true;
    for (auto _ : state) {
        const std::string& key = keys[static_cast<std::size_t>(i) % kKeys];
        const auto t0 = Clock::now();
        store->SetInt(key, i);
        const auto t1 = Clock::now();
        ok = bare.upsertInt(key, i) && ok;
        const auto t2 = Clock::now();
        inStore += t1 - t0;
        inBare += t2 - t1;
        ++i;
    }
    if (!ok || store->unsavedChanges() != 0) state.SkipWithError("writes failed");
    const double n = static_cast<double>(state.iterations());
    const double storeNs = std::chrono::duration<double, std::nano>(inStore).count() / n;
    const double bareNs = std::chrono::duration<double, std::nano>(inBare).count() / n;
    state.counters["store_ns"] = storeNs;
    state.counters["bare_ns"] = bareNs;
    state.counters["ratio"] = storeNs / bareNs;
}
BENCHMARK(BM_SetIntVsBareInterleaved)->Repetitions(5);

// Reads come from memory; for scale.
void BM_PrefsStoreGetInt(benchmark::State& state) {
    TempDir dir;
    auto store = prefs::PrefsStore::open(dir.path() / "prefs.db");
    const auto keys = makeKeys();
    for (int i = 0; i < kKeys; ++i) store->SetInt(keys[static_cast<std::size_t>(i)], i);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->GetInt(keys[static_cast<std::size_t>(i) % kKeys]));
        ++i;
    }
}
BENCHMARK(BM_PrefsStoreGetInt);

}  // namespace
