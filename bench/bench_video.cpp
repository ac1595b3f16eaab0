// What one frame of a promotion video costs the game's video worker thread:
// BM_DecodeFrame times video::VideoDecoder::next, the whole per-frame work the
// worker does (read the packet, decode the H.264 picture on one thread, and
// convert it to RGBA, scaled down to 640 px a side when larger). Rewinding at
// the end of the clip is left out of the timing. The clips (3 s, 25 frames a
// second, FFmpeg's moving test pattern, x264 "veryfast") are made once by the
// ffmpeg tool into a temporary folder; without the tool the benchmark skips.
//
// BM_PlayerTakeFrame times the main thread's share: VideoPlayer::update
// taking the frame that came due (a buffer swap under a lock) from a 320x240
// clip, with the wait for the worker (settle) outside the timing. A fixed
// count of iterations, since each one waits for a decode untimed; the figure
// includes the benchmark's own pause/resume of its timer (well under 1 us).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "video/VideoDecoder.h"
#include "video/VideoPlayer.h"

namespace {

namespace fs = std::filesystem;

const fs::path& dir() {
    static struct Dir {
        fs::path path = fs::temp_directory_path() / ("sb-bench-video-" + std::to_string(::getpid()));
        Dir() { fs::create_directories(path); }
        ~Dir() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } d;
    return d.path;
}

// The clip of w x h, made on first use; empty when ffmpeg is missing or failed.
std::string clip(int w, int h) {
    static std::map<std::pair<int, int>, std::string> made;
    if (auto it = made.find({w, h}); it != made.end()) return it->second;
    const fs::path out = dir() / ("clip" + std::to_string(w) + "x" + std::to_string(h) + ".mp4");
    const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc=size=" +
                            std::to_string(w) + "x" + std::to_string(h) +
                            ":rate=25 -t 3 -c:v libx264 -preset veryfast -pix_fmt yuv420p '" + out.string() +
                            "' > /dev/null 2>&1";
    const std::string result = std::system(cmd.c_str()) == 0 && fs::exists(out) ? out.string() : std::string();
    made[{w, h}] = result;
    return result;
}

void BM_DecodeFrame(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const std::string file = clip(w, h);
    if (file.empty()) {
        state.SkipWithError("the ffmpeg tool is missing or could not make the clip");
        return;
    }
    video::VideoDecoder dec;
    std::string err;
    if (!dec.open(file, err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    std::vector<uint8_t> rgba;
    double t = 0;
    for (auto _ : state) {
        auto r = dec.next(rgba, t, err);
        if (r != video::VideoDecoder::Next::Frame) {
            state.PauseTiming();
            if (!dec.rewind(err)) state.SkipWithError(err.c_str());
            r = dec.next(rgba, t, err);
            state.ResumeTiming();
            if (r != video::VideoDecoder::Next::Frame) {
                state.SkipWithError(err.c_str());
                break;
            }
        }
        benchmark::DoNotOptimize(rgba.data());
    }
    state.counters["out_w"] = dec.width();
    state.counters["out_h"] = dec.height();
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeFrame)
    ->ArgNames({"w", "h"})
    ->Args({320, 240})
    ->Args({640, 360})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_PlayerTakeFrame(benchmark::State& state) {
    const std::string file = clip(320, 240);
    if (file.empty()) {
        state.SkipWithError("the ffmpeg tool is missing or could not make the clip");
        return;
    }
    video::VideoPlayer p;
    p.open(file);
    p.settle();
    p.play();
    for (auto _ : state) {
        state.PauseTiming();
        if (p.state() == video::VideoPlayer::State::Finished) p.play();
        p.settle();  // the next frame is decoded and waiting
        state.ResumeTiming();
        p.update(0.04);  // one frame's time: takes exactly one frame
        benchmark::DoNotOptimize(p.serial());
    }
}
BENCHMARK(BM_PlayerTakeFrame)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
