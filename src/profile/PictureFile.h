#pragma once
// The rider's picture on disk: "file://" addresses, the pictures folder, and
// decoding a chosen picture into a small one for the displays.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Assets.h"

namespace picture {

// A picture file larger than this is refused unread.
inline constexpr std::uintmax_t kMaxFileBytes = 32u << 20;
// A picture with more pixels than this is refused before it is decoded
// (about 48 megapixels: 8000 x 6000).
inline constexpr long long kMaxPixels = 48'000'000;
// The longer side of the picture the displays get.
inline constexpr int kShownSide = 256;

inline constexpr std::string_view kFileScheme = "file://";

// "file://" followed by the path.
std::string addressOf(const std::filesystem::path& file);
// The local file a stored address names: only "file://" followed by an
// absolute path; empty for anything else (web addresses, relative paths).
std::filesystem::path localFile(std::string_view address);

struct Limits {
    std::uintmax_t maxFileBytes = kMaxFileBytes;
    long long maxPixels = kMaxPixels;
    int maxSide = kShownSide;  // 0 keeps the picture's own size
    bool cropSquare = false;   // keep the middle square (a picture for a square frame)
    bool smooth = true;        // how the picture is drawn when scaled up
};

// Decodes a PNG or JPEG file into RGBA, keeps its middle square when asked,
// and scales it down (averaging) until its longer side is at most
// limits.maxSide. Null with a reason in `error`
// for a file that is gone, not a regular file, too large, not a PNG/JPEG, or
// has too many pixels.
std::shared_ptr<engine::PixelImage> load(const std::filesystem::path& file, std::string& error,
                                         const Limits& limits = {});

// Scales an RGBA picture (rows `stride` pixels apart) down so its longer
// side is at most maxSide.
engine::PixelImage shrink(const unsigned char* rgba, int w, int h, int stride, int maxSide);

// The player's pictures folder: $XDG_PICTURES_DIR when set, else what
// `xdg-user-dir PICTURES` names (unless that is just the home folder), else
// ~/Pictures.
std::filesystem::path picturesFolder();
// The .png/.jpg/.jpeg files directly in `folder` (no subfolders), sorted by
// name; at most `max` of them.
std::vector<std::filesystem::path> listPictures(const std::filesystem::path& folder, size_t max = 500);

}  // namespace picture
