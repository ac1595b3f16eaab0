#pragma once
// A local stand-in for the promotion database and its file host, for
// development and tests. It answers the database's REST form (GET of
// /<path>.json gives the JSON value stored at <path> of a tree, null when
// there is none) and serves files of one folder under /files/<name>.
//
// It can be told to misbehave, for everything or for one request path:
// stall (accept and send nothing), answer slowly, fail with 404 or 500,
// answer garbage, a truncated JSON text, a huge body, or cut a file download
// halfway (the full length announced, half of it sent, then the connection
// closed).
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace promo {

enum class Mode { Ok, Stall, Slow, NotFound, ServerError, Garbage, Truncated, Huge, Cut };
std::optional<Mode> modeFromName(std::string_view name);
const char* modeName(Mode m);

class PromoServer {
public:
    PromoServer();
    ~PromoServer();
    PromoServer(const PromoServer&) = delete;
    PromoServer& operator=(const PromoServer&) = delete;

    void setTree(nlohmann::json tree);
    bool loadTree(const std::filesystem::path& file, std::string& error);
    void setFilesDir(std::filesystem::path dir);
    void setMode(Mode m);                             // every request
    void setModeFor(const std::string& path, Mode m); // one request path ("/addtype/native.json")
    void clearModes();

    std::atomic<int> slowBytesPerSecond{4000};
    std::atomic<std::uint64_t> hugeBytes{8u << 20};
    std::atomic<int> stallSeconds{120};

    // Listens on host:port (0: a free port) on a thread of its own; the port,
    // or 0 when it could not bind. Returns once the server answers.
    int start(int port = 0, const std::string& host = "127.0.0.1");
    void stop();
    int port() const { return port_; }
    std::string baseUrl() const;  // http://host:port

    int requests(const std::string& path) const;  // GETs of that path so far
    int totalRequests() const;
    void resetCounts();

private:
    Mode modeOf(const std::string& path) const;
    void count(const std::string& path);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::string host_ = "127.0.0.1";
    int port_ = 0;
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;
    nlohmann::json tree_ = nlohmann::json::object();
    std::filesystem::path filesDir_;
    Mode mode_ = Mode::Ok;
    std::map<std::string, Mode> modeFor_;
    std::map<std::string, int> requests_;
};

}  // namespace promo
