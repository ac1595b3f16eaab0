#pragma once
// File work that must reach the disk but need not hold up the frame: the
// jobs run in the order they were posted, one at a time, on a worker thread
// that starts with the first job. A sync on a phone's flash can take tens of
// milliseconds; the frame that posts it goes on at once.
//
// A job does not log: it notes what it has to say, and the owner's thread
// logs the notes (deliverNotes(), waitIdle(), the destructor), so the log
// keeps one writer.
//
// waitIdle() returns once every job posted before it has run: code that reads
// what a job writes waits for it first. The destructor runs what is queued,
// then stops the worker.
#include <spdlog/common.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class FileJobs {
public:
    struct Note {
        spdlog::level::level_enum level;
        std::string text;
    };
    using Notes = std::vector<Note>;
    using Job = std::function<void(Notes&)>;

    FileJobs() = default;
    FileJobs(const FileJobs&) = delete;
    FileJobs& operator=(const FileJobs&) = delete;
    ~FileJobs();

    void post(Job job);
    void waitIdle();
    // Logs what finished jobs noted, in their order (cheap when there is
    // nothing: the frame calls it every time).
    void deliverNotes();
    // Jobs posted and not yet finished.
    size_t pending() const;

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> queue_;
    size_t running_ = 0;
    bool stopping_ = false;
    Notes notes_;
    std::atomic<bool> hasNotes_{false};
    std::thread worker_;
};

}  // namespace engine
