#pragma once
// Plays one video file (the cross-promotion clips) into RGBA pixels the UI
// draws. Opening and decoding run on a worker thread; the main thread calls
// update() once a frame, which moves the clock on and takes the frame that
// is due. Until play() the current frame is the poster (the first frame).
//
// A file that cannot be opened or decoded ends in Failed with a reason (and a
// log line); it never throws and never blocks the caller.
//
// What the worker finds is taken on the main thread, in update(): the state
// leaves Opening, and frames appear, only there. The worker decodes at most
// kFramesAhead frames ahead of the clock, so a player holds a few frames of
// at most VideoDecoder::kMaxSide pixels a side, whatever the file's size.
// pause() keeps the clock and goes back to Ready (a paused player is Ready
// with a position above 0); play() while Opening plays once it is ready.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace video {

class VideoPlayer {
public:
    enum class State { Empty, Opening, Ready, Playing, Finished, Failed };

    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    void open(const std::string& path);  // Empty/any -> Opening -> Ready (poster) or Failed
    void play();                         // from Ready (or paused): plays; from Finished: again
    void pause();
    void stop();                         // back to the poster
    void update(double dt);              // main thread, each frame, real seconds

    // For tests and tools: blocks until the worker has what the current
    // state waits for (the result of opening, or while playing the frame due
    // at the current clock or the end of the file), then takes it as
    // update(0) would. Returns false if that took longer than the timeout.
    bool settle(double timeoutSeconds = 10.0);
    static constexpr int kFramesAhead = 4;
    int framesAhead() const;  // decoded frames waiting for their time

    State state() const;
    const std::string& error() const;
    double duration() const;  // seconds, 0 until known
    double position() const;  // seconds played
    int width() const;
    int height() const;
    // The frame to show now: width*height*4 bytes, rows top first. The serial
    // changes whenever the pixels do (0: nothing to show yet).
    const std::vector<uint8_t>& pixels() const;
    uint64_t serial() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace video
