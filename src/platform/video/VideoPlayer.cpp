/*
 * Splits playback between two threads that meet only in a Shared block. The worker in work() opens
 * the file, hands over the first picture as the poster, then keeps a short queue of decoded frames
 * filled. The calling thread owns Impl: sync() advances the clock, takes over the opening result,
 * swaps due frames into the visible pixels and decides when playback is over. Rewinding bumps a
 * generation number so that frames decoded for the earlier run are dropped. A Shared exists only
 * as long as its worker, which has to be joined before the block is freed.
 */
#include "video/VideoPlayer.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "video/VideoDecoder.h"

namespace video {

namespace {

// Serials are unique across all players, so a drawing cache keyed by them
// never mistakes a new player's first frame for an old one's.
std::atomic<uint64_t> gSerials{0};
// Adding 1 to the old value makes the first serial 1, which leaves 0 to mean that there is no
// picture yet.
uint64_t nextSerial() { return gSerials.fetch_add(1, std::memory_order_relaxed) + 1; }

// A frame is due when the clock reaches its time (less this, for rounding).
constexpr double kDueSlack = 1e-6;
// Pixel buffers kept for reuse, so playing allocates nothing per frame.
constexpr size_t kMaxSpare = VideoPlayer::kFramesAhead + 2;

struct Frame {
    // Seconds from the start of the video, on the same scale as Impl::clock.
    double t = 0;
    std::vector<uint8_t> rgba;
};

// Between the main thread and the worker; everything but `abort` is guarded
// by `m`.
struct Shared {
    std::mutex m;
    // Serves both directions: the worker waits on it for room, a rewind or quit, and settle()
    // waits on it for results.
    std::condition_variable cv;
    std::atomic<bool> abort{false};  // polled by blocking reads
    bool quit = false;

    // The result of opening.
    bool opened = false, openFailed = false;
    std::string error;
    int width = 0, height = 0;
    double duration = 0, frameDuration = 0.04;
    std::vector<uint8_t> poster;
    double posterT = 0;

    // Playing ahead: frames of generation `gen` in time order. A rewind bumps
    // the generation; the worker drops what it decoded for an older one.
    std::deque<Frame> queue;
    std::vector<std::vector<uint8_t>> spare;
    uint64_t gen = 0;
    bool rewind = false;
    bool ended = false;   // the worker has nothing more for this generation,
    bool failed = false;  // because of an error (`error` says which)
    double end = 0;       // when the last frame decoded stops showing

    // Call with `m` held. Buffers without memory are turned away, since reusing one would save no
    // allocation. When the list is full the buffer is not moved from, so it is freed along with
    // its queue entry.
    void keepSpare(std::vector<uint8_t>&& buf) {
        if (spare.size() < kMaxSpare && buf.capacity() > 0) spare.push_back(std::move(buf));
    }
};

// Runs on the worker thread, with its own copy of the path and a reference to `s`, which must
// outlive it. The decoder lives on this stack, so it is closed before the join in stopWorker()
// returns.
void work(Shared& s, const std::string path) {
    VideoDecoder dec;
    std::string err;
    std::vector<uint8_t> poster;
    double posterT = 0;
    bool ok = dec.open(path, err, &s.abort);
    if (ok) {
        const auto r = dec.next(poster, posterT, err);
        if (r != VideoDecoder::Next::Frame) {
            ok = false;
            err = r == VideoDecoder::Next::End ? "the video holds no picture" : "no picture could be decoded: " + err;
        }
    }
    {
        // Opening and the first decode ran without the lock, so the main thread waits here for a
        // few assignments at most.
        std::lock_guard lk(s.m);
        if (!ok) {
            s.openFailed = true;
            s.error = err;
        } else {
            s.opened = true;
            s.width = dec.width();
            s.height = dec.height();
            s.duration = dec.duration();
            s.frameDuration = dec.frameDuration();
            s.poster = std::move(poster);
            s.posterT = posterT;
            // Covers a clip with a single picture: a poster at 0 s with 0.04 s per frame ends at
            // 0.04 s.
            s.end = posterT + dec.frameDuration();
        }
    }
    s.cv.notify_all();
    if (!ok) return;

    uint64_t gen = 0;
    bool skipPoster = false;  // after a rewind the first frame is the poster again
    std::vector<uint8_t> buf;
    for (;;) {
        bool rewind = false;
        {
            std::unique_lock lk(s.m);
            // Once `ended` is set, free room no longer wakes the worker. It sleeps here until a
            // rewind clears the flag or quit is set.
            s.cv.wait(lk, [&] { return s.quit || s.rewind || (!s.ended && s.queue.size() < VideoPlayer::kFramesAhead); });
            if (s.quit) return;
            if (s.rewind) {
                s.rewind = false;
                // Copied under the same lock that clears the flag, so several rewinds made before
                // this point end in one seek for the newest generation.
                gen = s.gen;
                rewind = true;
            }
            // `buf` still has its memory when the last picture was skipped or dropped; a spare is
            // needed only after a buffer went into the queue.
            if (buf.capacity() == 0 && !s.spare.empty()) {
                buf = std::move(s.spare.back());
                s.spare.pop_back();
            }
        }
        VideoDecoder::Next r = VideoDecoder::Next::Frame;
        double t = 0;
        if (rewind) {
            skipPoster = true;
            if (!dec.rewind(err)) r = VideoDecoder::Next::Error;
        }
        if (r == VideoDecoder::Next::Frame) r = dec.next(buf, t, err);
        if (r == VideoDecoder::Next::Frame && skipPoster) {
            skipPoster = false;
            // The main thread shows the poster from its own copy, so queueing this picture would
            // show it twice.
            if (t <= s.posterT + kDueSlack) continue;  // posterT is written once, before this loop
        }
        {
            std::lock_guard lk(s.m);
            // A rewind during the decode has emptied the queue already; pushing now would put an
            // old frame in front of the new run. The next wait finds `rewind` set.
            if (gen != s.gen) continue;  // stopped meanwhile: decoded for nothing
            if (r == VideoDecoder::Next::Frame) {
                s.queue.push_back({t, std::move(buf)});
                // Makes the moved-from vector definitely empty, which the capacity test above
                // relies on to fetch a spare.
                buf = {};
                s.end = t + dec.frameDuration();
            } else {
                s.ended = true;
                s.failed = r == VideoDecoder::Next::Error;
                if (s.failed) s.error = err;
            }
        }
        s.cv.notify_all();
    }
}

}  // namespace

// State used by the thread that calls the player; the worker sees only `shared`. A null `shared`
// means that no worker exists, as before the first open() or after a failure.
struct VideoPlayer::Impl {
    State state = State::Empty;
    std::string path, error;
    double clock = 0, duration = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels, poster;
    uint64_t serial = 0;
    bool playWhenReady = false;
    bool moved = false;  // frames after the poster were taken since the last rewind
    std::unique_ptr<Shared> shared;
    std::thread worker;

    ~Impl() { stopWorker(); }

    // `quit` is set under the lock so the worker cannot miss it between testing its condition and
    // going to sleep, while `abort` ends a blocking read. The join has to come before the reset,
    // because the worker still holds a reference to the block.
    void stopWorker() {
        if (!shared) return;
        {
            std::lock_guard lk(shared->m);
            shared->quit = true;
        }
        shared->abort = true;
        shared->cv.notify_all();
        if (worker.joinable()) worker.join();
        shared.reset();
    }

    void fail(const std::string& why) {
        state = State::Failed;
        error = why;
        spdlog::warn("video '{}' cannot be played: {}", path, why);
    }

    // Back to the poster; the worker starts again from the first frame.
    void rewind() {
        clock = 0;
        // With no later frame taken, the poster is still showing and the queue still follows on
        // from it, so resetting the clock is enough.
        if (!moved) return;
        moved = false;
        {
            std::lock_guard lk(shared->m);
            ++shared->gen;
            shared->rewind = true;
            for (Frame& f : shared->queue) shared->keepSpare(std::move(f.rgba));
            shared->queue.clear();
            // Clearing `ended` lets the worker decode again and keeps sync() from finishing on the
            // old run's end time.
            shared->ended = shared->failed = false;
        }
        shared->cv.notify_all();
        // A copy, because the poster is needed again at the next rewind.
        pixels = poster;
        serial = nextSerial();
    }

    void sync(double dt) {
        if (!shared) return;
        if (state == State::Opening) {
            std::unique_lock lk(shared->m);
            if (shared->openFailed) {
                // The reason is copied and the lock released first: stopWorker() takes the same
                // mutex and then destroys it with the block.
                const std::string why = shared->error;
                lk.unlock();
                stopWorker();
                fail(why);
                return;
            }
            if (!shared->opened) return;
            width = shared->width;
            height = shared->height;
            duration = shared->duration;
            poster = std::move(shared->poster);
            lk.unlock();
            pixels = poster;
            serial = nextSerial();
            state = playWhenReady ? State::Playing : State::Ready;
            spdlog::debug("video '{}': {}x{}, {:.2f} s", path, width, height, duration);
        }
        if (state != State::Playing) return;
        clock += std::max(dt, 0.0);
        std::unique_lock lk(shared->m);
        bool took = false;
        // Late frames are skipped by taking each one that is due and keeping the last. With frames
        // at 0.04, 0.08 and 0.12 and the clock at 0.10, the picture of 0.08 stays, 0.12 waits, and
        // the serial changes once.
        while (!shared->queue.empty() && shared->queue.front().t <= clock + kDueSlack) {
            std::swap(pixels, shared->queue.front().rgba);
            shared->keepSpare(std::move(shared->queue.front().rgba));
            shared->queue.pop_front();
            took = true;
        }
        if (took) {
            serial = nextSerial();
            moved = true;
        }
        // The last frame gets its full time: at 0.96 s with 0.04 s per frame, playback is over at
        // 1.00 s. A decoding error waits in the same way until the good frames before it have been
        // shown.
        const bool over = shared->queue.empty() && shared->ended && clock + kDueSlack >= shared->end;
        const bool failed = shared->failed;
        const double end = shared->end;
        const std::string why = failed ? shared->error : std::string();
        lk.unlock();
        if (took) shared->cv.notify_all();
        if (!over) return;
        // Drops any overshoot from a long step: a clock at 1.30 with an end of 1.00 goes back to
        // 1.00.
        clock = end;
        if (duration <= 0) duration = end;
        if (failed) {
            stopWorker();
            fail(why);
        } else {
            // The worker is left asleep rather than stopped, so play() can rewind and start again
            // without reopening the file.
            state = State::Finished;
        }
    }
};

VideoPlayer::VideoPlayer() : impl_(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr needs the complete Impl to delete it.
VideoPlayer::~VideoPlayer() = default;

void VideoPlayer::open(const std::string& path) {
    Impl& p = *impl_;
    // The old worker must be joined first; assigning to a std::thread that is still joinable
    // terminates the program.
    p.stopWorker();
    p.path = path;
    p.error.clear();
    p.clock = p.duration = 0;
    p.width = p.height = 0;
    p.pixels.clear();
    p.poster.clear();
    p.serial = 0;
    p.playWhenReady = p.moved = false;
    p.state = State::Opening;
    p.shared = std::make_unique<Shared>();
    try {
        p.worker = std::thread(work, std::ref(*p.shared), path);
    } catch (const std::system_error& e) {
        // Without a thread, `shared` must be null again, or sync() would wait for a result that
        // cannot come.
        p.shared.reset();
        p.fail(std::string("cannot start its decoding thread (") + e.what() + ")");
    }
}

void VideoPlayer::play() {
    Impl& p = *impl_;
    switch (p.state) {
        case State::Opening: p.playWhenReady = true; break;
        case State::Ready: p.state = State::Playing; break;
        case State::Finished:
            p.rewind();
            p.state = State::Playing;
            break;
        default: break;
    }
}

void VideoPlayer::pause() {
    Impl& p = *impl_;
    if (p.state == State::Opening) p.playWhenReady = false;
    if (p.state == State::Playing) p.state = State::Ready;
}

void VideoPlayer::stop() {
    Impl& p = *impl_;
    if (p.state == State::Opening) p.playWhenReady = false;
    // Past this line `shared` is set, which rewind() needs.
    if (p.state != State::Ready && p.state != State::Playing && p.state != State::Finished) return;
    p.rewind();
    p.state = State::Ready;
}

void VideoPlayer::update(double dt) { impl_->sync(dt); }

bool VideoPlayer::settle(double timeoutSeconds) {
    Impl& p = *impl_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        p.sync(0);
        if (!p.shared) return true;
        Shared& s = *p.shared;
        std::unique_lock lk(s.m);
        if (p.state == State::Opening) {
            if (s.opened || s.openFailed) continue;
        } else if (p.state == State::Playing) {
            // `continue` releases the lock, so sync() can take it again and fetch what arrived
            // since its last call.
            if (!s.queue.empty() && s.queue.front().t <= p.clock + kDueSlack) continue;  // came meanwhile
            if (s.ended || !s.queue.empty()) return true;
        } else {
            return true;
        }
        if (s.cv.wait_until(lk, deadline) == std::cv_status::timeout) return false;
    }
}

int VideoPlayer::framesAhead() const {
    if (!impl_->shared) return 0;
    std::lock_guard lk(impl_->shared->m);
    return static_cast<int>(impl_->shared->queue.size());
}

VideoPlayer::State VideoPlayer::state() const { return impl_->state; }
const std::string& VideoPlayer::error() const { return impl_->error; }
double VideoPlayer::duration() const { return impl_->duration; }
double VideoPlayer::position() const {
    // The clock can pass the stated duration while the last frame is still showing, so the
    // reported position is capped.
    return impl_->duration > 0 ? std::min(impl_->clock, impl_->duration) : impl_->clock;
}
int VideoPlayer::width() const { return impl_->width; }
int VideoPlayer::height() const { return impl_->height; }
// Refers to the live vector: sync() swaps its buffer, so a data pointer taken earlier must not be
// used after an update.
const std::vector<uint8_t>& VideoPlayer::pixels() const { return impl_->pixels; }
uint64_t VideoPlayer::serial() const { return impl_->serial; }

}  // namespace video
