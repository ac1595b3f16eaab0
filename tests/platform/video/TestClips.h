#pragma once
// Test videos, made when a test first asks for them with the ffmpeg tool
// (nothing binary is kept in the repository), and what the tool itself
// decodes from them, to hold the player's pictures against.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace testclips {

namespace fs = std::filesystem;

inline bool haveFfmpeg() {
    static const bool yes = std::system("command -v ffmpeg > /dev/null 2>&1") == 0;
    return yes;
}

#define SKIP_WITHOUT_FFMPEG()                                                                              \
    if (!testclips::haveFfmpeg())                                                                          \
    GTEST_SKIP() << "the ffmpeg tool is not installed, so there are no test videos (scripts/setup.sh "      \
                    "installs it)"

// A folder of this process's clips, removed at exit.
inline const fs::path& clipDir() {
    static struct Dir {
        fs::path path = fs::temp_directory_path() / ("stuntbike-clips-" + std::to_string(::getpid()));
        Dir() { fs::create_directories(path); }
        ~Dir() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } dir;
    return dir.path;
}

// Runs `ffmpeg <args> <out>` quietly; true when it wrote `out`.
inline bool ffmpeg(const std::string& args, const fs::path& out) {
    const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -y " + args + " '" + out.string() +
                            "' > /dev/null 2>&1";
    std::error_code ec;
    return std::system(cmd.c_str()) == 0 && fs::file_size(out, ec) > 0 && !ec;
}

// H.264 in MP4, the way promotion clips come.
inline constexpr const char* kH264 = "-c:v libx264 -preset veryfast -pix_fmt yuv420p";

// FFmpeg's moving test pattern (colour bars, a gradient, a frame counter).
inline std::string pattern(int w, int h, double seconds, int fps = 25) {
    return "-f lavfi -i testsrc=size=" + std::to_string(w) + "x" + std::to_string(h) + ":rate=" +
           std::to_string(fps) + " -t " + std::to_string(seconds) + " " + kH264;
}

// Every frame one flat colour that differs from its neighbours', so a picture
// tells which frame it is even through lossy coding. `numberedInput` is the
// source alone, for clips that take more inputs.
inline std::string numberedInput(int w, int h, double seconds, int fps = 25) {
    return "-f lavfi -i \"nullsrc=s=" + std::to_string(w) + "x" + std::to_string(h) + ":r=" + std::to_string(fps) +
           ":d=" + std::to_string(seconds) +
           ",format=gbrp,geq=r='mod(N*37,256)':g='mod(N*91+40,256)':b='mod(N*53+80,256)'\"";
}
inline std::string numbered(int w, int h, double seconds, int fps = 25) {
    return numberedInput(w, h, seconds, fps) + " " + kH264;
}

// The clip `name` made from `args` (once per process); empty when ffmpeg failed.
inline fs::path clip(const std::string& name, const std::string& args) {
    static std::map<std::string, fs::path> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    const fs::path out = clipDir() / name;
    const fs::path result = ffmpeg(args, out) ? out : fs::path();
    made[name] = result;
    return result;
}

inline std::vector<uint8_t> readBytes(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const fs::path& f, const std::vector<uint8_t>& bytes) {
    std::ofstream(f, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

// Every frame of `file` as the ffmpeg tool decodes it, w x h RGBA each.
inline std::vector<std::vector<uint8_t>> referenceFrames(const fs::path& file, int w, int h) {
    const fs::path raw = clipDir() / (file.filename().string() + "." + std::to_string(w) + "x" + std::to_string(h) + ".rgba");
    std::vector<std::vector<uint8_t>> frames;
    if (!ffmpeg("-i '" + file.string() + "' -an -f rawvideo -pix_fmt rgba -s " + std::to_string(w) + "x" +
                    std::to_string(h),
                raw))
        return frames;
    const std::vector<uint8_t> all = readBytes(raw);
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    for (size_t at = 0; at + n <= all.size(); at += n)
        frames.emplace_back(all.begin() + static_cast<long>(at), all.begin() + static_cast<long>(at + n));
    return frames;
}

// Mean difference per colour channel (alpha left out), 0..255.
inline double meanDiff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 255.0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / (static_cast<double>(a.size()) * 0.75);
}

// The reference frame the picture is closest to.
inline int nearestFrame(const std::vector<std::vector<uint8_t>>& refs, const std::vector<uint8_t>& px) {
    int best = -1;
    double bestDiff = 1e9;
    for (size_t i = 0; i < refs.size(); ++i)
        if (const double d = meanDiff(refs[i], px); d < bestDiff) bestDiff = d, best = static_cast<int>(i);
    return best;
}

}  // namespace testclips
