#pragma once
// Helpers shared by the preference store's tests: a scratch folder, raw
// SQLite access to the files, typed reads and writes through the store, a
// stand-in for read-only files, and running code in a child process.
#include "prefs/PrefsStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace prefstest {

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


inline std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const fs::path& p, const std::string& bytes) {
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

inline std::uint32_t bitsOf(float f) { return std::bit_cast<std::uint32_t>(f); }

inline std::string describe(const Value& v) {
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
inline bool sameValue(const Value& a, const Value& b) {
    if (a.index() != b.index()) return false;
    if (a.index() == 1) return bitsOf(std::get<1>(a)) == bitsOf(std::get<1>(b));
    return a == b;
}

inline void set(PrefsStore& s, std::string_view key, const Value& v) {
    switch (v.index()) {
        case 0: s.SetInt(key, std::get<0>(v)); break;
        case 1: s.SetFloat(key, std::get<1>(v)); break;
        default: s.SetString(key, std::get<2>(v)); break;
    }
}

// Reads key back through the typed getters, as game code does.
inline std::optional<Value> get(const PrefsStore& s, std::string_view key) {
    const auto t = s.typeOf(key);
    if (!t) return std::nullopt;
    switch (*t) {
        case Type::Int: return Value(std::in_place_index<0>, s.GetInt(key, 0));
        case Type::Float: return Value(std::in_place_index<1>, s.GetFloat(key, 0.f));
        case Type::String: return Value(std::in_place_index<2>, s.GetString(key, ""));
    }
    return std::nullopt;
}

inline const fs::path kDbName = "prefs.db";

// "prefs.db.corrupt-YYYYMMDD-HHMMSS", optionally followed by "-N".
inline bool isMovedAsideName(const std::string& name) {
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

inline std::vector<fs::path> corruptFilesIn(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (isMovedAsideName(e.path().filename().string())) out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

inline void writeRealDatabase(const fs::path& file, int keys) {
    auto store = PrefsStore::open(file);
    for (int i = 0; i < keys; ++i)
        store->SetString("key" + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
}

// Closes without folding the log into the file, as a crash would leave it.
inline void closeLeavingLog(RawDb& raw) {
    sqlite3_db_config(raw.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}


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

// Runs body in a child process and returns its exit code (-signal if killed).
inline int inChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1000;
    if (pid == 0) ::_exit(body());
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1001;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace prefstest
