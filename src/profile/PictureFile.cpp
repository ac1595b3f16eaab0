/*
 * Turns picture files into RGBA images of limited size and finds the files to offer. load passes a
 * file through checks that grow in cost, from its status and size to its signature and dimensions,
 * before it decodes, optionally crops and hands the pixels to shrink. Failures come back as a null
 * image with an error text, which callers log. The folder functions report trouble as an empty
 * path or list instead, and the address functions convert between a path and its stored form.
 */
#include "profile/PictureFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <stb_image.h>

#include <spdlog/spdlog.h>

namespace picture {

namespace fs = std::filesystem;

// The path is appended as it is, without percent-encoding, and localFile reads it back the same
// way. Spaces therefore stay spaces.
std::string addressOf(const fs::path& file) { return std::string(kFileScheme) + file.string(); }

fs::path localFile(std::string_view address) {
    if (address.rfind(kFileScheme, 0) != 0) return {};
    const std::string_view rest = address.substr(kFileScheme.size());
    // A zero character would end the name early in system calls, so the file opened would not be
    // the one named.
    if (rest.empty() || rest.find('\0') != std::string_view::npos) return {};
    fs::path p{std::string(rest)};
    if (!p.is_absolute()) return {};
    return p;
}

namespace {

bool isPng(const std::string& b) { return b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0; }
bool isJpeg(const std::string& b) {
    // The casts matter where char is signed: 0xFF would read as -1 there and never match.
    return b.size() >= 3 && static_cast<unsigned char>(b[0]) == 0xFF && static_cast<unsigned char>(b[1]) == 0xD8 &&
           static_cast<unsigned char>(b[2]) == 0xFF;
}

}  // namespace

// The stride counts pixels, not bytes, from one source row to the next. It may exceed w, which
// lets the caller pass a cropped area inside a larger picture without copying it first.
engine::PixelImage shrink(const unsigned char* rgba, int w, int h, int stride, int maxSide) {
    engine::PixelImage out;
    const int longer = std::max(w, h);
    // Pictures are never enlarged. One that already fits, or a limit of 0, is copied row by row to
    // drop the pixels outside the crop.
    if (maxSide <= 0 || longer <= maxSide) {
        out.width = w;
        out.height = h;
        out.rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        for (int y = 0; y < h; ++y)
            std::copy_n(rgba + static_cast<size_t>(y) * static_cast<size_t>(stride) * 4, static_cast<size_t>(w) * 4,
                        out.rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4);
        return out;
    }
    const double k = static_cast<double>(maxSide) / longer;
    // Rounded to the nearest pixel but at least 1. With a limit of 512, 1024x768 becomes 512x384,
    // and 2000x1 becomes 512x1 rather than losing its height.
    out.width = std::max(1, static_cast<int>(w * k + 0.5));
    out.height = std::max(1, static_cast<int>(h * k + 0.5));
    out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
    // Each output pixel averages the source pixels it covers, weighted by
    // their alpha so see-through pixels do not darken the edges.
    for (int oy = 0; oy < out.height; ++oy) {
        // Neighbouring ranges meet without gap or overlap: 5 rows shrunk to 2 are split into rows
        // 0-1 and 2-4. The product is taken in long long so that large sides do not overflow.
        const int y0 = static_cast<int>(static_cast<long long>(oy) * h / out.height);
        const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(oy + 1) * h / out.height));
        for (int ox = 0; ox < out.width; ++ox) {
            const int x0 = static_cast<int>(static_cast<long long>(ox) * w / out.width);
            const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(ox + 1) * w / out.width));
            double r = 0, g = 0, b = 0, a = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const unsigned char* p = rgba + (static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)) * 4;
                    const double pa = p[3];
                    r += p[0] * pa;
                    g += p[1] * pa;
                    b += p[2] * pa;
                    a += pa;
                }
            const double n = static_cast<double>(x1 - x0) * static_cast<double>(y1 - y0);
            unsigned char* q = out.rgba.data() + (static_cast<size_t>(oy) * static_cast<size_t>(out.width) + static_cast<size_t>(ox)) * 4;
            // Dividing by the alpha sum undoes the weighting. An opaque white pixel averaged with
            // a fully transparent black one stays white, 255, with alpha 128. Where all covered
            // pixels are transparent the sum is 0, so the colour is set to 0 without dividing.
            q[0] = static_cast<unsigned char>(a > 0 ? r / a + 0.5 : 0);
            q[1] = static_cast<unsigned char>(a > 0 ? g / a + 0.5 : 0);
            q[2] = static_cast<unsigned char>(a > 0 ? b / a + 0.5 : 0);
            q[3] = static_cast<unsigned char>(a / n + 0.5);
        }
    }
    return out;
}

std::shared_ptr<engine::PixelImage> load(const fs::path& file, std::string& error, const Limits& limits) {
    std::error_code ec;
    const auto st = fs::status(file, ec);
    // A status that cannot be determined also counts as not existing and ends here. Links are
    // followed, so a link to a picture is accepted.
    if (!fs::exists(st)) {
        error = file.string() + ": no such file";
        return nullptr;
    }
    // Keeps out folders, and also pipes, on which a read could wait without end.
    if (!fs::is_regular_file(st)) {
        error = file.string() + ": not a regular file";
        return nullptr;
    }
    const auto size = fs::file_size(file, ec);
    if (ec) {
        error = file.string() + ": cannot read its size";
        return nullptr;
    }
    if (size > limits.maxFileBytes) {
        error = file.string() + ": " + std::to_string(size >> 20) + " MiB, more than the " +
                std::to_string(limits.maxFileBytes >> 20) + " MiB a picture may have";
        return nullptr;
    }
    std::string bytes;
    if (!engine::Assets::readFile(file, bytes, error)) return nullptr;
    if (bytes.size() > limits.maxFileBytes) {  // grew since it was measured
        error = file.string() + ": larger than a picture may be";
        return nullptr;
    }
    // Judged by the first bytes, not the extension, so a renamed file of another type stops before
    // the decoder.
    if (!isPng(bytes) && !isJpeg(bytes)) {
        error = file.string() + ": not a PNG or JPEG picture";
        return nullptr;
    }
    // Rows from the top whatever the renderer asked of the decoder on its own thread.
    stbi_set_flip_vertically_on_load_thread(0);
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    // The decoder takes its length as an int, so the file limit must stay below 2 GiB for this
    // cast to hold.
    const int len = static_cast<int>(bytes.size());
    int w = 0, h = 0, n = 0;
    // Reads only the header, so the pixel limit below is checked before memory for the whole
    // picture is allocated.
    if (!stbi_info_from_memory(data, len, &w, &h, &n) || w <= 0 || h <= 0) {
        error = file.string() + ": not a readable picture (" + (stbi_failure_reason() ? stbi_failure_reason() : "?") + ")";
        return nullptr;
    }
    if (static_cast<long long>(w) * h > limits.maxPixels) {
        error = file.string() + ": " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than a picture may have";
        return nullptr;
    }
    // The final 4 asks for RGBA whatever the file holds, which the four-byte steps here and in
    // shrink rely on; n still reports the file's own channel count.
    unsigned char* px = stbi_load_from_memory(data, len, &w, &h, &n, 4);
    if (!px) {
        error = file.string() + ": cannot be decoded (" + (stbi_failure_reason() ? stbi_failure_reason() : "?") + ")";
        return nullptr;
    }
    int x0 = 0, y0 = 0, cw = w, chh = h;
    if (limits.cropSquare) {
        // Takes the centred square: 640x480 gives a side of 480 starting at x 80, y 0.
        cw = chh = std::min(w, h);
        x0 = (w - cw) / 2;
        y0 = (h - chh) / 2;
    }
    const unsigned char* first = px + (static_cast<size_t>(y0) * static_cast<size_t>(w) + static_cast<size_t>(x0)) * 4;
    // The full width w is passed as the stride, because the cropped rows still lie in the
    // uncropped buffer. shrink copies what it needs, so the buffer can be freed right after.
    auto img = std::make_shared<engine::PixelImage>(shrink(first, cw, chh, w, limits.maxSide));
    stbi_image_free(px);
    img->smooth = limits.smooth;
    return img;
}

namespace {

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) : std::string();
}

// What `xdg-user-dir PICTURES` prints, or empty.
std::string askXdgUserDir() {
    // Error output is discarded, so a system without this tool gives an empty answer and the
    // caller moves on to its fallback.
    FILE* p = ::popen("xdg-user-dir PICTURES 2>/dev/null", "r");
    if (!p) return {};
    std::array<char, 4096> buf{};
    std::string out;
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p)) out += buf.data();
    ::pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace

fs::path picturesFolder() {
    // The environment variable wins and spares starting a process. After it come the tool's answer
    // and then "Pictures" in the home folder; without a home folder the result is empty, which
    // listPictures accepts.
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && *env) return fs::path(env);
    const std::string home = homeFolder();
    const std::string asked = askXdgUserDir();
    // xdg-user-dir answers with the home folder when no pictures folder is set.
    if (!asked.empty() && fs::path(asked).is_absolute() && fs::path(asked) != fs::path(home)) return asked;
    return home.empty() ? fs::path() : fs::path(home) / "Pictures";
}

std::vector<fs::path> listPictures(const fs::path& folder, size_t max) {
    std::vector<fs::path> out;
    std::error_code ec;
    if (folder.empty()) return out;
    fs::directory_iterator it(folder, ec), end;
    if (ec) {
        spdlog::info("picture: cannot list '{}' ({})", folder.string(), ec.message());
        return out;
    }
    // Only the folder itself is listed, not its subfolders. The error_code forms end the scan on a
    // read error and keep what was found so far.
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        std::string ext = it->path().extension().string();
        // tolower is undefined for negative values, hence the unsigned char parameter.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (ext != ".png" && ext != ".jpg" && ext != ".jpeg") continue;
        // A separate error code, so one unreadable entry is skipped without ending the scan.
        std::error_code fe;
        if (!it->is_regular_file(fe)) continue;
        out.push_back(it->path());
    }
    // Sorted before the cut, because a directory has no fixed order; the first max paths are kept.
    // The comparison is by character code, so "B.png" comes before "a.png".
    std::sort(out.begin(), out.end());
    if (out.size() > max) out.resize(max);
    return out;
}

}  // namespace picture
