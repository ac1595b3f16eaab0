#include "prefs/PrefsStore.h"

#include "prefs/PrefsFile.h"

#include "engine/FileJobs.h"

#include <sqlite3.h>
#include <spdlog/spdlog.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

static_assert(sizeof(int) == 4, "preference ints are 32-bit");
static_assert(sizeof(float) == 4, "preference floats are 32-bit");

namespace prefs {

namespace fs = std::filesystem;
using Type = PrefsStore::Type;

namespace {

using detail::Connection;
using detail::isUnreadableCode;
using detail::kDiskFloat;
using detail::kDiskInt;
using detail::kDiskString;
using detail::Opened;
using detail::openOrReplace;
using detail::OpenStatus;

// How often writes look whether the file is still in place. Looking costs a
// stat of the path, about as much again as the rest of the store adds to a
// write, so it is not done on every one.
constexpr auto kMoveCheckInterval = std::chrono::milliseconds(100);

const char* typeName(Type t) {
    switch (t) {
        case Type::Int: return "an int";
        case Type::Float: return "a float";
        case Type::String: return "a string";
    }
    return "?";
}

Type typeOfValue(const PrefsStore::Value& v) { return static_cast<Type>(v.index()); }

// Same type and value; floats bit for bit (NaN payloads, -0).
bool sameBits(const PrefsStore::Value& a, const PrefsStore::Value& b) {
    if (a.index() != b.index()) return false;
    if (a.index() == 1)
        return std::bit_cast<std::uint32_t>(std::get<1>(a)) == std::bit_cast<std::uint32_t>(std::get<1>(b));
    return a == b;
}

}  // namespace

PrefsStore::PrefsStore(fs::path path) : path_(std::move(path)) {}

namespace {

std::mutex g_unsavedMutex;
std::string g_unsavedAtClose;

}  // namespace

PrefsStore::~PrefsStore() {
    waitForSave();
    if (conn_ && (!pending_.empty() || pendingClear_)) flushPending();
    if (unsavedChanges() == 0) return;
    const std::string what = std::to_string(unsavedChanges()) + " change(s) could not be saved to " +
                             path_.string() + " and are lost: " + persistenceProblem();
    spdlog::error("preferences: {}", what);
    std::lock_guard<std::mutex> lock(g_unsavedMutex);
    if (!g_unsavedAtClose.empty()) g_unsavedAtClose += "; ";
    g_unsavedAtClose += what;
}

std::string PrefsStore::takeUnsavedAtClose() {
    std::lock_guard<std::mutex> lock(g_unsavedMutex);
    return std::exchange(g_unsavedAtClose, std::string());
}

std::unique_ptr<PrefsStore> PrefsStore::open(const fs::path& dbFile) {
    std::unique_ptr<PrefsStore> store(new PrefsStore(dbFile));
    Opened o = openOrReplace(dbFile, store->movedAside_);
    store->values_ = std::move(o.values);
    store->foreign_ = std::move(o.foreign);
    if (o.status != OpenStatus::Ok || !o.conn) {
        store->noFileReason_ = o.reason;
        store->readOnly_ = o.loaded;
        if (o.loaded)
            spdlog::error(
                "preferences: {} can be read but not written ({}); the saved progress is used, "
                "but nothing changed in this run can be saved",
                dbFile.string(), o.reason);
        else
            spdlog::error("preferences: cannot use {} ({}); preferences are kept in memory only and "
                          "will not be saved",
                          dbFile.string(), o.reason);
        return store;
    }
    store->conn_ = std::move(o.conn);
    return store;
}

std::string PrefsStore::persistenceProblem() const {
    if (!conn_) {
        if (readOnly_)
            return "the saved data in " + path_.string() + " can be read but not written (" +
                   noFileReason_ + ")";
        return "no saved data can be kept in " + path_.string() + " (" + noFileReason_ + ")";
    }
    if (!pending_.empty() || pendingClear_)
        return "writing to " + path_.string() + " failed (" + lastError_ +
               "); the changes are kept in memory and saved when writing works again";
    if (!heldBack_.empty())
        return "'" + *heldBack_.begin() + "' is kept in memory only: its row in " + path_.string() +
               " has a type this version does not read";
    return {};
}

// ---- reads ----

const PrefsStore::Value* PrefsStore::find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void PrefsStore::warnWrongType(std::string_view key, Type stored, Type wanted) const {
    if (warnedKeys_.find(key) != warnedKeys_.end()) return;
    warnedKeys_.emplace(key);
    spdlog::warn("preferences: '{}' holds {} but was read as {}; the reader's default is used",
                 key, typeName(stored), typeName(wanted));
}

template <class T>
T PrefsStore::read(std::string_view key, Type wanted, T def) const {
    const Value* v = find(key);
    if (!v) return def;
    if (const T* p = std::get_if<T>(v)) return *p;
    warnWrongType(key, typeOfValue(*v), wanted);
    return def;
}

int PrefsStore::GetInt(std::string_view key, int def) const { return read<int>(key, Type::Int, def); }

float PrefsStore::GetFloat(std::string_view key, float def) const {
    return read<float>(key, Type::Float, def);
}

std::string PrefsStore::GetString(std::string_view key, std::string_view def) const {
    const Value* v = find(key);
    if (!v) return std::string(def);
    if (const auto* s = std::get_if<std::string>(v)) return *s;
    warnWrongType(key, typeOfValue(*v), Type::String);
    return std::string(def);
}

bool PrefsStore::HasKey(std::string_view key) const { return find(key) != nullptr; }

std::optional<Type> PrefsStore::typeOf(std::string_view key) const {
    const Value* v = find(key);
    if (!v) return std::nullopt;
    return typeOfValue(*v);
}

std::vector<PrefsStore::Entry> PrefsStore::entries() const {
    std::vector<Entry> out;
    out.reserve(values_.size());
    for (const auto& [k, v] : values_) out.push_back(Entry{k, typeOfValue(v), v});
    return out;
}

// ---- writes ----

// Sets key to value in memory; false when it already held exactly that.
bool PrefsStore::assign(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
        return true;
    }
    if (sameBits(it->second, value)) return false;
    it->second = std::move(value);
    return true;
}

// Sets go to the file even when the value is unchanged (another process may
// have changed the row); without a file an unchanged value is no change.
void PrefsStore::SetInt(std::string_view key, int value) {
    if (assign(key, Value(std::in_place_index<0>, value)) || conn_) persist(key);
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    if (assign(key, Value(std::in_place_index<1>, value)) || conn_) persist(key);
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    if (assign(key, Value(std::in_place_index<2>, std::string(value))) || conn_) persist(key);
}

void PrefsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    const bool had = it != values_.end();
    if (had) values_.erase(it);
    if (!foreign_.empty() && foreign_.find(key) != foreign_.end()) {
        // Its row is not ours to delete; without the value in memory the key
        // reads as missing, as it will at the next start.
        heldBack_.erase(std::string(key));
        return;
    }
    // Written even when the key was not loaded: it may be a row left in the
    // file because its value did not fit.
    if (had || conn_ || pending_.count(key)) persist(key);
}

void PrefsStore::DeleteAll() {
    const bool changed = !values_.empty() || !pending_.empty() || pendingClear_;
    values_.clear();
    pending_.clear();
    heldBack_.clear();
    pendingClear_ = changed || conn_ != nullptr;
    if (!conn_) return;
    if (flushPending())
        noteWriteSuccess();
    else
        noteWriteFailure("(all keys)");
    checkFileStillThere(false);
}

// Writes the current state of key (its value, or its absence) to the file.
bool PrefsStore::writeRow(std::string_view key) {
    const Value* v = find(key);
    sqlite3_stmt* st = v ? conn_->upsert : conn_->remove;
    // A default-constructed view has no data pointer, which SQLite would bind as NULL.
    sqlite3_bind_text64(st, 1, key.empty() ? "" : key.data(), key.size(), SQLITE_STATIC,
                        SQLITE_UTF8);
    if (v) {
        switch (v->index()) {
            case 0:
                sqlite3_bind_int(st, 2, kDiskInt);
                sqlite3_bind_int64(st, 3, std::get<0>(*v));
                sqlite3_bind_null(st, 4);
                sqlite3_bind_null(st, 5);
                break;
            case 1: {
                const float f = std::get<1>(*v);
                sqlite3_bind_int(st, 2, kDiskFloat);
                sqlite3_bind_int64(st, 3, std::bit_cast<std::uint32_t>(f));
                if (std::isnan(f))
                    sqlite3_bind_null(st, 4);
                else
                    sqlite3_bind_double(st, 4, f);
                sqlite3_bind_null(st, 5);
                break;
            }
            default: {
                const std::string& s = std::get<2>(*v);
                sqlite3_bind_int(st, 2, kDiskString);
                sqlite3_bind_null(st, 3);
                sqlite3_bind_null(st, 4);
                sqlite3_bind_text64(st, 5, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
                break;
            }
        }
    }
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) recordError();
    sqlite3_reset(st);
    return rc == SQLITE_DONE;
}

void PrefsStore::recordError() {
    lastRc_ = sqlite3_extended_errcode(conn_->db);
    lastError_ = sqlite3_errmsg(conn_->db);
}

// Writes a pending DeleteAll and every pending key in one transaction.
bool PrefsStore::flushPending() {
    if (!conn_) return false;
    sqlite3* db = conn_->db;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        recordError();
        return false;
    }
    bool ok = true;
    if (pendingClear_) {
        ok = sqlite3_step(conn_->clear) == SQLITE_DONE;
        if (!ok) recordError();
        sqlite3_reset(conn_->clear);
    }
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) ok = writeRow(*it);
    if (ok) {
        ok = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) recordError();
    }
    if (!ok) {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    pending_.clear();
    pendingClear_ = false;
    return true;
}

// A key whose row in the file has an unknown type keeps its value in memory.
bool PrefsStore::heldBack(std::string_view key) {
    if (foreign_.empty() || foreign_.find(key) == foreign_.end()) return false;
    if (heldBack_.emplace(key).second)
        spdlog::warn(
            "preferences: '{}' has a row of a type this version does not read in {}; the row is "
            "kept and the new value lives in memory only for this run",
            key, path_.string());
    return true;
}

void PrefsStore::persist(std::string_view key) {
    if (heldBack(key)) return;
    if (!conn_) {
        pending_.emplace(key);
        return;
    }
    bool ok;
    if (pending_.empty() && !pendingClear_) {
        ok = writeRow(key);
        if (!ok) pending_.emplace(key);
    } else {
        // Earlier writes are still pending: keep the order by writing them
        // all together, this one included.
        pending_.emplace(key);
        ok = flushPending();
    }
    if (ok) {
        noteWriteSuccess();
    } else {
        noteWriteFailure(key);
        if (isUnreadableCode(lastRc_)) {
            reopen("the file became unreadable", true);
            return;
        }
    }
    checkFileStillThere(false);
}

void PrefsStore::noteWriteFailure(std::string_view key) {
    const std::string& msg = lastError_;
    if (!failing_) {
        spdlog::error(
            "preferences: writing '{}' to {} failed: {}; the value is kept in memory and written "
            "again with the next change or save",
            key, path_.string(), msg);
        failing_ = true;
    } else {
        spdlog::debug("preferences: writing '{}' failed again: {}", key, msg);
    }
}

void PrefsStore::noteWriteSuccess() {
    if (!failing_) return;
    failing_ = false;
    spdlog::info("preferences: writing to {} works again; the values kept in memory are saved",
                 path_.string());
}

// SQLite keeps writing into a file that was unlinked or renamed, so those
// writes would be lost at the next launch.
void PrefsStore::checkFileStillThere(bool now) {
    if (!conn_) return;
    const auto t = std::chrono::steady_clock::now();
    if (!now && t < nextMoveCheck_) return;
    nextMoveCheck_ = t + kMoveCheckInterval;
    int moved = 0;
    if (sqlite3_file_control(conn_->db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        reopen("the file was removed or moved while the game was running", false);
}

// Opens the file again (a new one if it is gone, moving an unreadable one
// aside) and writes everything in memory into it. Rows found in that file
// that are not in memory are kept and loaded: nothing is dropped.
void PrefsStore::reopen(std::string_view why, bool fileIsDamaged) {
    spdlog::error("preferences: {} ({}); writing the {} value(s) in memory to it again", why,
                  path_.string(), values_.size());
    const bool clearWasPending = pendingClear_;
    // A damaged file is moved aside as it is; a moved one gets its log back.
    if (fileIsDamaged) conn_->skipCheckpointOnClose(true);
    conn_.reset();
    Opened o = openOrReplace(path_, movedAside_);
    // Rows of unknown types are those of the file now in place.
    if (o.loaded) {
        foreign_ = std::move(o.foreign);
        heldBack_.clear();
    }
    pending_.clear();
    for (const auto& kv : values_)
        if (!heldBack(kv.first)) pending_.insert(kv.first);
    pendingClear_ = false;
    if (o.status != OpenStatus::Ok || !o.conn) {
        spdlog::error("preferences: cannot use {} ({}); preferences are kept in memory only",
                      path_.string(), o.reason);
        noFileReason_ = o.reason;
        pendingClear_ = clearWasPending;
        return;
    }
    conn_ = std::move(o.conn);
    if (clearWasPending) {
        pendingClear_ = true;  // the game cleared everything after that file was written
    } else {
        for (auto& [k, v] : o.values) values_.emplace(k, std::move(v));
    }
    if (flushPending())
        noteWriteSuccess();
    else
        noteWriteFailure("(all keys)");
}

namespace {

// The fold of a Save() on the worker, through a connection of its own (one
// connection is never used by two threads): a passive checkpoint, which
// leaves the game's writes going on. It syncs the log, copies what the log
// holds into the database file and syncs that. Opened for each fold, so it
// always reaches the file now at the path.
//
// A log that is all copied is started again from its top by the next write,
// and that write syncs the log's new header first. Here the fold makes that
// write itself, one that changes nothing (the schema number put back as it
// is), so the sync is the worker's and the game's next write only appends.
std::string foldLog(const fs::path& file) {
    sqlite3* db = nullptr;
    const char* stage = "opening the file";
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc == SQLITE_OK) {
        // Only the game's own connection folds everything when it closes.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(db, 2000);
        // The checkpoint syncs what it copies whatever this says; the write
        // below need not sync again (beginning the log syncs its header).
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        // A read opens the log, which the checkpoint needs.
        stage = "reading the schema number";
        sqlite3_stmt* version = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr);
        int schema = 0;
        if (rc == SQLITE_OK) rc = sqlite3_step(version);
        if (rc == SQLITE_ROW) {
            schema = sqlite3_column_int(version, 0);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(version);
        // A passive checkpoint does not wait for the game's connection when
        // that one is checkpointing itself (at its log's size limit): the
        // worker may wait, and tries again.
        int inLog = 0, copied = 0;
        if (rc == SQLITE_OK) {
            stage = "copying the log into the file";
            for (int tries = 0;; ++tries) {
                rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, &inLog, &copied);
                if ((rc & 0xff) != SQLITE_BUSY || tries == 50) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        if (rc == SQLITE_OK && inLog > 0 && copied == inLog) {
            stage = "beginning the log again";
            rc = sqlite3_exec(db, ("PRAGMA user_version=" + std::to_string(schema)).c_str(), nullptr, nullptr,
                              nullptr);
        }
    }
    std::string why;
    if (rc != SQLITE_OK) why = std::string(stage) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close_v2(db);
    return why;
}

}  // namespace

void PrefsStore::Save() {
    if (!conn_) return;
    if (unsavedChanges() > 0) {
        if (flushPending())
            noteWriteSuccess();
        else
            noteWriteFailure("(pending keys)");
    }
    checkFileStillThere(true);
    if (!conn_) return;
    if (!saves_) saves_ = std::make_unique<engine::FileJobs>();
    saves_->deliverNotes();  // what the last fold found
    saves_->post([file = path_](engine::FileJobs::Notes& notes) {
        const std::string why = foldLog(file);
        if (!why.empty())
            notes.push_back({spdlog::level::warn,
                             "preferences: flushing " + file.string() + " did not complete: " + why});
    });
}

void PrefsStore::waitForSave() {
    if (saves_) saves_->waitIdle();
}

}  // namespace prefs
