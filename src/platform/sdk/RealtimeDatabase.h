#pragma once
// The hosted realtime database, read over its REST form: a read of a path
// ("addtype/native") is a GET of <base>/<path>.json whose answer is the JSON
// value stored there. Reads run on a worker thread; their answers are handed
// over by poll() on the caller's thread, in a later frame, never inside read().
//
// The base address is a setting: the environment variable
// STUNTBIKE_DATABASE_URL, else the address the caller passes. An address that
// is not http(s) makes every read fail with a reason (nothing is sent).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "sdk/HttpWorker.h"

namespace sdk {

struct DbAnswer {
    std::string path;
    bool ok = false;
    nlohmann::json value;  // the stored value (null when the path holds nothing)
    std::string error;     // why not ok, for a log line
};

class RealtimeDatabase {
public:
    static constexpr const char* kUrlEnv = "STUNTBIKE_DATABASE_URL";
    // Bodies larger than this are refused: the database holds small records.
    static constexpr std::uint64_t kMaxAnswerBytes = 64u << 10;

    // The configured address: the environment variable when set and not
    // empty, else `fallback`.
    static std::string configuredUrl(std::string_view fallback);

    explicit RealtimeDatabase(std::string baseUrl);
    RealtimeDatabase(std::string baseUrl, const HttpOptions& options);

    const std::string& baseUrl() const { return base_; }
    bool usable() const { return usable_; }

    // The address of a read: each path part is percent-encoded.
    std::string urlFor(std::string_view path) const;

    void read(std::string path, std::function<void(const DbAnswer&)> done);
    int poll();
    int pending() const { return http_.pending() + static_cast<int>(refused_.size()); }

    // A stored value as an integer the way the game reads counts: a JSON whole
    // number, or a text that is exactly a whole number (spaces around allowed).
    static std::optional<long long> asInteger(const nlohmann::json& value);

private:
    std::string base_;
    bool usable_ = false;
    HttpOptions options_;
    HttpWorker http_;
    std::vector<std::pair<DbAnswer, std::function<void(const DbAnswer&)>>> refused_;
};

}  // namespace sdk
