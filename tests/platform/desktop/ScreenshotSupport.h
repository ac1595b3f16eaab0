#pragma once
// Pictures the game takes of itself: run the executable in a window with
// --screenshot, load the PNG, and look at its pixels. Needs a display (CI runs
// the suite under xvfb-run -a) or SDL's offscreen driver.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stb_image.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace shots {

struct Rgb {
    int r, g, b;
};

inline int brightness(Rgb c) { return c.r + c.g + c.b; }
inline std::string str(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    // (x, y) from the top-left corner.
    Rgb at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return {px[i], px[i + 1], px[i + 2]};
    }
    int count(int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& pred) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pred(at(x, y))) ++n;
        return n;
    }
};

inline Picture load(const std::filesystem::path& png) {
    Picture p;
    int n = 0;
    if (unsigned char* data = stbi_load(png.c_str(), &p.w, &p.h, &n, 3)) {
        p.px.assign(data, data + static_cast<size_t>(p.w) * static_cast<size_t>(p.h) * 3);
        stbi_image_free(data);
    }
    return p;
}

inline std::string readAll(const std::filesystem::path& f) {
    std::ifstream in(f);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the executable with `args` and --screenshot/--data-dir; the output goes
// to `logFile`. Returns the exit status.
inline int runGame(const std::string& args, const std::filesystem::path& png,
                   const std::filesystem::path& data, const std::filesystem::path& logFile,
                   const std::string& env = "SDL_VIDEODRIVER=offscreen") {
    // In sanitizer builds the system's GL driver and D-Bus leave allocations
    // behind at exit, so leak checking is off for the game's process; memory
    // errors are still caught.
    const std::string cmd = "ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" " + env + " '" STUNTBIKE_EXE "' " +
                            args + " --screenshot '" + png.string() + "' --data-dir '" + data.string() +
                            "' --log-level info > '" + logFile.string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace shots
