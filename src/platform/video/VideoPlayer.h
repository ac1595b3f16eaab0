#pragma once
// Plays one video file (the cross-promotion clips) into RGBA pixels the UI
// draws. Opening and decoding run on a worker thread; the main thread calls
// update() once a frame, which moves the clock on and takes the frame that
// is due. Until play() the current frame is the poster (the first frame).
//
// A file that cannot be opened or decoded ends in Failed with a reason; it
// never throws and never blocks the caller.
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
