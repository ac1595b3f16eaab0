#pragma once
// Reads the picture of one local video file, frame after frame, as RGBA
// pixels (FFmpeg's libavformat, libavcodec and libswscale, loaded by the
// first open: see FfmpegLibrary.h). Synchronous: the
// video player runs it on its worker thread. Audio and other streams are
// skipped unread. Pictures wider or taller than kMaxSide are scaled down to
// fit it, keeping their shape, so a frame never takes more than
// kMaxSide * kMaxSide * 4 bytes.
//
// Only plain files are read: the path is never taken as a URL or a protocol
// (no network, no pipes), and only the usual video containers are probed.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace video {

struct Ffmpeg;

class VideoDecoder {
public:
    static constexpr int kMaxSide = 640;

    VideoDecoder() = default;
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens `path` and its best video stream. `abort`, when given, is polled
    // during blocking reads: once it is true they give up. On failure returns
    // false with a reason a person can read.
    bool open(const std::string& path, std::string& error, const std::atomic<bool>* abort = nullptr);

    enum class Next { Frame, End, Error };
    // The next picture in presentation order: width()*height()*4 bytes into
    // `rgba` (rows top first) and its time in seconds from the start.
    // End at the end of the stream; Error with a reason when the file cannot
    // be read on or its data is damaged beyond what the decoder conceals.
    Next next(std::vector<uint8_t>& rgba, double& seconds, std::string& error);
    // Back to the first frame.
    bool rewind(std::string& error);

    int width() const { return outW_; }
    int height() const { return outH_; }
    // Seconds the file says its picture lasts; 0 when it does not say.
    double duration() const { return duration_; }
    // Seconds one frame is shown, from the stream's frame rate.
    double frameDuration() const { return frameDuration_; }
    const std::string& codecName() const { return codecName_; }

private:
    void close();
    bool convert(std::vector<uint8_t>& rgba, std::string& error);

    const Ffmpeg* ff_ = nullptr;  // FFmpeg's functions, loaded by the first open()
    AVFormatContext* fmt_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* sws_ = nullptr;
    int stream_ = -1;
    int outW_ = 0, outH_ = 0;
    double duration_ = 0;
    double frameDuration_ = 0.04;
    double timeBase_ = 0;
    int64_t startTs_ = 0;
    double lastSeconds_ = -1;
    bool flushing_ = false;  // the file is read to its end; draining the decoder
    std::string codecName_;
};

}  // namespace video
