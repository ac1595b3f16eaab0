#include "prefs/PrefsStore.h"

#include <sqlite3.h>
#include <spdlog/spdlog.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cfloat>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <utility>

static_assert(sizeof(int) == 4, "preference ints are 32-bit");
static_assert(sizeof(float) == 4, "preference floats are 32-bit");

namespace prefs {

namespace fs = std::filesystem;
using Type = PrefsStore::Type;

namespace detail {

// The open database with the statements every write uses. Closing checkpoints
// the log into the database unless skipCheckpointOnClose() was called.
struct Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* clear = nullptr;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        sqlite3_finalize(clear);
        if (db) sqlite3_close_v2(db);
    }
    void skipCheckpointOnClose(bool skip) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, skip ? 1 : 0, nullptr);
    }
};

}  // namespace detail

namespace {

using detail::Connection;

// On-disk type codes (the "type" column).
constexpr int kDiskInt = 1;
constexpr int kDiskFloat = 2;
constexpr int kDiskString = 3;

constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS prefs("
    "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
    "ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID";
constexpr const char* kSelectSql = "SELECT key, type, ival, fval, sval FROM prefs";
constexpr const char* kUpsertSql =
    "INSERT INTO prefs(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, ival = excluded.ival, "
    "fval = excluded.fval, sval = excluded.sval";
constexpr const char* kDeleteSql = "DELETE FROM prefs WHERE key = ?1";
// Rows of types this version does not read are not ours to delete.
constexpr const char* kClearSql = "DELETE FROM prefs WHERE type IN (1, 2, 3)";

// How long a write waits for another process (the support tool) to finish.
constexpr int kBusyTimeoutMs = 1000;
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

// Errors that mean "this file is not a database we can read", as opposed to
// a file that is busy, locked or on a failing disk.
bool isUnreadableCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

enum class OpenStatus {
    Ok,
    Unreadable,   // the file's content is the problem: move it aside
    Unavailable,  // the file cannot be used now; leave it alone
};

struct Opened {
    OpenStatus status = OpenStatus::Ok;
    std::string reason;
    std::unique_ptr<Connection> conn;
    std::map<std::string, PrefsStore::Value, std::less<>> values;
    std::set<std::string, std::less<>> foreign;  // keys whose rows have unknown types
    bool loaded = false;  // the file was read (values holds all it had)
};

// How a file is opened: for writing; for reading only (the -shm is still
// needed, or created); or as a file nothing else writes (no -shm, no locks,
// and a -wal is not read).
enum class OpenMode { ReadWrite, ReadOnly, Immutable };

Opened failed(OpenStatus status, std::string reason) {
    Opened o;
    o.status = status;
    o.reason = std::move(reason);
    return o;
}

Opened failedSqlite(sqlite3* db, int rc, std::string_view doing) {
    std::string why = std::string(doing) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // "unable to open database file" alone does not say why.
    if (const int e = db ? sqlite3_system_errno(db) : 0; e != 0) why += std::string(" (") + std::strerror(e) + ")";
    return failed(isUnreadableCode(rc) ? OpenStatus::Unreadable : OpenStatus::Unavailable,
                  std::move(why));
}

struct Stmt {
    sqlite3_stmt* s = nullptr;
    ~Stmt() { sqlite3_finalize(s); }
};

// Runs a pragma that returns one integer.
int pragmaInt(sqlite3* db, const char* sql, int& out) {
    Stmt st;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st.s, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(st.s);
    if (rc == SQLITE_ROW) {
        out = sqlite3_column_int(st.s, 0);
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string columnBytes(sqlite3_stmt* st, int col) {
    const int kind = sqlite3_column_type(st, col);
    const void* p = kind == SQLITE_BLOB ? sqlite3_column_blob(st, col)
                                        : static_cast<const void*>(sqlite3_column_text(st, col));
    const int n = sqlite3_column_bytes(st, col);
    return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

// Decodes the value of one row of a known type; nullopt when it does not fit.
std::optional<PrefsStore::Value> decodeValue(sqlite3_stmt* st, int diskType) {
    const int ikind = sqlite3_column_type(st, 2);
    switch (diskType) {
        case kDiskInt: {
            if (ikind != SQLITE_INTEGER) return std::nullopt;
            const sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
            return PrefsStore::Value(std::in_place_index<0>, static_cast<int>(v));
        }
        case kDiskFloat: {
            if (ikind == SQLITE_INTEGER) {
                const sqlite3_int64 bits = sqlite3_column_int64(st, 2);
                if (bits < 0 || bits > UINT32_MAX) return std::nullopt;
                return PrefsStore::Value(std::in_place_index<1>,
                                         std::bit_cast<float>(static_cast<std::uint32_t>(bits)));
            }
            // No bit pattern: accept the readable column (a row added by hand).
            const int fkind = sqlite3_column_type(st, 3);
            if (ikind != SQLITE_NULL || (fkind != SQLITE_FLOAT && fkind != SQLITE_INTEGER))
                return std::nullopt;
            const double d = sqlite3_column_double(st, 3);
            if (std::isfinite(d) && std::fabs(d) > FLT_MAX) return std::nullopt;
            return PrefsStore::Value(std::in_place_index<1>, static_cast<float>(d));
        }
        case kDiskString:
            if (sqlite3_column_type(st, 4) == SQLITE_NULL) return std::nullopt;
            return PrefsStore::Value(std::in_place_index<2>, columnBytes(st, 4));
    }
    return std::nullopt;
}

// Opens the database at file, checks that it is ours, loads every row and
// prepares the write statements. Nothing in the file changes unless it is
// ours (or empty) and readable.
// A file: URI for the path (SQLite reads '?', '#' and '%' in it as URI syntax).
std::string fileUri(const fs::path& file, std::string_view query) {
    std::string out = "file:";
    for (const char c : fs::absolute(file).string()) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", u);
            out += hex;
        }
    }
    out += '?';
    out += query;
    return out;
}

Opened openDatabase(const fs::path& file, OpenMode mode = OpenMode::ReadWrite) {
    auto conn = std::make_unique<Connection>();
    int rc;
    switch (mode) {
        case OpenMode::ReadWrite:
            rc = sqlite3_open_v2(file.c_str(), &conn->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
            break;
        case OpenMode::ReadOnly:
            rc = sqlite3_open_v2(file.c_str(), &conn->db, SQLITE_OPEN_READONLY, nullptr);
            break;
        case OpenMode::Immutable:
            rc = sqlite3_open_v2(fileUri(file, "immutable=1").c_str(), &conn->db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
            break;
    }
    if (rc != SQLITE_OK) return failedSqlite(conn->db, rc, "open");
    sqlite3* db = conn->db;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file is known to be ours, closing must not write into it.
    conn->skipCheckpointOnClose(true);
    const bool writing = mode == OpenMode::ReadWrite;
    // SQLite falls back to reading a file it may not write; that is read
    // through the read-only path below.
    if (writing && sqlite3_db_readonly(db, "main") == 1)
        return failed(OpenStatus::Unavailable, "the file is read-only");

    {
        Stmt check;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.s, nullptr);
        if (rc != SQLITE_OK) return failedSqlite(db, rc, "reading the file");
        rc = sqlite3_step(check.s);
        if (rc != SQLITE_ROW) return failedSqlite(db, rc, "checking the file");
        const std::string verdict = columnBytes(check.s, 0);
        if (verdict != "ok") return failed(OpenStatus::Unreadable, "damaged: " + verdict);
    }

    int appId = 0, userVersion = 0;
    if ((rc = pragmaInt(db, "PRAGMA application_id", appId)) != SQLITE_OK ||
        (rc = pragmaInt(db, "PRAGMA user_version", userVersion)) != SQLITE_OK)
        return failedSqlite(db, rc, "reading the header");
    if (appId != 0 && appId != PrefsStore::kApplicationId)
        return failed(OpenStatus::Unreadable, "it belongs to another program (application id " +
                                                  std::to_string(appId) + ")");
    if (userVersion > PrefsStore::kSchemaVersion)
        return failed(OpenStatus::Unreadable, "it was written in a newer format (" +
                                                  std::to_string(userVersion) + ")");

    int objects = 0, prefsTables = 0;
    if ((rc = pragmaInt(db, "SELECT count(*) FROM sqlite_master", objects)) != SQLITE_OK ||
        (rc = pragmaInt(db,
                        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'",
                        prefsTables)) != SQLITE_OK)
        return failedSqlite(db, rc, "reading the schema");
    if (prefsTables == 0 && objects > 0)
        return failed(OpenStatus::Unreadable, "it holds other tables and no preferences");
    const bool fresh = prefsTables == 0;

    // Preparing the writes also checks the layout of an existing table (a
    // unique key, every column), still without changing the file.
    auto prepareWrites = [&]() -> std::optional<Opened> {
        struct {
            const char* sql;
            sqlite3_stmt** into;
        } const prepared[] = {
            {kUpsertSql, &conn->upsert}, {kDeleteSql, &conn->remove}, {kClearSql, &conn->clear}};
        for (const auto& p : prepared) {
            const int prc = sqlite3_prepare_v3(db, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.into,
                                               nullptr);
            if (prc == SQLITE_OK) continue;
            if ((prc & 0xff) == SQLITE_ERROR)
                return failed(OpenStatus::Unreadable,
                              std::string("unexpected table layout: ") + sqlite3_errmsg(db));
            return failedSqlite(db, prc, "preparing the statements");
        }
        return std::nullopt;
    };

    Opened out;
    if (!fresh) {
        Stmt sel;
        rc = sqlite3_prepare_v2(db, kSelectSql, -1, &sel.s, nullptr);
        if (rc != SQLITE_OK) {
            if ((rc & 0xff) == SQLITE_ERROR)
                return failed(OpenStatus::Unreadable,
                              std::string("unexpected table layout: ") + sqlite3_errmsg(db));
            return failedSqlite(db, rc, "reading the preferences");
        }
        while ((rc = sqlite3_step(sel.s)) == SQLITE_ROW) {
            if (sqlite3_column_type(sel.s, 0) == SQLITE_NULL) {
                spdlog::warn("preferences: {} has a row without a key; left in the file, ignored",
                             file.string());
                continue;
            }
            std::string key = columnBytes(sel.s, 0);
            const bool typeIsInt = sqlite3_column_type(sel.s, 1) == SQLITE_INTEGER;
            const sqlite3_int64 diskType = typeIsInt ? sqlite3_column_int64(sel.s, 1) : -1;
            if (diskType != kDiskInt && diskType != kDiskFloat && diskType != kDiskString) {
                spdlog::warn(
                    "preferences: '{}' in {} has a type this version does not know ({}); the row "
                    "is kept in the file as it is and the key reads as missing",
                    key, file.string(), columnBytes(sel.s, 1));
                out.foreign.insert(std::move(key));
                continue;
            }
            auto value = decodeValue(sel.s, static_cast<int>(diskType));
            if (!value) {
                spdlog::warn(
                    "preferences: the value of '{}' does not fit its type; the row is left in the "
                    "file and the key reads as missing until it is set again",
                    key);
                continue;
            }
            out.values.emplace(std::move(key), std::move(*value));
        }
        if (rc != SQLITE_DONE) return failedSqlite(db, rc, "reading the preferences");
        if (auto f = prepareWrites()) return std::move(*f);
    }
    out.loaded = true;
    if (!writing) return out;  // read: the connection closes without writing

    // The file is ours (or empty): from here on it may be changed. If that
    // fails the values read so far are still handed back for memory-only use.
    auto keep = [&out](Opened f) {
        f.values = std::move(out.values);
        f.foreign = std::move(out.foreign);
        f.loaded = out.loaded;
        return f;
    };
    {
        Stmt journal;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &journal.s, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(journal.s);
        if (rc != SQLITE_ROW) return keep(failedSqlite(db, rc, "switching to the write-ahead log"));
        const std::string got = columnBytes(journal.s, 0);
        if (got != "wal")
            spdlog::warn("preferences: {} uses journal mode '{}' (no write-ahead log here)",
                         file.string(), got);
    }
    if ((rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return keep(failedSqlite(db, rc, "setting synchronous"));
    if (fresh) {
        const std::string create = std::string("BEGIN IMMEDIATE; ") + kCreateSql +
                                   "; PRAGMA application_id=" +
                                   std::to_string(PrefsStore::kApplicationId) +
                                   "; PRAGMA user_version=" +
                                   std::to_string(PrefsStore::kSchemaVersion) + "; COMMIT";
        rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            Opened f = failedSqlite(db, rc, "creating the table");
            if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return keep(std::move(f));
        }
        if (auto f = prepareWrites()) return keep(std::move(*f));
    }

    conn->skipCheckpointOnClose(false);
    out.conn = std::move(conn);
    return out;
}

std::string localStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

fs::path withSuffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += std::string(suffix);
    return out;
}

bool existsQuiet(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

struct MoveResult {
    fs::path to;           // where the database went; empty if it did not move
    bool complete = false; // its companion files went too
};

// Renames file and its companions to a timestamped name next to it. Deletes
// nothing: a name already taken gets a counter.
MoveResult moveAside(const fs::path& file) {
    const std::string stamp = localStamp();
    fs::path base;
    for (int n = 1;; ++n) {
        base = withSuffix(file, ".corrupt-" + stamp + (n > 1 ? "-" + std::to_string(n) : ""));
        bool taken = existsQuiet(base);
        for (const char* c : kCompanions) taken = taken || existsQuiet(withSuffix(base, c));
        if (!taken) break;
    }
    MoveResult r;
    std::error_code ec;
    fs::rename(file, base, ec);
    if (ec) {
        spdlog::error("preferences: could not move {} aside to {}: {}", file.string(), base.string(),
                      ec.message());
        return r;
    }
    r.to = base;
    r.complete = true;
    for (const char* c : kCompanions) {
        const fs::path from = withSuffix(file, c);
        if (!existsQuiet(from)) continue;
        fs::rename(from, withSuffix(base, c), ec);
        if (ec) {
            spdlog::error("preferences: could not move {} aside: {}", from.string(), ec.message());
            r.complete = false;
        }
    }
    return r;
}

// Why a file that exists cannot be opened for writing, in plainer words than
// SQLite's when the folder or the disk is the cause.
std::string whyNotWritable(const fs::path& file, const std::string& sqliteReason) {
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (::access(folder.c_str(), W_OK) != 0)
        return "its folder cannot be written: " + std::string(std::strerror(errno));
    struct statvfs fsInfo{};
    if (::statvfs(folder.c_str(), &fsInfo) == 0 && fsInfo.f_bavail == 0) return "the disk is full";
    return sqliteReason;
}

// Reads a file that cannot be opened for writing. Reading a log-journalled
// file needs its -shm, which a read-only folder or a full disk may not let
// SQLite create; the file is then read on its own, without its -wal.
Opened openReadOnly(const fs::path& file) {
    if (!existsQuiet(file)) return failed(OpenStatus::Unavailable, "there is no file");
    Opened r = openDatabase(file, OpenMode::ReadOnly);
    if (r.loaded || r.status == OpenStatus::Unreadable) return r;
    Opened imm = openDatabase(file, OpenMode::Immutable);
    if (!imm.loaded) return imm;
    std::error_code ec;
    const fs::path wal = withSuffix(file, "-wal");
    if (const auto size = fs::file_size(wal, ec); !ec && size > 0)
        spdlog::warn(
            "preferences: {} cannot be read without write access; the values shown are those of "
            "{} alone and may miss the last changes",
            wal.string(), file.string());
    return imm;
}

// Opens file; a file that cannot be read is moved aside and a new one made.
// Returns the connection (null when none could be made) and the loaded rows.
Opened openOrReplace(const fs::path& file, fs::path& movedTo) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) return failed(OpenStatus::Unavailable, "cannot create its folder: " + ec.message());

    Opened o = openDatabase(file);
    if (o.status == OpenStatus::Unavailable && !o.loaded) {
        // It cannot be written (a read-only file or folder, a full disk):
        // what it holds is still the player's progress, so read it.
        Opened r = openReadOnly(file);
        if (r.loaded) {
            r.status = OpenStatus::Unavailable;
            r.reason = whyNotWritable(file, o.reason);
            return r;
        }
        if (r.status == OpenStatus::Unreadable)
            spdlog::error("preferences: {} cannot be written ({}) nor read ({}); it is left as it is",
                          file.string(), o.reason, r.reason);
        return o;
    }
    if (o.status != OpenStatus::Unreadable) return o;

    const std::string why = o.reason;
    o = Opened{};  // close it before renaming
    const MoveResult moved = moveAside(file);
    if (moved.to.empty())
        return failed(OpenStatus::Unavailable, "it cannot be read (" + why + ") nor moved aside");
    movedTo = moved.to;
    spdlog::error(
        "preferences: {} could not be read ({}); moved it to {} and starting with empty "
        "preferences",
        file.string(), why, moved.to.string());
    if (!moved.complete)
        return failed(OpenStatus::Unavailable, "the files beside it could not be moved");
    return openDatabase(file);
}

}  // namespace

PrefsStore::PrefsStore(fs::path path) : path_(std::move(path)) {}

namespace {

std::mutex g_unsavedMutex;
std::string g_unsavedAtClose;

}  // namespace

PrefsStore::~PrefsStore() {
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
    foreign_.insert(o.foreign.begin(), o.foreign.end());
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
    const int rc =
        sqlite3_wal_checkpoint_v2(conn_->db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc != SQLITE_OK)
        spdlog::warn("preferences: flushing {} did not complete: {}", path_.string(),
                     sqlite3_errmsg(conn_->db));
}

}  // namespace prefs
