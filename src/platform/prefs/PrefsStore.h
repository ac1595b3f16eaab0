#pragma once
// The game's key-value preference store: everything kept between launches.
//
// Reads are served from an in-memory map loaded when the store opens. Every
// set and delete is written through to SQLite at once (one autocommit
// statement), so a crash of the process loses nothing that was set. Save()
// additionally makes everything durable against power loss.
//
// File format (one SQLite database, WAL journal, synchronous=NORMAL):
//
//   CREATE TABLE prefs(
//     key  TEXT PRIMARY KEY NOT NULL,
//     type INTEGER NOT NULL,   -- 1 int, 2 float, 3 string
//     ival INTEGER,            -- int: the value; float: its IEEE-754 bit
//                              --   pattern as an unsigned 32-bit number
//     fval REAL,               -- float: the value, for people reading the
//                              --   file (NULL for NaN); not read back
//                              --   unless ival is NULL
//     sval TEXT                -- string: the value
//   ) WITHOUT ROWID;
//   PRAGMA application_id = 0x53425046 ('SBPF'); PRAGMA user_version = 1;
//
// A float is read back from its bit pattern, so every float (NaN payloads and
// -0 included) round-trips bit-exactly.
//
// Bad data never throws and never deletes anything the player had:
// - A file that cannot be read as our database (not a database, corrupt or
//   truncated, another program's schema, a newer format, or a row of an
//   unknown type) is moved aside together with its -wal/-shm/-journal files
//   to "<name>.corrupt-YYYYMMDD-HHMMSS" (local time; "-2", "-3"... when that
//   name is taken), an error line says where it went, and the store starts
//   empty in a new file.
// - A row of a known type whose value does not fit it (an int outside 32
//   bits, a float or string column that is NULL, ...) is left in the file
//   untouched and not loaded: the key reads as missing, a warning names it,
//   and the first set or delete of that key replaces the row. No value is
//   invented and the rest of the file stays in use.
// - A write that fails at run time (disk full, I/O error) is logged, the
//   value stays in memory and is written again at the next write or Save().
//   If the file is removed or moved away while the game runs, the store
//   notices at the next write once 0.1 s have passed since it last looked
//   (or at the next Save()) and writes everything in memory into a new file
//   at the same place.
// - If no file can be used at all (the folder cannot be created, the file is
//   locked or read-only, an unreadable file cannot be moved aside), the store
//   works from memory only, with whatever it could read, and says so.
//
// Not thread-safe: use it from the game's main thread. Another process (the
// support tool) may change the file meanwhile; a running store does not see
// such changes until it is opened again.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace prefs {

namespace detail {
struct Connection;  // the open database and its prepared statements
}

class PrefsStore {
public:
    enum class Type { Int, Float, String };
    using Value = std::variant<int, float, std::string>;  // index == Type
    struct Entry {
        std::string key;
        Type type;
        Value value;
    };

    // Opens (or creates, folders included) the store at dbFile. Never returns
    // null and never throws on bad data; see the header comment.
    static std::unique_ptr<PrefsStore> open(const std::filesystem::path& dbFile);

    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // A missing key, or a key holding another type, reads as def. A read of
    // the wrong type is logged once per key.
    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0.f) const;
    std::string GetString(std::string_view key, std::string_view def = "") const;

    // Each set replaces value and type and is written through at once.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes what is still pending and makes everything durable against power
    // loss (a full WAL checkpoint, which syncs the log and the database).
    void Save();

    std::vector<Entry> entries() const;  // sorted by key (bytewise)
    std::optional<Type> typeOf(std::string_view key) const;
    const std::filesystem::path& path() const { return path_; }

    // False when the store runs from memory only (no usable file).
    bool isPersistent() const { return conn_ != nullptr; }
    // Changes kept in memory that have not reached the file yet (after a
    // failed write, or any change when memory-only). 0 in normal operation.
    std::size_t unsavedChanges() const { return pending_.size() + (pendingClear_ ? 1 : 0); }
    // Where the last unreadable file was moved; empty when none was.
    const std::filesystem::path& movedAsideTo() const { return movedAside_; }

    static constexpr int kSchemaVersion = 1;
    static constexpr int kApplicationId = 0x53425046;  // 'SBPF'

private:
    explicit PrefsStore(std::filesystem::path path);

    using Map = std::map<std::string, Value, std::less<>>;

    const Value* find(std::string_view key) const;
    template <class T>
    T read(std::string_view key, Type wanted, T def) const;
    void assign(std::string_view key, Value value);
    void persist(std::string_view key);
    bool writeRow(std::string_view key);
    bool flushPending();
    void recordError();
    void noteWriteFailure(std::string_view key);
    void noteWriteSuccess();
    void checkFileStillThere(bool now);
    void reopen(std::string_view why, bool fileIsDamaged);
    void warnWrongType(std::string_view key, Type stored, Type wanted) const;

    std::filesystem::path path_;
    std::filesystem::path movedAside_;
    Map values_;
    std::unique_ptr<detail::Connection> conn_;    // null: memory only
    std::set<std::string, std::less<>> pending_;  // keys whose row is stale
    bool pendingClear_ = false;                   // a DeleteAll not yet written
    std::chrono::steady_clock::time_point nextMoveCheck_{};
    bool failing_ = false;                        // the last write failed
    int lastRc_ = 0;                              // and why
    std::string lastError_;
    mutable std::set<std::string, std::less<>> warnedKeys_;
};

}  // namespace prefs
