#pragma once
// The preference file on disk, for PrefsStore: opening and checking it,
// reading it when it cannot be written, and moving an unreadable one aside.
// Only PrefsStore uses this.
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "prefs/PrefsStore.h"

namespace prefs::detail {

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

// On-disk type codes (the "type" column).
constexpr int kDiskInt = 1;
constexpr int kDiskFloat = 2;
constexpr int kDiskString = 3;

// Errors that mean "this file is not a database we can read", as opposed to
// a file that is busy, locked or on a failing disk.
inline bool isUnreadableCode(int rc) {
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

// Opens file; a file that cannot be read is moved aside and a new one made,
// a file that cannot be written is read. Returns the connection (null when
// the file cannot be written) and the loaded rows.
Opened openOrReplace(const std::filesystem::path& file, std::filesystem::path& movedTo);

}  // namespace prefs::detail
