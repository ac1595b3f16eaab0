/*
 * Runs a small HTTP server on its own thread that serves a JSON tree by path and files from one
 * folder, and can spoil its answers on request with errors, bad bytes, half bodies, delays or
 * early disconnects. A handler counts the request, builds the proper body from shared state, and
 * passes it to one common lambda that delivers it in the mode set for that path. Tree, folder,
 * modes and counts share one mutex, so they can change while the server runs. stop() raises a flag
 * that the long-running answers poll, then joins the thread.
 */
#include "PromoServer.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include <httplib.h>

namespace promo {
namespace {

// Used in both directions, by modeFromName and modeName, so a new mode needs its row here or it
// has no name and cannot be chosen by one.
constexpr std::pair<const char*, Mode> kModes[] = {
    {"ok", Mode::Ok},           {"stall", Mode::Stall},         {"slow", Mode::Slow},
    {"404", Mode::NotFound},    {"500", Mode::ServerError},     {"garbage", Mode::Garbage},
    {"truncated", Mode::Truncated}, {"huge", Mode::Huge},       {"cut", Mode::Cut},
};

// A file name that is one plain part (no folders, no "..").
bool plainName(const std::string& n) {
    if (n.empty() || n == "." || n == ".." || n.size() > 200) return false;
    for (char c : n)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return n.find("..") == std::string::npos;
}

}  // namespace

std::optional<Mode> modeFromName(std::string_view name) {
    for (auto& [n, m] : kModes)
        if (name == n) return m;
    return std::nullopt;
}

const char* modeName(Mode m) {
    for (auto& [n, mm] : kModes)
        if (mm == m) return n;
    return "?";
}

PromoServer::PromoServer() = default;
// The server thread and its handlers use this object through captured pointers, so they must have
// ended before the members go away.
PromoServer::~PromoServer() { stop(); }

void PromoServer::setTree(nlohmann::json tree) {
    std::lock_guard<std::mutex> lock(mutex_);
    tree_ = std::move(tree);
}

bool PromoServer::loadTree(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    // With exceptions switched off, a syntax error comes back as a discarded value. Both failures
    // return before setTree, so the previous tree stays in use.
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded()) {
        error = file.string() + " is not JSON";
        return false;
    }
    // setTree takes the mutex itself, and std::mutex cannot be locked twice by one thread, so it
    // must not be held here.
    setTree(std::move(j));
    return true;
}

void PromoServer::setFilesDir(std::filesystem::path dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    filesDir_ = std::move(dir);
}

void PromoServer::setMode(Mode m) {
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = m;
}

void PromoServer::setModeFor(const std::string& path, Mode m) {
    std::lock_guard<std::mutex> lock(mutex_);
    modeFor_[path] = m;
}

void PromoServer::clearModes() {
    std::lock_guard<std::mutex> lock(mutex_);
    mode_ = Mode::Ok;
    modeFor_.clear();
}

Mode PromoServer::modeOf(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = modeFor_.find(path);
    // A mode set for the path wins over the general one, even when it is Ok, so a single path can
    // work while the rest fail.
    return it != modeFor_.end() ? it->second : mode_;
}

void PromoServer::count(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++requests_[path];
}

int PromoServer::requests(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = requests_.find(path);
    return it == requests_.end() ? 0 : it->second;
}

int PromoServer::totalRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (auto& [p, c] : requests_) n += c;
    return n;
}

void PromoServer::resetCounts() {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

std::string PromoServer::baseUrl() const { return "http://" + host_ + ":" + std::to_string(port_); }

int PromoServer::start(int port, const std::string& host) {
    stop();
    // stop() leaves the flag raised; without this reset the new run would cut its slow answers
    // short at once.
    stopping_ = false;
    host_ = host;
    server_ = std::make_unique<httplib::Server>();
    httplib::Server& s = *server_;
    s.set_keep_alive_max_count(1);
    s.set_write_timeout(5, 0);

    // Sends `body` as `type` the way the path's mode says.
    auto answer = [this](const std::string& path, const httplib::Request&, httplib::Response& res,
                         std::string body, const std::string& type) {
        switch (modeOf(path)) {
            case Mode::Ok: res.set_content(std::move(body), type); return;
            case Mode::NotFound: res.status = 404; res.set_content("{\"error\":\"not found\"}", "application/json"); return;
            case Mode::ServerError: res.status = 500; res.set_content("{\"error\":\"internal\"}", "application/json"); return;
            case Mode::Garbage: res.set_content(std::string("\x89<html>\x01\xff not json {{{"), type); return;
            case Mode::Truncated: res.set_content(body.substr(0, body.size() / 2), type); return;
            case Mode::Stall: {
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(stallSeconds.load());
                // Sleeps in 20 ms pieces and not in one go, so that stop() does not have to sit
                // out the whole stall.
                while (!stopping_ && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                res.status = 503;
                return;
            }
            case Mode::Slow: {
                // The provider runs after this handler has returned, so it must share ownership of
                // the body and not refer to a local.
                auto data = std::make_shared<std::string>(std::move(body));
                res.set_content_provider(data->size(), type,
                    [this, data](size_t offset, size_t, httplib::DataSink& sink) {
                        // A tenth of a second's worth of bytes, then a pause.
                        const size_t step = std::max(1, slowBytesPerSecond.load() / 10);
                        // At 1000 bytes a second a step is 100 bytes, and rates below 10 still
                        // send one byte a step. The last piece is shortened so that it does not
                        // run past the announced length.
                        const size_t n = std::min(step, data->size() - offset);
                        std::this_thread::sleep_for(std::chrono::milliseconds(100));
                        if (stopping_) return false;
                        return sink.write(data->data() + offset, n);
                    });
                return;
            }
            case Mode::Huge: {
                // No length announced: the client finds out only by counting.
                res.set_chunked_content_provider(type, [this, sent = std::make_shared<std::uint64_t>(0)](
                                                           size_t, httplib::DataSink& sink) {
                    static const std::string block(64 * 1024, ' ');
                    // The limit is checked before a block and blocks are sent whole, so the total
                    // rounds up: a limit of 100000 sends two blocks, 131072 bytes.
                    if (stopping_ || *sent >= hugeBytes.load()) {
                        sink.done();
                        return true;
                    }
                    *sent += block.size();
                    return sink.write(block.data(), block.size());
                });
                return;
            }
            case Mode::Cut: {
                // The whole length is announced; half is sent, then the connection closes.
                auto data = std::make_shared<std::string>(std::move(body));
                res.set_content_provider(data->size(), type,
                    [data](size_t offset, size_t, httplib::DataSink& sink) {
                        const size_t half = data->size() / 2;
                        // Returning false aborts the transfer. With 10 bytes announced, 5 go out
                        // and the next call ends the connection.
                        if (offset >= half) return false;
                        return sink.write(data->data() + offset, half - offset);
                    });
                return;
            }
        }
    };

    s.Get(R"(/files/(.+))", [this, answer](const httplib::Request& req, httplib::Response& res) {
        count(req.path);
        const std::string name = req.matches[1];
        std::filesystem::path dir;
        {
            // Held only for the copy: reading the file needs no lock, and answer() locks the same
            // mutex again through modeOf.
            std::lock_guard<std::mutex> lock(mutex_);
            dir = filesDir_;
        }
        std::ifstream in(dir / name, std::ios::binary);
        if (!plainName(name) || dir.empty() || !in) {
            res.status = 404;
            return;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const bool picture = name.ends_with(".png") || name.ends_with(".jpg");
        answer(req.path, req, res, bytes.str(), picture ? "image/png" : "video/mp4");
    });

    // Handlers are tried in the order they were added, so a path under /files/ goes to the one
    // above even if it ends in .json.
    s.Get(R"(/(.*)\.json)", [this, answer](const httplib::Request& req, httplib::Response& res) {
        count(req.path);
        nlohmann::json value;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const nlohmann::json* at = &tree_;
            std::stringstream parts(req.matches[1].str());
            std::string part;
            // "/a/b.json" walks to tree["a"]["b"], and "/.json" gives the whole tree. Empty parts
            // are skipped, so a doubled slash does no harm.
            while (at && std::getline(parts, part, '/')) {
                if (part.empty()) continue;
                // The const operator[] must not be used with a missing key, so contains() comes
                // first. A missing path is answered with JSON null and not with a 404.
                if (!at->is_object() || !at->contains(part)) {
                    at = nullptr;
                    break;
                }
                at = &(*at)[part];
            }
            value = at ? *at : nlohmann::json();
        }
        answer(req.path, req, res, value.dump(), "application/json");
    });

    // Port 0 lets the system pick a free port. On failure start() returns 0, with no server and no
    // thread left behind.
    port_ = port == 0 ? s.bind_to_any_port(host) : (s.bind_to_port(host, port) ? port : -1);
    if (port_ <= 0) {
        port_ = 0;
        server_.reset();
        return 0;
    }
    // listen_after_bind blocks until the server stops, hence the thread. The wait below lasts
    // about a second at most, 500 polls of 2 ms.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // 0.11 has no wait_until_ready: poll is_running.
    for (int i = 0; i < 500 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return port_;
}

void PromoServer::stop() {
    // The order matters: the flag first, so that waiting answers give up, then stop and join, and
    // only then the reset, since the thread still uses server_. Calling it twice, or before
    // start(), does nothing more.
    stopping_ = true;
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

}  // namespace promo
