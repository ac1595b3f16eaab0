/*
 * Runs queued jobs on one worker thread and hands what they noted back to the calling side for
 * logging. post() appends to the queue, run() takes jobs from its front and gathers their notes,
 * and deliverNotes() swaps the notes out and logs them. One mutex guards the queue, the running
 * count, the stop flag and the notes.
 */
#include "engine/FileJobs.h"

#include <spdlog/spdlog.h>

#include <exception>
#include <utility>

namespace engine {

FileJobs::~FileJobs() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // run() returns only once the queue is empty, so the join waits for all queued jobs, and the
    // last notes are in place for deliverNotes().
    if (worker_.joinable()) worker_.join();
    deliverNotes();
}

void FileJobs::post(Job job) {
    if (!job) return;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void FileJobs::waitIdle() {
    {
        std::unique_lock lock(mutex_);
        // An empty queue alone is not enough: run() pops a job before running it, and running_
        // covers it until its notes are stored.
        idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
    }
    deliverNotes();
}

void FileJobs::deliverNotes() {
    if (!hasNotes_.load(std::memory_order_acquire)) return;
    Notes notes;
    {
        std::lock_guard lock(mutex_);
        notes.swap(notes_);
        hasNotes_.store(false, std::memory_order_release);
    }
    for (const Note& n : notes) spdlog::log(n.level, "{}", n.text);
}

size_t FileJobs::pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size() + running_;
}

void FileJobs::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing is left
        Job job = std::move(queue_.front());
        queue_.pop_front();
        ++running_;
        // Unlocked while the job runs, so post() and pending() need not wait for slow work.
        lock.unlock();
        Notes said;
        try {
            job(said);
        } catch (const std::exception& e) {
            said.push_back({spdlog::level::err, std::string("file jobs: a job failed: ") + e.what()});
        } catch (...) {
            said.push_back({spdlog::level::err, "file jobs: a job failed"});
        }
        job = nullptr;  // what it holds goes here, not under the lock
        lock.lock();
        if (!said.empty()) {
            for (Note& n : said) notes_.push_back(std::move(n));
            hasNotes_.store(true, std::memory_order_release);
        }
        --running_;
        if (queue_.empty() && running_ == 0) idle_.notify_all();
    }
}

}  // namespace engine
