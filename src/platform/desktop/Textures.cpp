/*
 * Hands out GL textures by name, making each at its first request and caching it until it is
 * released or the object dies. get() sorts the names: an empty one is plain white, a memory
 * picture is checked for replacement at each call, and others are looked for in the cache, then
 * among the drawn patterns, then as image files. Pixels reach GL through uploadInto(), bottom row
 * first. Names that fail to load share the white texture's id, which deletion has to allow for.
 * Uploads and deletions need the GL context current, and uploads change the active unit's 2D
 * binding.
 */
#include "desktop/Textures.h"

#include <algorithm>
#include <cmath>
#include <spdlog/spdlog.h>
#include <stb_image.h>
#include <vector>

#include "engine/Assets.h"

namespace desktop {

namespace {

using Pixels = std::vector<unsigned char>;

// Writes one RGBA texel without bounds checks: x must be below w, p must already have its full
// size, and the values must lie in 0..255 or the casts wrap.
void put(Pixels& p, int w, int x, int y, int r, int g, int b, int a) {
    const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4;
    p[i] = static_cast<unsigned char>(r);
    p[i + 1] = static_cast<unsigned char>(g);
    p[i + 2] = static_cast<unsigned char>(b);
    p[i + 3] = static_cast<unsigned char>(a);
}

// An S-shaped step from 0 at e0 to 1 at e1, flat at both ends; the patterns use it to soften their
// edges. e0 and e1 must differ, as their difference is the divisor. smooth(0, 1, 0.25) is 0.0625 *
// 2.5, about 0.16.
float smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

// Scrambles a grid point into a repeatable value in 0..1, so the noise is the same picture on
// every run. The arithmetic is unsigned because it is meant to overflow, which is undefined for
// signed integers.
float hash(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.f;
}

// Tileable value noise on a `cells` grid.
float valueNoise(float x, float y, int cells) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // Wraps grid points into 0..cells-1, which is what makes the noise tile: with 8 cells, point 8
    // reads point 0. The second % is for negatives, as C++ gives -1 % 8 = -1, and adding 8 turns
    // that into 7.
    auto h = [&](int a, int b) { return hash(((a % cells) + cells) % cells, ((b % cells) + cells) % cells); };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = h(x0, y0) + (h(x0 + 1, y0) - h(x0, y0)) * sx;
    const float b = h(x0, y0 + 1) + (h(x0 + 1, y0 + 1) - h(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Draws the named built-in pattern into p and sets its size and wrapping. On false the outputs
// hold leftovers, and the caller has to set its own.
bool generate(const std::string& name, Pixels& p, int& w, int& h, bool& repeat) {
    repeat = true;
    w = h = 64;
    p.assign(static_cast<size_t>(w * h * 4), 255);
    if (name == "checker") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Squares of 32 texels make a 2 by 2 board: (0, 0) gives 170 and (32, 0) gives
                // 255.
                const int v = ((x / 32) + (y / 32)) % 2 ? 255 : 170;
                put(p, w, x, y, v, v, v, 255);
            }
        return true;
    }
    if (name == "grid") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Only two sides of the tile carry a line; the neighbouring repeats supply the
                // other two.
                const bool line = x < 2 || y < 2;
                const int v = line ? 140 : 245;
                put(p, w, x, y, v, v, v, 255);
            }
        return true;
    }
    if (name == "stripes") {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The diagonal bands are 16 texels wide. A light and dark pair takes 32, which
                // divides 64, so the stripes run on unbroken across the tile's edges.
                const bool dark = ((x + y) / 16) % 2;
                put(p, w, x, y, dark ? 40 : 255, dark ? 40 : 255, dark ? 40 : 255, 255);
            }
        return true;
    }
    if (name == "arrows") {
        // Chevrons pointing along +v; scrolling the offset moves them.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Distance from the middle column, nearly 0 there and 63/64 at the sides; it bends
                // the bands into chevrons.
                const float u = std::fabs(static_cast<float>(x) + 0.5f - 32.f) / 32.f;
                const float v = static_cast<float>(y) / 64.f;
                // Adding 1 keeps the argument of fmod positive: at the side of row 0, v - u / 2 is
                // about -0.49, and fmod would keep the minus sign.
                const float d = std::fmod(v - u * 0.5f + 1.f, 1.f);
                const float a = smooth(0.0f, 0.04f, d) * (1.f - smooth(0.3f, 0.34f, d));
                const int c = static_cast<int>(60 + 195 * a);
                put(p, w, x, y, c, c, c, 255);
            }
        return true;
    }
    if (name == "noise") {
        w = h = 128;
        p.assign(static_cast<size_t>(w * h * 4), 255);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float n = 0, amp = 0.5f;
                int cells = 8;
                // Four layers, each with twice the cells and half the strength of the last: 8, 16,
                // 32 and 64 cells. The coordinate spans exactly `cells` over the 128 texels, so
                // each layer tiles.
                for (int o = 0; o < 4; ++o, amp *= 0.5f, cells *= 2)
                    n += amp * valueNoise(static_cast<float>(x) * static_cast<float>(cells) / 128.f,
                                          static_cast<float>(y) * static_cast<float>(cells) / 128.f, cells);
                // The strengths add up to 0.9375, so the grey stays between 175 and 250 and the
                // cast cannot overflow a byte.
                const int c = static_cast<int>(175 + 80 * n);
                put(p, w, x, y, c, c, c, 255);
            }
        return true;
    }
    if (name.rfind("shape:", 0) == 0) {
        repeat = false;
        const std::string s = name.substr(6);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Texel centres mapped to -1..1. The half texel keeps the shape symmetric: columns
                // 0 and 63 land on -63/64 and 63/64.
                const float fx = (static_cast<float>(x) + 0.5f) / 32.f - 1.f;
                const float fy = (static_cast<float>(y) + 0.5f) / 32.f - 1.f;
                float a = 0;
                if (s == "circle") {
                    a = 1.f - smooth(0.95f, 1.0f, std::sqrt(fx * fx + fy * fy));
                } else if (s == "ring") {
                    const float r = std::sqrt(fx * fx + fy * fy);
                    a = (1.f - smooth(0.95f, 1.0f, r)) * smooth(0.7f, 0.75f, r);
                } else if (s == "rounded") {
                    // A rounded square: corners of radius 0.5 (drawn nine-sliced).
                    const float qx = std::max(std::fabs(fx) - 0.5f, 0.f), qy = std::max(std::fabs(fy) - 0.5f, 0.f);
                    // The distance is measured from an inner square reaching 0.5 each way. At
                    // (0.9, 0) it is 0.4, so opaque; at (0.9, 0.9) it is about 0.57, past the
                    // corner's radius, so clear.
                    a = 1.f - smooth(0.47f, 0.5f, std::sqrt(qx * qx + qy * qy));
                } else if (s == "triangle") {
                    // Pointing down (a drop-down arrow); texture rows run bottom-up.
                    const float up = (fy + 1.f) * 0.5f;
                    // The first factor widens the shape with height, to |fx| = 0.5 at up = 0.45;
                    // the other two cut off the tip and the top with soft edges.
                    a = smooth(-0.03f, 0.03f, up - std::fabs(fx) * 0.9f) * smooth(0.1f, 0.14f, up) *
                        (1.f - smooth(0.9f, 0.94f, up));
                } else if (s == "diamond") {
                    // The factor 1.3 makes the diamond narrower than it is tall: it reaches about
                    // 0.9 up and down but about 0.69 sideways.
                    a = 1.f - smooth(0.86f, 0.92f, std::fabs(fx) * 1.3f + std::fabs(fy));
                } else if (s == "star") {
                    // Five points, one straight up (rows run bottom-up).
                    const float r = std::sqrt(fx * fx + fy * fy);
                    // x comes before y here, so the angle is 0 straight up and grows towards the
                    // sides.
                    const float ang = std::atan2(fx, fy);
                    // Folds the angle onto one point of the star: k is the angle from the nearest
                    // tip, from -36 to 36 degrees, so a single outline serves all five.
                    const float k = std::fmod(std::fabs(ang) + glm::pi<float>() / 5.f,
                                              2.f * glm::pi<float>() / 5.f) - glm::pi<float>() / 5.f;
                    // The outline's radius at that angle: 0.42 + 0.5 = 0.92 at a tip (k = 0),
                    // falling to about 0.5 in the notch between two tips (36 degrees).
                    const float edge = 0.42f / std::cos(std::fabs(k) * 0.9f) + 0.5f * (1.f - std::fabs(k) / (glm::pi<float>() / 5.f));
                    a = 1.f - smooth(edge - 0.04f, edge, r);
                } else {
                    // An unknown shape gives up at the first texel, and get() then tries the full
                    // name as a file.
                    return false;
                }
                // The colour stays white even where alpha is 0, so linear filtering at the edge
                // blends no dark fringe in.
                put(p, w, x, y, 255, 255, 255, static_cast<int>(255 * a));  // row 0 is the bottom
            }
        return true;
    }
    return false;
}

}  // namespace

// Gathers each id once, since names that could not be loaded share the white texture's.
Textures::~Textures() {
    std::vector<GLuint> ids;
    for (auto& [n, t] : cache_)
        if (std::find(ids.begin(), ids.end(), t.id) == ids.end()) ids.push_back(t.id);
    if (!ids.empty()) glDeleteTextures(static_cast<GLsizei>(ids.size()), ids.data());
}

GLuint Textures::upload(const unsigned char* pixels, int w, int h, bool repeat, bool mipmaps, int channels) {
    GLuint id = 0;
    glGenTextures(1, &id);
    uploadInto(id, pixels, w, h, repeat, mipmaps, channels);
    return id;
}

// Replaces the whole contents and sampling state of an existing texture, so an id can be used
// again for a new picture. `pixels` must hold w * h * channels tightly packed bytes; a channel
// count other than 1 is taken as 4. The texture stays bound, and callers rely on that to adjust
// its filters.
void Textures::uploadInto(GLuint id, const unsigned char* pixels, int w, int h, bool repeat, bool mipmaps,
                          int channels) {
    // One channel is a coverage mask: stored as a single byte a texel and read
    // as white with that alpha, like an RGBA picture of (255, 255, 255, a).
    const bool mask = channels == 1;
    if (!mask) channels = 4;
    const GLint internal = mask ? GL_R8 : GL_RGBA8;
    const GLenum format = mask ? GL_RED : GL_RGBA;
    glBindTexture(GL_TEXTURE_2D, id);
    // GL expects rows padded to 4 bytes by default, which would misread one-channel rows such as
    // the 2-byte ones of a small mip level.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    const GLint swizzle[4] = {mask ? GL_ONE : GL_RED, mask ? GL_ONE : GL_GREEN, mask ? GL_ONE : GL_BLUE,
                              mask ? GL_RED : GL_ALPHA};
    // Set for pictures as well as masks, so that a reused id does not keep the swizzle of its
    // former contents.
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (mipmaps) {
        // The smaller levels are averaged here rather than by glGenerateMipmap:
        // the software rasteriser builds them with a draw per level whose
        // shader it compiles first, about 170 ms for the font's atlas at start.
        const size_t n = static_cast<size_t>(channels);
        std::vector<unsigned char> prev(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * n), next;
        int pw = w, ph = h, level = 0;
        while (pw > 1 || ph > 1) {
            // A side that has reached 1 stays there while the other shrinks: 4x1 goes to 2x1, then
            // 1x1. GL needs the whole chain for mipmapped sampling.
            const int nw = std::max(1, pw / 2), nh = std::max(1, ph / 2);
            next.assign(static_cast<size_t>(nw) * static_cast<size_t>(nh) * n, 0);
            for (int y = 0; y < nh; ++y)
                for (int x = 0; x < nw; ++x)
                    for (size_t c = 0; c < n; ++c) {
                        int sum = 0;
                        for (int dy = 0; dy < 2; ++dy)
                            for (int dx = 0; dx < 2; ++dx) {
                                // The clamp matters once a side is 1 texel: the second sample
                                // would lie outside, so the only row or column is counted twice.
                                const int sx = std::min(2 * x + dx, pw - 1), sy = std::min(2 * y + dy, ph - 1);
                                sum += prev[(static_cast<size_t>(sy) * static_cast<size_t>(pw) + static_cast<size_t>(sx)) * n + c];
                            }
                        // Adding 2 rounds to the nearest value: two texels of 255 and two of 0 sum
                        // to 510 and give 128, not 127.
                        next[(static_cast<size_t>(y) * static_cast<size_t>(nw) + static_cast<size_t>(x)) * n + c] =
                            static_cast<unsigned char>((sum + 2) / 4);
                    }
            glTexImage2D(GL_TEXTURE_2D, ++level, internal, nw, nh, 0, format, GL_UNSIGNED_BYTE, next.data());
            prev.swap(next);
            pw = nw;
            ph = nh;
        }
        // After the loop `level` is the index of the last level uploaded, 6 for a 64x64 picture.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        // Limits the texture to its base level, so smaller levels left from an earlier upload to
        // the same id stay out of use.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
}

// Made at first use and cached under the empty name, which get() never loads from a file. It is
// the fallback for whatever cannot be drawn.
const Texture& Textures::white() {
    auto it = cache_.find("");
    if (it != cache_.end()) return it->second;
    const unsigned char px[4] = {255, 255, 255, 255};
    Texture t{upload(px, 1, 1, true, false), 1, 1};
    return cache_[""] = t;
}

// Finds the picture in the assets at each call and uploads it only when it differs from the one
// the texture was made from. A missing or malformed picture gives white, without touching the
// cached entry.
const Texture& Textures::memoryImage(const std::string& name) {
    const auto img = assets_.image(name);
    auto it = cache_.find(name);
    if (!img) return white();  // not made yet (or removed): drawn plain until it is
    // The same picture as last time: still alive (a freed one's address may
    // have been taken by its replacement) and at the same address.
    if (it != cache_.end() && it->second.source == img.get() && !kept_[name].expired()) return it->second;
    // Negative sides count as 0 here, since a cast to size_t would turn them into huge numbers.
    const size_t bytes = static_cast<size_t>(std::max(img->width, 0)) * static_cast<size_t>(std::max(img->height, 0)) * 4;
    // The byte count must match the size exactly, because the flip below copies whole rows by
    // width and height alone.
    if (img->width <= 0 || img->height <= 0 || img->rgba.size() != bytes) {
        spdlog::warn("gl: picture '{}' is {}x{} with {} bytes; drawing it plain", name, img->width, img->height,
                     img->rgba.size());
        return white();
    }
    // GL rows run from the bottom.
    Pixels flipped(bytes);
    const size_t row = static_cast<size_t>(img->width) * 4;
    // With a height of 3, output row 0 takes source row 2.
    for (int y = 0; y < img->height; ++y)
        std::copy_n(img->rgba.data() + static_cast<size_t>(img->height - 1 - y) * row, row,
                    flipped.data() + static_cast<size_t>(y) * row);
    // A replacement goes into the same GL texture, so ids handed out earlier show the new picture
    // and no old one is left to delete.
    GLuint id = it != cache_.end() ? it->second.id : 0;
    if (!id) glGenTextures(1, &id);
    // A smooth picture gets its mip levels averaged here like the patterns'
    // (glGenerateMipmap would have the software rasteriser compile and keep
    // a blit shader for it); a small flag keeps its hard pixel edges.
    uploadInto(id, flipped.data(), img->width, img->height, false, img->smooth);
    // This has to follow uploadInto(), which sets linear filters and leaves the texture bound.
    if (!img->smooth) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // The texture keeps the picture's address only to notice a replacement,
    // and a weak hold on it to tell whether that address is still its own.
    kept_[name] = img;
    return cache_[name] = Texture{id, img->width, img->height, img.get()};
}

const Texture& Textures::get(const std::string& name) {
    if (name.empty()) return white();
    // Comes before the cache look-up, because a cached entry may belong to a picture that has
    // since been replaced.
    if (engine::Assets::isMemoryImage(name)) return memoryImage(name);
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    Pixels p;
    int w = 0, h = 0;
    bool repeat = true;
    Texture t;
    // Patterns win over files: an image file cannot be reached under the bare name "noise" or
    // "grid".
    if (generate(name, p, w, h, repeat)) {
        t = {upload(p.data(), w, h, repeat, true), w, h};
    } else {
        std::filesystem::path file = name;
        std::error_code ec;
        // An absolute path that exists is used as it is; other names are resolved through the
        // assets. The error code keeps exists() from throwing.
        if (!file.is_absolute() || !std::filesystem::exists(file, ec)) file = assets_.resolve(name);
        int n = 0;
        // stb_image keeps this setting beyond the call; it makes row 0 the bottom one, as GL
        // expects.
        stbi_set_flip_vertically_on_load(1);
        // The 4 asks for RGBA whatever the file holds, which matches upload()'s default use here;
        // n only receives the file's own channel count.
        unsigned char* data = file.empty() ? nullptr : stbi_load(file.c_str(), &w, &h, &n, 4);
        if (data) {
            t = {upload(data, w, h, true, true), w, h};
            stbi_image_free(data);
        } else {
            spdlog::warn("gl: texture '{}' could not be loaded; drawing it plain", name);
            t = white();
            // Caching the failure means one warning and no further disk access for this name until
            // release() forgets it.
            return cache_[name] = t;  // shares the white texture's id: not deleted twice below
        }
    }
    t.mipmapped = true;
    // uploadInto() sets the filter that blends two mip levels, so a texture made while that is off
    // is lowered here.
    if (!trilinear_) {
        glBindTexture(GL_TEXTURE_2D, t.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    }
    return cache_[name] = t;
}

// Drops one texture; a later get() of the name makes it again. References and ids obtained for it
// before must no longer be used. The empty name is refused, as other entries may share the white
// texture.
void Textures::release(const std::string& name) {
    if (name.empty()) return;
    auto it = cache_.find(name);
    if (it == cache_.end()) return;
    // A name that could not be loaded shares the white texture's id.
    const auto w = cache_.find("");
    // Without a cached white texture there is no id to share, so the entry's own can be deleted.
    if (w == cache_.end() || w->second.id != it->second.id) glDeleteTextures(1, &it->second.id);
    cache_.erase(it);
    kept_.erase(name);
}

// Switches the textures already made; later ones follow trilinear_ in get(). Entries not flagged
// as mipmapped keep their filters.
void Textures::setTrilinear(bool on) {
    if (on == trilinear_) return;
    trilinear_ = on;
    for (auto& [name, t] : cache_) {
        if (!t.mipmapped) continue;
        glBindTexture(GL_TEXTURE_2D, t.id);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, on ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST);
    }
}

}  // namespace desktop
