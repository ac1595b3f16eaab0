// The file worker: jobs run in order off the posting thread, waitIdle() is a
// barrier, notes reach the log only on the owner's thread, a failing job
// does not stop the ones after it, and the worker's end runs what is queued.
#include "engine/FileJobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/LogCapture.h"

namespace {

using engine::FileJobs;
using testsupport::LogCapture;

TEST(FileJobs, JobsRunInOrderOffTheCallerAndWaitIdleIsABarrier) {
    FileJobs jobs;
    std::mutex m;
    std::vector<int> order;
    std::atomic<bool> release{false};
    std::thread::id ranOn;
    // The first job holds the worker until released: post() must not wait for it.
    jobs.post([&](FileJobs::Notes&) {
        ranOn = std::this_thread::get_id();
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard lock(m);
        order.push_back(0);
    });
    for (int i = 1; i <= 50; ++i)
        jobs.post([&, i](FileJobs::Notes&) {
            std::lock_guard lock(m);
            order.push_back(i);
        });
    EXPECT_EQ(jobs.pending(), 51u);
    release = true;
    jobs.waitIdle();
    EXPECT_EQ(jobs.pending(), 0u);
    EXPECT_NE(ranOn, std::this_thread::get_id());
    ASSERT_EQ(order.size(), 51u);
    for (int i = 0; i <= 50; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

TEST(FileJobs, NotesAreLoggedOnTheOwnersThreadInOrderAndAFailureDoesNotStopTheRest) {
    LogCapture log;
    FileJobs jobs;
    std::atomic<int> ran{0};
    jobs.post([&](FileJobs::Notes& n) {
        n.push_back({spdlog::level::warn, "first"});
        ++ran;
    });
    jobs.post([&](FileJobs::Notes& n) {
        n.push_back({spdlog::level::info, "said before it threw"});
        throw std::runtime_error("disk on fire");
    });
    jobs.post([&](FileJobs::Notes& n) {
        n.push_back({spdlog::level::info, "third"});
        ++ran;
    });
    // Nothing is logged from the worker: only a call on this thread logs.
    while (jobs.pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(log.lines().empty());
    jobs.deliverNotes();
    EXPECT_EQ(ran, 2);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "first");
    EXPECT_EQ(lines[1].text, "said before it threw");
    EXPECT_EQ(lines[2].level, spdlog::level::err);
    EXPECT_NE(lines[2].text.find("disk on fire"), std::string::npos);
    EXPECT_EQ(lines[3].text, "third");
    jobs.deliverNotes();  // delivered once
    EXPECT_EQ(log.lines().size(), 4u);
}

TEST(FileJobs, TheEndRunsWhatIsQueuedAndLogsItsNotes) {
    LogCapture log;
    std::atomic<int> ran{0};
    {
        FileJobs jobs;
        for (int i = 0; i < 20; ++i)
            jobs.post([&](FileJobs::Notes& n) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                if (++ran == 20) n.push_back({spdlog::level::info, "last one"});
            });
    }
    EXPECT_EQ(ran, 20);
    EXPECT_EQ(log.count(spdlog::level::info, {"last one"}), 1);
    FileJobs unused;  // one that never had a job has no worker to stop
    unused.waitIdle();
}

}  // namespace
