/*
 * Passes jobs between the caller's thread and one worker thread through two queues under one
 * mutex. submit() fills `incoming`; run() starts jobs with begin(), lets libcurl's multi handle
 * carry them and closes them with end(); finish() fills `finished`, and poll() runs the callbacks.
 * A single unique_ptr owns a job all along this path. When libcurl cannot be opened, submit() puts
 * the job straight into `finished`, so that failure also arrives through poll().
 */
#include "sdk/HttpWorker.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "sdk/CurlLibrary.h"

namespace sdk {
namespace {

// One request with its answer. It lives on the heap and must not move while a transfer runs,
// because libcurl holds pointers to it and to errbuf.
struct Job {
    std::string url;
    HttpOptions options;
    std::filesystem::path file;  // empty: into memory
    std::filesystem::path part;
    std::FILE* out = nullptr;
    HttpWorker::Callback done;
    HttpResponse response;
    CURL* easy = nullptr;
    bool tooLarge = false;
    bool writeFailed = false;
    char errbuf[CURL_ERROR_SIZE] = {};
    std::chrono::steady_clock::time_point started;
};

// libcurl's write callback, run on the worker for each piece of the body. Returning anything but
// the given length ends the transfer.
size_t onBytes(char* data, size_t size, size_t n, void* user) {
    auto* job = static_cast<Job*>(user);
    const size_t len = size * n;
    // Catches answers whose length was not announced beforehand. With maxBytes 65536 and 60000
    // bytes stored, a piece of 6000 makes 66000 and is refused; reaching exactly 65536 is
    // accepted.
    if (job->response.bytes + len > job->options.maxBytes) {
        job->tooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    if (job->out) {
        if (std::fwrite(data, 1, len, job->out) != len) {
            job->writeFailed = true;
            return 0;
        }
    } else {
        job->response.body.append(data, len);
    }
    job->response.bytes += len;
    return len;
}

}  // namespace

struct HttpWorker::Impl {
    const Curl* c = nullptr;  // libcurl, once the first request started the worker
    std::string unavailable;  // why libcurl could not be opened
    std::once_flag startOnce;
    // Guards `incoming` and `finished`, the two queues both threads touch.
    mutable std::mutex mutex;
    std::deque<std::unique_ptr<Job>> incoming;
    std::vector<std::unique_ptr<Job>> finished;
    std::atomic<int> pending{0};
    std::atomic<bool> stop{false};
    CURLM* multi = nullptr;
    std::thread thread;
    // Used by the worker thread alone, so it needs no lock. The key is the handle libcurl reports
    // when a transfer is done.
    std::map<CURL*, std::unique_ptr<Job>> active;

    // libcurl and the worker thread come with the first request.
    bool start() {
        // Runs once even when it fails, so later requests get the same reason without another try.
        // `multi` is set before the thread starts, because run() uses it at once.
        std::call_once(startOnce, [this] {
            if ((c = curlLibrary(unavailable))) {
                multi = c->curl_multi_init();
                // Transfers beyond four connections wait inside libcurl until one is free.
                c->curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, 4L);
                thread = std::thread([this] { run(); });
            }
        });
        return c != nullptr;
    }

    void submit(std::unique_ptr<Job> job) {
        // Counted before anything can fail, because poll() takes one off for every finished job.
        ++pending;
        if (!start()) {
            // Without a start time, finish() would measure from the clock's epoch.
            job->started = std::chrono::steady_clock::now();
            job->response.error = unavailable;
            finish(std::move(job));
            return;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            incoming.push_back(std::move(job));
        }
        // Ends the worker's wait, which could otherwise last up to a second. A wakeup sent while
        // the worker is not waiting ends its next wait, so none is lost.
        c->curl_multi_wakeup(multi);
    }

    void finish(std::unique_ptr<Job> job) {
        job->response.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - job->started).count();
        std::lock_guard<std::mutex> lock(mutex);
        finished.push_back(std::move(job));
    }

    // Prepares the file and the easy handle on the worker thread. On false the caller must run
    // abandon() and free the handle, since either may already exist.
    bool begin(Job& job) {
        // Set here and not in submit(), so time spent in the queue is not part of `seconds`.
        job.started = std::chrono::steady_clock::now();
        if (!job.file.empty()) {
            std::error_code ec;
            // A failure here is not read from `ec`; it shows when fopen cannot create the file.
            std::filesystem::create_directories(job.file.parent_path(), ec);
            job.part = HttpWorker::partFile(job.file);
            job.out = std::fopen(job.part.c_str(), "wb");
            if (!job.out) {
                job.response.error = "cannot write " + job.part.string();
                return false;
            }
        }
        job.easy = c->curl_easy_init();
        if (!job.easy) {
            job.response.error = "cannot start a transfer";
            return false;
        }
        CURL* e = job.easy;
        c->curl_easy_setopt(e, CURLOPT_URL, job.url.c_str());
        c->curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        c->curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // curl_easy_setopt is variadic and does not convert its arguments, so numbers must be
        // passed as long, or as curl_off_t for the _LARGE options.
        c->curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        c->curl_easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
        // Keeps libcurl from using signals for its timeouts, which does not work well with several
        // threads.
        c->curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        c->curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, job.options.connectTimeoutMs);
        c->curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, job.options.timeoutMs);
        c->curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
        c->curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, job.options.stallSeconds);
        c->curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.options.maxBytes));
        c->curl_easy_setopt(e, CURLOPT_USERAGENT, "stuntbike");
        c->curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBytes);
        c->curl_easy_setopt(e, CURLOPT_WRITEDATA, &job);
        c->curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job.errbuf);
        c->curl_easy_setopt(e, CURLOPT_PRIVATE, &job);
        return true;
    }

    // Turns libcurl's result into the response and settles the temporary file. Needs the easy
    // handle still alive, for the status and the error text.
    void end(Job& job, CURLcode rc) {
        HttpResponse& r = job.response;
        c->curl_easy_getinfo(job.easy, CURLINFO_RESPONSE_CODE, &r.status);
        // The job's own flags come first: a refusal by onBytes reaches `rc` as a plain write
        // error, which would hide the real reason.
        if (job.tooLarge || rc == CURLE_FILESIZE_EXCEEDED)
            r.error = "the answer is larger than " + std::to_string(job.options.maxBytes) + " bytes";
        else if (job.writeFailed)
            r.error = "cannot write " + job.part.string();
        else if (rc != CURLE_OK)
            r.error = std::string(c->curl_easy_strerror(rc)) + (job.errbuf[0] ? std::string(": ") + job.errbuf : "");
        else if (r.status < 200 || r.status >= 300)
            r.error = "HTTP status " + std::to_string(r.status);
        r.ok = r.error.empty();
        if (job.out) {
            // Buffered bytes may fail to reach the disk only now, so a transfer that went well can
            // still end as a failure. Both calls run whatever the first returns, so the file is
            // closed either way.
            const bool flushed = std::fflush(job.out) == 0;
            const bool closed = std::fclose(job.out) == 0;
            job.out = nullptr;
            if (r.ok && !(flushed && closed)) {
                r.ok = false;
                r.error = "cannot write " + job.part.string();
            }
            std::error_code ec;
            if (r.ok) {
                // The temporary file lies in the same folder, so the rename stays within one file
                // system and readers never see a half-written `file`.
                std::filesystem::rename(job.part, job.file, ec);
                if (ec) {
                    r.ok = false;
                    r.error = "cannot move the download into place: " + ec.message();
                }
            }
            if (!r.ok) std::filesystem::remove(job.part, ec);
        }
        // Callers get no partial body and no error page of a failed request.
        if (!r.ok) r.body.clear();
    }

    // Cleans up the file of a job that never reaches end(): begin() failed, or the worker is
    // stopping. Does nothing when no file is open.
    void abandon(Job& job) {
        if (job.out) {
            std::fclose(job.out);
            job.out = nullptr;
            std::error_code ec;
            std::filesystem::remove(job.part, ec);
        }
    }

    void run() {
        while (!stop.load()) {
            std::deque<std::unique_ptr<Job>> fresh;
            {
                std::lock_guard<std::mutex> lock(mutex);
                // Takes the whole queue in one swap, so the lock is not held while files are
                // opened and transfers set up.
                fresh.swap(incoming);
            }
            for (auto& job : fresh) {
                if (!begin(*job)) {
                    abandon(*job);
                    if (job->easy) c->curl_easy_cleanup(job->easy);
                    job->easy = nullptr;
                    finish(std::move(job));
                    continue;
                }
                c->curl_multi_add_handle(multi, job->easy);
                active.emplace(job->easy, std::move(job));
            }
            int running = 0;
            c->curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = c->curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = active.find(msg->easy_handle);
                if (it == active.end()) continue;
                std::unique_ptr<Job> job = std::move(it->second);
                active.erase(it);
                // The result must be read before the handle is removed, because removal makes
                // `msg` invalid.
                end(*job, msg->data.result);
                c->curl_multi_remove_handle(multi, job->easy);
                c->curl_easy_cleanup(job->easy);
                job->easy = nullptr;
                finish(std::move(job));
            }
            if (stop.load()) break;
            c->curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Transfers cut off by the stop leave the multi handle first and are then freed. Their
        // jobs never enter `finished`, so no callback runs for them.
        for (auto& [easy, job] : active) {
            c->curl_multi_remove_handle(multi, easy);
            c->curl_easy_cleanup(easy);
            abandon(*job);
        }
        active.clear();
    }
};

HttpWorker::HttpWorker() : impl_(std::make_unique<Impl>()) {}

// The order matters: the thread is joined before the multi handle is freed, because run() uses it
// until its last step.
HttpWorker::~HttpWorker() {
    if (!impl_->c) return;  // never asked for anything (or without libcurl)
    impl_->stop = true;
    impl_->c->curl_multi_wakeup(impl_->multi);
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->c->curl_multi_cleanup(impl_->multi);
}

void HttpWorker::get(std::string url, const HttpOptions& options, Callback done) {
    auto job = std::make_unique<Job>();
    job->url = std::move(url);
    job->options = options;
    job->done = std::move(done);
    impl_->submit(std::move(job));
}

void HttpWorker::download(std::string url, std::filesystem::path file, const HttpOptions& options,
                          Callback done) {
    auto job = std::make_unique<Job>();
    job->url = std::move(url);
    job->file = std::move(file);
    job->options = options;
    job->done = std::move(done);
    impl_->submit(std::move(job));
}

int HttpWorker::poll() {
    std::vector<std::unique_ptr<Job>> ready;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        // Callbacks run after the lock is released, since one that calls get() would otherwise
        // lock the same mutex twice. Answers that arrive meanwhile wait for the next poll().
        ready.swap(impl_->finished);
    }
    for (auto& job : ready) {
        // Lowered before the callback, so pending() called inside it no longer counts this
        // request.
        --impl_->pending;
        if (job->done) job->done(job->response);
    }
    return static_cast<int>(ready.size());
}

int HttpWorker::pending() const { return impl_->pending.load(); }

// For example, "cards/a.png" gives "cards/.a.png.part".
std::filesystem::path HttpWorker::partFile(const std::filesystem::path& file) {
    return file.parent_path() / ("." + file.filename().string() + ".part");
}

}  // namespace sdk
