#include "video/VideoDecoder.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "video/FfmpegLibrary.h"

namespace video {

namespace {

// The containers a cross-promotion clip comes in. Anything else (pictures,
// playlists, raw streams, text) is refused before a demuxer reads it.
constexpr const char* kContainers = "mov,mp4,matroska,webm,avi,mpegts,flv,ogg";
// Packets in a row the decoder refuses before the file counts as damaged.
constexpr int kMaxBadPackets = 32;
// With no duration to go by, a jump further than this between two frames is
// taken as a broken timestamp and cut down to one frame.
constexpr double kMaxFrameGap = 10.0;

// The loaded libraries, for the helpers below: only reached after an open()
// that found them.
const Ffmpeg& av() {
    std::string unused;
    return *ffmpeg(unused);
}

std::string averr(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av().av_strerror(code, buf, sizeof buf);
    return buf;
}

// FFmpeg's own messages go to the log at debug level instead of stderr:
// the reason a file fails is logged by the player in one line.
void logFromFfmpeg(void* avcl, int level, const char* fmt, va_list args) {
    if (level > AV_LOG_WARNING) return;
    static thread_local int prefix = 1;
    char line[1024];
    av().av_log_format_line2(avcl, level, fmt, args, line, sizeof line, &prefix);
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (!s.empty()) spdlog::debug("ffmpeg: {}", s);
}

std::string pixelFormatName(int format) {
    const char* name = av().av_get_pix_fmt_name(static_cast<AVPixelFormat>(format));
    return name ? name : "unknown pixel format";
}

int interrupted(void* opaque) {
    const auto* abort = static_cast<const std::atomic<bool>*>(opaque);
    return abort && abort->load(std::memory_order_relaxed) ? 1 : 0;
}

}  // namespace

VideoDecoder::~VideoDecoder() { close(); }

void VideoDecoder::close() {
    if (!ff_) return;  // nothing was ever opened
    ff_->sws_freeContext(sws_);
    sws_ = nullptr;
    ff_->av_packet_free(&packet_);
    ff_->av_frame_free(&frame_);
    ff_->avcodec_free_context(&codec_);
    ff_->avformat_close_input(&fmt_);
    stream_ = -1;
    outW_ = outH_ = 0;
    duration_ = 0;
    lastSeconds_ = -1;
    flushing_ = false;
}

bool VideoDecoder::open(const std::string& path, std::string& error, const std::atomic<bool>* abort) {
    close();

    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    if (path.empty()) {
        error = "no file given";
        return false;
    }
    if (ec || !std::filesystem::exists(st)) {
        error = "no such file";
        return false;
    }
    if (!std::filesystem::is_regular_file(st)) {
        error = "not a regular file";
        return false;
    }
    if (std::filesystem::file_size(path, ec) == 0 || ec) {
        error = "the file is empty";
        return false;
    }
    if (!ff_ && !(ff_ = ffmpeg(error))) return false;
    static std::once_flag logOnce;
    std::call_once(logOnce, [this] { ff_->av_log_set_callback(logFromFfmpeg); });

    fmt_ = ff_->avformat_alloc_context();
    if (!fmt_) {
        error = "out of memory";
        return false;
    }
    fmt_->interrupt_callback.callback = interrupted;
    fmt_->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(abort);
    AVDictionary* opts = nullptr;
    ff_->av_dict_set(&opts, "protocol_whitelist", "file", 0);
    ff_->av_dict_set(&opts, "format_whitelist", kContainers, 0);
    // "file:" in front: the path is a file name even when it looks like a URL.
    int rc = ff_->avformat_open_input(&fmt_, ("file:" + path).c_str(), nullptr, &opts);
    ff_->av_dict_free(&opts);
    if (rc < 0) {  // avformat_open_input frees the context on failure
        error = rc == AVERROR(EINVAL) || rc == AVERROR_INVALIDDATA
                    ? "not a video file this game can read (" + averr(rc) + ")"
                    : "cannot read the file (" + averr(rc) + ")";
        fmt_ = nullptr;
        return false;
    }
    if ((rc = ff_->avformat_find_stream_info(fmt_, nullptr)) < 0) {
        error = "cannot read the file's streams (" + averr(rc) + ")";
        close();
        return false;
    }
    // The largest video stream that is not a cover picture; the rest
    // (sound, subtitles, data) is dropped by the demuxer unread.
    long bestArea = 0;
    for (unsigned i = 0; i < fmt_->nb_streams; ++i) {
        const AVStream* s = fmt_->streams[i];
        const AVCodecParameters* p = s->codecpar;
        if (p->codec_type != AVMEDIA_TYPE_VIDEO || (s->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
        const long area = static_cast<long>(p->width) * p->height;
        if (stream_ < 0 || area > bestArea) stream_ = static_cast<int>(i), bestArea = area;
    }
    if (stream_ < 0) {
        error = "the file has no video stream";
        close();
        return false;
    }
    for (unsigned i = 0; i < fmt_->nb_streams; ++i)
        if (static_cast<int>(i) != stream_) fmt_->streams[i]->discard = AVDISCARD_ALL;

    AVStream* vs = fmt_->streams[stream_];
    const AVCodec* dec = ff_->avcodec_find_decoder(vs->codecpar->codec_id);
    if (!dec) {
        error = std::string("no decoder for its video (") + ff_->avcodec_get_name(vs->codecpar->codec_id) + ")";
        close();
        return false;
    }
    codecName_ = dec->name;
    codec_ = ff_->avcodec_alloc_context3(dec);
    if (!codec_ || ff_->avcodec_parameters_to_context(codec_, vs->codecpar) < 0) {
        error = "cannot set up the video decoder";
        close();
        return false;
    }
    codec_->thread_count = 1;  // one worker per clip; the game has the other cores
    if ((rc = ff_->avcodec_open2(codec_, dec, nullptr)) < 0) {
        error = "cannot open the video decoder (" + averr(rc) + ")";
        close();
        return false;
    }
    const int w = vs->codecpar->width, h = vs->codecpar->height;
    if (w <= 0 || h <= 0 || ff_->av_image_check_size(static_cast<unsigned>(w), static_cast<unsigned>(h), 0, nullptr) < 0) {
        error = "the video has no usable picture size (" + std::to_string(w) + "x" + std::to_string(h) + ")";
        close();
        return false;
    }
    // Shown size: square pixels, then scaled down to fit kMaxSide.
    double dw = w, dh = h;
    const AVRational sar = ff_->av_guess_sample_aspect_ratio(fmt_, vs, nullptr);
    if (sar.num > 0 && sar.den > 0) dw = dw * sar.num / sar.den;
    const double k = std::min({1.0, kMaxSide / dw, kMaxSide / dh});
    outW_ = std::clamp(static_cast<int>(std::lround(dw * k)), 1, kMaxSide);
    outH_ = std::clamp(static_cast<int>(std::lround(dh * k)), 1, kMaxSide);

    if (vs->time_base.num <= 0 || vs->time_base.den <= 0) {
        error = "the video stream has no time base";
        close();
        return false;
    }
    timeBase_ = av_q2d(vs->time_base);
    startTs_ = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;
    AVRational rate = vs->avg_frame_rate.num > 0 && vs->avg_frame_rate.den > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
    if (rate.num > 0 && rate.den > 0 && av_q2d(rate) >= 1.0 && av_q2d(rate) <= 240.0)
        frameDuration_ = 1.0 / av_q2d(rate);
    if (vs->duration != AV_NOPTS_VALUE && vs->duration > 0)
        duration_ = static_cast<double>(vs->duration) * timeBase_;
    else if (fmt_->duration != AV_NOPTS_VALUE && fmt_->duration > 0)
        duration_ = static_cast<double>(fmt_->duration) / AV_TIME_BASE;
    if (!std::isfinite(duration_) || duration_ < 0 || duration_ > 24 * 3600.0) duration_ = 0;

    frame_ = ff_->av_frame_alloc();
    packet_ = ff_->av_packet_alloc();
    if (!frame_ || !packet_) {
        error = "out of memory";
        close();
        return false;
    }
    return true;
}

bool VideoDecoder::convert(std::vector<uint8_t>& rgba, std::string& error) {
    if (frame_->width <= 0 || frame_->height <= 0 || frame_->format < 0) {
        error = "the decoder gave a picture without a size";
        return false;
    }
    sws_ = ff_->sws_getCachedContext(sws_, frame_->width, frame_->height, static_cast<AVPixelFormat>(frame_->format),
                                outW_, outH_, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws_) {
        error = std::string("cannot convert its pictures (") +
                pixelFormatName(frame_->format) + ")";
        return false;
    }
    rgba.resize(static_cast<size_t>(outW_) * static_cast<size_t>(outH_) * 4);
    uint8_t* dst[4] = {rgba.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {outW_ * 4, 0, 0, 0};
    ff_->sws_scale(sws_, frame_->data, frame_->linesize, 0, frame_->height, dst, dstStride);
    return true;
}

VideoDecoder::Next VideoDecoder::next(std::vector<uint8_t>& rgba, double& seconds, std::string& error) {
    if (!codec_) {
        error = "no file is open";
        return Next::Error;
    }
    int bad = 0;
    std::string readError;
    for (;;) {
        int rc = ff_->avcodec_receive_frame(codec_, frame_);
        if (rc == 0) {
            int64_t ts = frame_->best_effort_timestamp;
            double t = ts == AV_NOPTS_VALUE ? lastSeconds_ + frameDuration_
                                            : static_cast<double>(ts - startTs_) * timeBase_;
            // Frames come out in order; a broken timestamp is not allowed to
            // hold the picture back (or rush it) for ever.
            const double prev = lastSeconds_ < 0 ? 0.0 : lastSeconds_;
            if (!std::isfinite(t) || t < prev) t = lastSeconds_ < 0 ? 0.0 : prev;
            const double cap = duration_ > 0 ? std::max(duration_, prev) : prev + kMaxFrameGap;
            if (t > cap) t = lastSeconds_ < 0 ? 0.0 : prev + frameDuration_;
            const bool ok = convert(rgba, error);
            ff_->av_frame_unref(frame_);
            if (!ok) return Next::Error;
            lastSeconds_ = seconds = t;
            return Next::Frame;
        }
        // A decoder that is drained but never says so has ended too.
        if (rc == AVERROR_EOF || (flushing_ && rc == AVERROR(EAGAIN))) {
            if (!readError.empty()) {
                error = readError;
                return Next::Error;
            }
            // Frames the file promised but does not hold: it was cut short.
            const double end = lastSeconds_ < 0 ? 0.0 : lastSeconds_ + frameDuration_;
            if (duration_ > 0 && end < duration_ - std::max(0.5, 0.1 * duration_)) {
                char buf[160];
                std::snprintf(buf, sizeof buf, "the file ends after %.2f s of its %.2f s: it is cut short", end,
                              duration_);
                error = buf;
                return Next::Error;
            }
            return Next::End;
        }
        if (rc != AVERROR(EAGAIN)) {
            if (++bad > kMaxBadPackets) {
                error = "the video data is damaged (" + averr(rc) + ")";
                return Next::Error;
            }
        }
        if (flushing_) continue;
        rc = ff_->av_read_frame(fmt_, packet_);
        if (rc < 0) {
            // The end of the file, or a read that failed: decode what is
            // buffered, then report.
            if (rc != AVERROR_EOF) readError = "cannot read on in the file (" + averr(rc) + ")";
            flushing_ = true;
            ff_->avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (packet_->stream_index != stream_) {
            ff_->av_packet_unref(packet_);
            continue;
        }
        rc = ff_->avcodec_send_packet(codec_, packet_);
        ff_->av_packet_unref(packet_);
        if (rc < 0 && rc != AVERROR(EAGAIN)) {
            if (++bad > kMaxBadPackets) {
                error = "the video data is damaged (" + averr(rc) + ")";
                return Next::Error;
            }
        } else {
            bad = 0;
        }
    }
}

bool VideoDecoder::rewind(std::string& error) {
    if (!codec_) {
        error = "no file is open";
        return false;
    }
    const int rc = ff_->av_seek_frame(fmt_, stream_, startTs_, AVSEEK_FLAG_BACKWARD);
    if (rc < 0) {
        error = "cannot go back to the start (" + averr(rc) + ")";
        return false;
    }
    ff_->avcodec_flush_buffers(codec_);
    flushing_ = false;
    lastSeconds_ = -1;
    return true;
}

}  // namespace video
