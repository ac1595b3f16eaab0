#include "prefs/PrefsFile.h"

#include <spdlog/spdlog.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cerrno>
#include <cfloat>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <utility>

namespace prefs::detail {

namespace fs = std::filesystem;

namespace {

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

// How long a write waits for another connection (the support tool, the
// store's own fold of a save) to finish.
constexpr int kBusyTimeoutMs = 1000;

// SQLite's own busy wait sleeps a millisecond at the least; the fold of a
// save holds the log for a sync, often less, and the game's write after it
// should wait that long and no more. Asked again every 100 us.
int waitBriefly(void*, int tries) {
    constexpr int kStepUs = 100;
    if (tries * kStepUs >= kBusyTimeoutMs * 1000) return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(kStepUs));
    return 1;
}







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
    sqlite3_busy_handler(db, waitBriefly, nullptr);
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
    } else {
        // The first write into an empty log begins it: it writes the log's
        // header and syncs it (and the folder, the log being a new file),
        // two disk syncs that would otherwise stall the frame of the game's
        // first change (on this machine 1.5-2.5 ms, the ride's first
        // checkpoint). A write that changes nothing (the schema number put
        // back as it is) makes them here, while the game loads. If it fails,
        // the game's first change begins the log as before.
        rc = sqlite3_exec(db, ("PRAGMA user_version=" + std::to_string(userVersion)).c_str(), nullptr,
                          nullptr, nullptr);
        if (rc != SQLITE_OK)
            spdlog::debug("preferences: beginning the log of {} failed: {}", file.string(), sqlite3_errmsg(db));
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

}  // namespace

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

}  // namespace prefs::detail
