#include "video/FfmpegLibrary.h"

#include <dlfcn.h>
#include <mutex>
#include <spdlog/spdlog.h>

namespace video {

namespace {

struct Loaded {
    Ffmpeg table;
    std::string error;  // empty: every function was found
};

// The sonames of the versions the decoder was built against.
std::string soname(const char* lib, int major) { return std::string("lib") + lib + ".so." + std::to_string(major); }

Loaded load() {
    Loaded l;
    // avformat needs avcodec, and both avutil: opened in that order, each
    // finds the ones before it already there.
    const std::string libs[] = {soname("avutil", LIBAVUTIL_VERSION_MAJOR), soname("swscale", LIBSWSCALE_VERSION_MAJOR),
                                soname("avcodec", LIBAVCODEC_VERSION_MAJOR),
                                soname("avformat", LIBAVFORMAT_VERSION_MAJOR)};
    void* handles[4] = {};
    for (int i = 0; i < 4; ++i) {
        handles[i] = dlopen(libs[i].c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            const char* why = dlerror();
            l.error = "video decoding is not available (" + (why ? std::string(why) : libs[i]) + ")";
            return l;
        }
    }
    auto find = [&](const char* name) -> void* {
        for (void* h : handles)
            if (void* f = dlsym(h, name)) return f;
        if (l.error.empty()) l.error = std::string("video decoding is not available (no ") + name + " in FFmpeg)";
        return nullptr;
    };
#define STUNTBIKE_FFMPEG_FIND(name) l.table.name = reinterpret_cast<decltype(&::name)>(find(#name));
    STUNTBIKE_FFMPEG_FUNCTIONS(STUNTBIKE_FFMPEG_FIND)
#undef STUNTBIKE_FFMPEG_FIND
    // The libraries stay loaded for the rest of the run.
    return l;
}

}  // namespace

const Ffmpeg* ffmpeg(std::string& error) {
    static Loaded loaded;
    static std::once_flag once;
    std::call_once(once, [] {
        loaded = load();
        if (!loaded.error.empty()) spdlog::warn("video: {}", loaded.error);
    });
    if (!loaded.error.empty()) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.table;
}

}  // namespace video
