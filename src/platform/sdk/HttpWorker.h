#pragma once
// Web GETs on a worker thread (libcurl, opened with the first request: see
// CurlLibrary.h), for the promotion database and the promotion downloads.
// Requests never block the caller: they are queued, run on the worker
// (several at once), and their answers wait there until the caller's thread
// calls poll(), which runs the callbacks. So an answer is
// always delivered in a later frame's update, never inside get()/download().
//
// Every transfer has a connect timeout, an overall timeout, a stall timeout
// (less than one byte a second for stallSeconds) and a size cap; only http
// and https are spoken, redirects included. Destroying the worker cancels
// what is still running and returns at once (the worker wakes from its wait);
// callbacks of cancelled requests never run.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace sdk {

struct HttpOptions {
    long connectTimeoutMs = 5000;
    long timeoutMs = 20000;       // the whole transfer
    long stallSeconds = 8;        // under 1 byte/s this long ends the transfer
    std::uint64_t maxBytes = 256u << 10;
};

struct HttpResponse {
    bool ok = false;       // a complete answer with a 2xx status (and, for a download, the file in place)
    long status = 0;       // HTTP status, 0 when none arrived
    std::string body;      // get(): the answer's bytes
    std::string error;     // why not ok, for a log line
    std::uint64_t bytes = 0;
    double seconds = 0;    // time on the worker
};

class HttpWorker {
public:
    using Callback = std::function<void(HttpResponse&)>;

    HttpWorker();
    ~HttpWorker();
    HttpWorker(const HttpWorker&) = delete;
    HttpWorker& operator=(const HttpWorker&) = delete;

    // The answer's bytes into memory.
    void get(std::string url, const HttpOptions& options, Callback done);
    // The answer's bytes into `file`: written to a temporary file beside it
    // ("." + name + ".part") and renamed over `file` only after a complete,
    // successful GET. On any failure the temporary file is removed and `file`
    // is left as it was. Folders are created as needed.
    void download(std::string url, std::filesystem::path file, const HttpOptions& options, Callback done);

    // Runs the callbacks of the answers that arrived; returns how many ran.
    // Call from the thread that owns the worker (the game's main thread).
    int poll();
    // Requests queued or running whose callbacks have not run yet.
    int pending() const;

    static std::filesystem::path partFile(const std::filesystem::path& file);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sdk
