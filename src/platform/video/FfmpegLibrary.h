#pragma once
// FFmpeg's libraries, opened the first time a video is: they bring a hundred
// codec, network and font libraries with them (about 20 MB of memory once
// mapped), which a ride that shows no video never needs.
//
// ffmpeg() gives the table of the functions the decoder calls, loaded once
// per process; null and a reason when the libraries cannot be opened.
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace video {

#define STUNTBIKE_FFMPEG_FUNCTIONS(X)                                                                        \
    X(av_strerror) X(av_log_format_line2) X(av_log_set_callback) X(av_get_pix_fmt_name) X(av_dict_set)       \
    X(av_dict_free) X(av_image_check_size) X(av_frame_alloc) X(av_frame_free) X(av_frame_unref)              \
    X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(avcodec_find_decoder) X(avcodec_get_name)      \
    X(avcodec_alloc_context3) X(avcodec_free_context) X(avcodec_parameters_to_context) X(avcodec_open2)      \
    X(avcodec_send_packet) X(avcodec_receive_frame) X(avcodec_flush_buffers) X(avformat_alloc_context)       \
    X(avformat_open_input) X(avformat_close_input) X(avformat_find_stream_info) X(av_read_frame)             \
    X(av_seek_frame) X(av_guess_sample_aspect_ratio) X(sws_getCachedContext) X(sws_scale) X(sws_freeContext)

struct Ffmpeg {
#define STUNTBIKE_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    STUNTBIKE_FFMPEG_FUNCTIONS(STUNTBIKE_FFMPEG_POINTER)
#undef STUNTBIKE_FFMPEG_POINTER
};

const Ffmpeg* ffmpeg(std::string& error);

}  // namespace video
