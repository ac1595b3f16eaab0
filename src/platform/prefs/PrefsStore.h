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
//   truncated, another program's schema, a newer format) is moved aside
//   together with its -wal/-shm/-journal files
//   to "<name>.corrupt-YYYYMMDD-HHMMSS" (local time; "-2", "-3"... when that
//   name is taken), an error line says where it went, and the store starts
//   empty in a new file.
// - A row of a known type whose value does not fit it (an int outside 32
//   bits, a float or string column that is NULL, ...) is left in the file
//   untouched and not loaded: the key reads as missing, a warning names it,
//   and the first set or delete of that key replaces the row. No value is
//   invented and the rest of the file stays in use.
// - A row of a type this version does not know (another version of the game,
//   a hand edit) is skipped with a warning and never written over: the key
//   reads as missing, and a set of it keeps the new value in memory only
//   for this run (a logged unsaved change) rather than destroy a row that
//   may hold progress this version cannot read. DeleteKey and DeleteAll
//   leave such rows alone too.
// - A write that fails at run time (disk full, I/O error) is logged, the
//   value stays in memory and is written again at the next write or Save().
//   If the file is removed or moved away while the game runs, the store
//   notices at the next write once 0.1 s have passed since it last looked
//   (or at the next Save()) and writes everything in memory into a new file
//   at the same place.
// - A file that cannot be opened for writing (a read-only file or folder, a
//   full disk) is read without writing: the saved progress is used, changes
//   stay in memory, and isReadOnly() and persistenceProblem() say why. When
//   SQLite cannot make the file's -shm, the file is read on its own (its
//   -wal, if one was left, is not read; a warning says so).
// - If no file can be used at all (the folder cannot be created, the file is
//   missing or locked, an unreadable file cannot be moved aside), the store
//   works from memory only and says so.
// - A store that closes with changes it could not write records them for
//   takeUnsavedAtClose(), so the program can exit with an error.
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

namespace engine {
class FileJobs;
}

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

    // Writes what is still pending (from then on a crash of the game loses
    // none of it: it is in the file's log), then has a worker fold the log
    // into the database file and sync both, so it is safe from power loss
    // too and the file alone holds it. Neither the frame that saves nor the
    // game's next write waits for the disk. The store's close waits for the
    // worker; waitForSave() waits here.
    void Save();
    // Waits until the last Save() is folded and synced, and logs what went wrong.
    void waitForSave();

    std::vector<Entry> entries() const;  // sorted by key (bytewise)
    std::optional<Type> typeOf(std::string_view key) const;
    const std::filesystem::path& path() const { return path_; }

    // False when changes cannot reach the file (read-only or memory only).
    bool isPersistent() const { return conn_ != nullptr; }
    // The saved data was read but cannot be written this run.
    bool isReadOnly() const { return readOnly_; }
    // Changes kept in memory that have not reached the file yet (after a
    // failed write, a set of a key whose row has an unknown type, or any
    // change when the store cannot write). 0 in normal operation.
    std::size_t unsavedChanges() const {
        return pending_.size() + heldBack_.size() + (pendingClear_ ? 1 : 0);
    }
    bool hasUnsavedChanges() const { return unsavedChanges() > 0; }
    // Why changes are not being saved, in words for a player; empty while
    // every change reaches the file. Cheap while there is no problem.
    std::string persistenceProblem() const;
    // What the stores closed so far could not save ("" when all was saved),
    // one sentence per store; reading it clears it.
    static std::string takeUnsavedAtClose();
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
    bool assign(std::string_view key, Value value);
    bool heldBack(std::string_view key);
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
    std::unique_ptr<detail::Connection> conn_;    // null: changes stay in memory
    bool readOnly_ = false;                       // without conn_: the file was read
    std::string noFileReason_;                    // without conn_: why
    std::set<std::string, std::less<>> pending_;  // keys whose row is stale
    std::set<std::string, std::less<>> foreign_;  // rows of unknown types in the file
    std::set<std::string, std::less<>> heldBack_; // set in memory over such a row
    bool pendingClear_ = false;                   // a DeleteAll not yet written
    std::chrono::steady_clock::time_point nextMoveCheck_{};
    bool failing_ = false;                        // the last write failed
    int lastRc_ = 0;                              // and why
    std::string lastError_;
    mutable std::set<std::string, std::less<>> warnedKeys_;
    std::unique_ptr<engine::FileJobs> saves_;     // started by the first Save()
};

}  // namespace prefs
