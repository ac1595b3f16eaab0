// gentextures: paints the surface textures of the course themes as PNG files,
// so the repository holds no binary images. Run by the build:
//   gentextures OUT_DIR      (writes OUT_DIR/<name>.png for every texture below)
//
// Textures (asset paths under textures/), all tileable:
//   asphalt     road: dark grain, edge lines and a dashed centre line; one
//               tile spans the road's width (u -0.5..0.5 across, centre at u 0)
//   wood        planks across the road, one tile per road width
//   metal       diamond tread plate (ramps, rails)
//   hazard      metal with yellow and black stripes (kickers)
//   finish      a 2x2 chequer (finish line and banner)
//   sand, grass, snow, rock, water, concrete, dirt  ground and prop surfaces
//   leaves      foliage (tinted by the material's colour)
//   container   corrugated steel side, light grey (tinted)
//   windows     8 x 8 windows of a tower's face, some lit (night city)
//   windows_day 8 x 8 windows of a tower's face by day
//   crowd       people on a stand
//   chevrons    bright chevrons pointing up the image (towards v 0) on a dark
//               band with light edges, one per tile: the arrow strips on ramps
//               and speed zones (u 0..1 across the strip)
//   sky_night, sky_dusk, sky_overcast  panoramas (equirectangular, zenith on
//               the top row)
// Noise is seeded by name, so the output is the same on every build.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace {

struct Rgb {
    float r, g, b;
};
Rgb operator*(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb mix(Rgb a, Rgb b, float t) { return a * (1.f - t) + b * t; }

uint32_t hashi(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
float hash(int x, int y, uint32_t seed) { return static_cast<float>(hashi(x, y, seed) & 0xffff) / 65535.f; }

// Value noise tiling every `period` cells.
float noise(float x, float y, int period, uint32_t seed) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    auto h = [&](int a, int b) {
        return hash(((a % period) + period) % period, ((b % period) + period) % period, seed);
    };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = h(x0, y0) + (h(x0 + 1, y0) - h(x0, y0)) * sx;
    const float b = h(x0, y0 + 1) + (h(x0 + 1, y0 + 1) - h(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}
// Fractal noise over u, v in 0..1 (tiling), starting at `cells` across.
float fbm(float u, float v, int cells, int octaves, uint32_t seed, float vScale = 1.f) {
    float sum = 0.f, amp = 0.5f, norm = 0.f;
    int c = cells;
    for (int o = 0; o < octaves; ++o) {
        const int cv = std::max(1, static_cast<int>(static_cast<float>(c) * vScale));
        sum += amp * noise(u * static_cast<float>(c), v * static_cast<float>(cv), c, seed + static_cast<uint32_t>(o) * 31u) ;
        norm += amp;
        amp *= 0.5f;
        c *= 2;
    }
    return sum / norm;
}
float smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}
// Distance to the nearest multiple of `step`, as a fraction of step (0..0.5).
float toLine(float x, float step) {
    const float f = x / step - std::floor(x / step);
    return std::min(f, 1.f - f);
}

using Painter = std::function<Rgb(float u, float v)>;  // u, v in 0..1, v down the image

struct Tex {
    const char* name;
    int w, h;
    Painter paint;
};

std::vector<Tex> textures() {
    std::vector<Tex> t;
    t.push_back({"asphalt", 512, 512, [](float u, float v) {
                     const float g = fbm(u, v, 64, 3, 1) * 0.6f + hash(static_cast<int>(u * 512), static_cast<int>(v * 512), 2) * 0.4f;
                     Rgb c = Rgb{0.22f, 0.225f, 0.235f} * (0.8f + 0.4f * g);
                     // Worn patches.
                     c = c * (0.9f + 0.2f * fbm(u, v, 4, 3, 3));
                     const Rgb paint{0.86f, 0.86f, 0.82f};
                     // Edge lines just inside both edges (u 0.44..0.47 and 0.53..0.56).
                     const bool edge = (u > 0.445f && u < 0.47f) || (u > 0.53f && u < 0.555f);
                     const bool centre = (u < 0.012f || u > 0.988f) && v < 0.5f;
                     const bool kerb = u > 0.47f && u < 0.53f;
                     if (kerb) c = c * 0.75f;
                     if (edge || centre) c = mix(c, paint, 0.85f + 0.15f * g);
                     return c;
                 }});
    t.push_back({"wood", 512, 512, [](float u, float v) {
                     const int planks = 32;
                     const int k = static_cast<int>(v * planks);
                     const float within = v * planks - static_cast<float>(k);
                     // Planks of a few lengths, butted at staggered joints.
                     const float shift = hash(k, 0, 5);
                     const float along = u * 3.f + shift;
                     const int piece = static_cast<int>(std::floor(along));
                     const float tone = 0.75f + 0.35f * hash(k, piece, 6);
                     const float grain = fbm(u, v, 8, 4, 7 + static_cast<uint32_t>(k), 0.f + 16.f);
                     Rgb c = Rgb{0.62f, 0.45f, 0.28f} * tone * (0.8f + 0.35f * grain);
                     const float gap = std::min(within, 1.f - within);
                     if (gap < 0.06f) c = c * 0.35f;
                     if (toLine(along, 1.f) < 0.004f) c = c * 0.45f;
                     return c;
                 }});
    t.push_back({"metal", 256, 256, [](float u, float v) {
                     const float g = fbm(u, v, 16, 3, 11);
                     Rgb c = Rgb{0.6f, 0.62f, 0.65f} * (0.85f + 0.25f * g);
                     // Raised diamonds on a grid, alternate ones turned.
                     const int cx = static_cast<int>(u * 8), cy = static_cast<int>(v * 8);
                     const float fx = u * 8 - static_cast<float>(cx) - 0.5f, fy = v * 8 - static_cast<float>(cy) - 0.5f;
                     const bool turn = (cx + cy) % 2;
                     const float a = turn ? (fx + fy) : (fx - fy), b = turn ? (fx - fy) : (fx + fy);
                     if (std::fabs(a) < 0.32f && std::fabs(b) < 0.07f) c = c * (b > 0 ? 1.25f : 0.7f);
                     return c;
                 }});
    t.push_back({"hazard", 256, 256, [](float u, float v) {
                     const float s = u + v;
                     const bool yellow = static_cast<int>(std::floor(s * 4.f)) % 2 == 0;
                     const float g = fbm(u, v, 16, 3, 12);
                     Rgb c = yellow ? Rgb{0.95f, 0.72f, 0.08f} : Rgb{0.08f, 0.08f, 0.09f};
                     return c * (0.85f + 0.2f * g);
                 }});
    t.push_back({"finish", 128, 128, [](float u, float v) {
                     const bool white = (static_cast<int>(u * 2) + static_cast<int>(v * 2)) % 2 == 0;
                     return white ? Rgb{0.95f, 0.95f, 0.95f} : Rgb{0.05f, 0.05f, 0.06f};
                 }});
    t.push_back({"sand", 256, 256, [](float u, float v) {
                     const float ripples = std::sin((v * 14.f + fbm(u, v, 4, 3, 21) * 3.f) * 6.2831853f) * 0.5f + 0.5f;
                     const float g = hash(static_cast<int>(u * 512), static_cast<int>(v * 512), 22);
                     Rgb c = Rgb{0.86f, 0.68f, 0.46f} * (0.85f + 0.12f * ripples + 0.1f * g);
                     return c * (0.85f + 0.25f * fbm(u, v, 3, 3, 23));
                 }});
    t.push_back({"grass", 256, 256, [](float u, float v) {
                     const float blades = hash(static_cast<int>(u * 512), static_cast<int>(v * 512), 31);
                     const float patch = fbm(u, v, 4, 4, 32);
                     Rgb c = mix(Rgb{0.25f, 0.42f, 0.14f}, Rgb{0.42f, 0.5f, 0.2f}, patch);
                     c = mix(c, Rgb{0.36f, 0.3f, 0.2f}, smooth(0.62f, 0.8f, fbm(u, v, 6, 3, 33)) * 0.6f);
                     return c * (0.8f + 0.35f * blades);
                 }});
    t.push_back({"dirt", 256, 256, [](float u, float v) {
                     const float g = fbm(u, v, 8, 5, 34);
                     Rgb c = mix(Rgb{0.3f, 0.22f, 0.14f}, Rgb{0.45f, 0.36f, 0.24f}, g);
                     // Needles and leaf litter.
                     c = mix(c, Rgb{0.5f, 0.38f, 0.18f}, smooth(0.7f, 0.75f, hash(static_cast<int>(u * 256), static_cast<int>(v * 256), 35)) * 0.5f);
                     return c;
                 }});
    t.push_back({"snow", 256, 256, [](float u, float v) {
                     const float g = fbm(u, v, 8, 5, 41);
                     const float sparkle = hash(static_cast<int>(u * 512), static_cast<int>(v * 512), 42) > 0.995f ? 0.15f : 0.f;
                     Rgb c = mix(Rgb{0.78f, 0.84f, 0.93f}, Rgb{0.96f, 0.97f, 1.f}, g);
                     return c + Rgb{sparkle, sparkle, sparkle};
                 }});
    t.push_back({"rock", 256, 256, [](float u, float v) {
                     const float g = fbm(u, v, 6, 5, 51);
                     // Strata: bands down the face.
                     const float strata = std::sin((v * 10.f + g * 2.5f) * 6.2831853f) * 0.5f + 0.5f;
                     const float crack = smooth(0.47f, 0.5f, std::fabs(fbm(u, v, 5, 3, 52) - 0.5f) + 0.47f);
                     Rgb c = Rgb{0.62f, 0.6f, 0.58f} * (0.7f + 0.3f * g + 0.12f * strata);
                     return c * (0.7f + 0.3f * crack);
                 }});
    t.push_back({"water", 256, 256, [](float u, float v) {
                     const float w1 = fbm(u, v, 8, 4, 61, 0.5f), w2 = fbm(u + 0.37f, v, 16, 3, 62, 0.25f);
                     Rgb c = mix(Rgb{0.05f, 0.2f, 0.3f}, Rgb{0.12f, 0.35f, 0.45f}, w1);
                     c = c + Rgb{0.25f, 0.3f, 0.32f} * smooth(0.72f, 0.85f, w2);
                     return c;
                 }});
    t.push_back({"concrete", 256, 256, [](float u, float v) {
                     const float g = fbm(u, v, 16, 4, 71);
                     const float speck = hash(static_cast<int>(u * 512), static_cast<int>(v * 512), 72);
                     Rgb c = Rgb{0.6f, 0.6f, 0.58f} * (0.82f + 0.2f * g + 0.08f * speck);
                     if (toLine(u, 0.5f) < 0.006f || toLine(v, 0.5f) < 0.006f) c = c * 0.6f;  // slab joints
                     return c;
                 }});
    t.push_back({"leaves", 256, 256, [](float u, float v) {
                     const float g = fbm(u, v, 16, 4, 81);
                     const float clumps = hash(static_cast<int>(u * 64), static_cast<int>(v * 64), 82);
                     const float k = 0.55f + 0.5f * g + 0.15f * clumps;
                     return Rgb{k, k, k};
                 }});
    t.push_back({"container", 256, 256, [](float u, float v) {
                     const float ridge = 0.5f + 0.5f * std::cos(u * 6.2831853f * 12.f);
                     const float rust = smooth(0.6f, 0.8f, fbm(u, v, 8, 4, 91));
                     Rgb c = Rgb{0.8f, 0.8f, 0.8f} * (0.75f + 0.25f * ridge);
                     c = mix(c, Rgb{0.45f, 0.3f, 0.2f}, rust * 0.35f);
                     if (v < 0.03f || v > 0.97f) c = c * 0.6f;
                     return c;
                 }});
    auto windows = [](bool night) {
        return [night](float u, float v) {
            const int bx = static_cast<int>(u * 8), by = static_cast<int>(v * 8);
            const float fx = u * 8 - static_cast<float>(bx), fy = v * 8 - static_cast<float>(by);
            const bool glass = fx > 0.16f && fx < 0.84f && fy > 0.22f && fy < 0.82f;
            const float g = fbm(u, v, 16, 3, 101);
            if (bx == 0 && by == 7) return night ? Rgb{0.05f, 0.05f, 0.07f} : Rgb{0.35f, 0.35f, 0.37f};  // roof corner
            if (!glass) return (night ? Rgb{0.09f, 0.09f, 0.12f} : Rgb{0.62f, 0.6f, 0.56f}) * (0.85f + 0.2f * g);
            const float h = hash(bx, by, 102);
            if (!night) return mix(Rgb{0.25f, 0.33f, 0.42f}, Rgb{0.55f, 0.65f, 0.75f}, fy) * (0.8f + 0.3f * h);
            if (h < 0.45f) return Rgb{0.04f, 0.05f, 0.08f};
            const Rgb warm = h < 0.8f ? Rgb{1.f, 0.82f, 0.45f} : Rgb{0.7f, 0.85f, 1.f};
            return warm * (0.7f + 0.3f * hash(bx, by, 103));
        };
    };
    t.push_back({"windows", 256, 256, windows(true)});
    t.push_back({"windows_day", 256, 256, windows(false)});
    t.push_back({"crowd", 256, 64, [](float u, float v) {
                     // Heads over shirts in a row, two rows deep.
                     const int n = 12;
                     const int i = static_cast<int>(u * n);
                     const float fx = u * n - static_cast<float>(i) - 0.5f;
                     const Rgb shirts[] = {{0.85f, 0.15f, 0.12f}, {0.12f, 0.3f, 0.8f}, {0.95f, 0.8f, 0.1f},
                                           {0.1f, 0.6f, 0.25f},   {0.9f, 0.9f, 0.9f},  {0.6f, 0.2f, 0.7f}};
                     const Rgb shirt = shirts[hashi(i, 0, 111) % 6];
                     const Rgb skin = mix(Rgb{0.95f, 0.75f, 0.6f}, Rgb{0.45f, 0.3f, 0.2f}, hash(i, 1, 112));
                     const float y = 1.f - v;  // up
                     const float bob = 0.05f * hash(i, 2, 113);
                     if (y < 0.55f + bob && std::fabs(fx) < 0.38f) return shirt * (0.8f + 0.2f * y);
                     const float hx = fx, hy = (y - 0.7f - bob) * 1.6f;
                     if (hx * hx + hy * hy < 0.05f) return skin;
                     if (std::fabs(fx) < 0.06f && y > 0.55f && y < 0.62f + bob) return skin * 0.9f;
                     return Rgb{0.12f, 0.12f, 0.14f};
                 }});
    t.push_back({"chevrons", 128, 128, [](float u, float v) {
                     const float g = fbm(u, v, 16, 3, 151);
                     Rgb c = Rgb{0.07f, 0.07f, 0.08f} * (0.8f + 0.4f * g);
                     const float ax = std::fabs(u - 0.5f);  // 0 on the centre line, 0.5 at the edges
                     // Arms trail down the image from the point at the top.
                     const float f = v + ax * 0.9f - std::floor(v + ax * 0.9f);
                     const float arm = smooth(0.08f, 0.11f, f) * (1.f - smooth(0.42f, 0.45f, f)) *
                                       (1.f - smooth(0.4f, 0.42f, ax));
                     c = mix(c, Rgb{1.f, 0.72f, 0.1f} * (0.9f + 0.15f * g), arm);
                     const float edge = smooth(0.44f, 0.455f, ax) * (1.f - smooth(0.485f, 0.5f, ax));
                     return mix(c, Rgb{0.92f, 0.92f, 0.9f}, edge);
                 }});
    // Panoramas: u around (0..1), v from the zenith (0) to the nadir (1).
    auto stars = [](float u, float v, uint32_t seed) {
        const int sx = static_cast<int>(u * 1024), sy = static_cast<int>(v * 512);
        const float h = hash(sx, sy, seed);
        return h > 0.996f ? (h - 0.996f) / 0.004f : 0.f;
    };
    t.push_back({"sky_night", 1024, 512, [stars](float u, float v) {
                     const float up = std::clamp(1.f - 2.f * v, -1.f, 1.f);  // sine of the elevation, roughly
                     Rgb c = mix(Rgb{0.09f, 0.1f, 0.2f}, Rgb{0.01f, 0.015f, 0.05f}, std::sqrt(std::max(up, 0.f)));
                     // City glow along the horizon.
                     c = c + Rgb{0.25f, 0.14f, 0.08f} * std::exp(-std::max(up, 0.f) * 14.f) *
                                 (0.7f + 0.3f * fbm(u, 0.f, 6, 3, 121));
                     if (up > 0.05f) {
                         const float s = stars(u, v, 122) * smooth(0.05f, 0.3f, up);
                         c = c + Rgb{s, s, s * 1.1f};
                         // Thin high clouds catching the glow.
                         const float cl = smooth(0.62f, 0.85f, fbm(u, v * 2.f, 8, 4, 123, 0.5f));
                         c = mix(c, Rgb{0.12f, 0.1f, 0.14f}, cl * 0.6f);
                     }
                     if (up < 0.f) c = Rgb{0.05f, 0.04f, 0.06f};
                     return c;
                 }});
    t.push_back({"sky_dusk", 1024, 512, [](float u, float v) {
                     const float up = std::clamp(1.f - 2.f * v, -1.f, 1.f);
                     const float e = std::max(up, 0.f);
                     Rgb c = mix(Rgb{1.f, 0.62f, 0.36f}, Rgb{0.55f, 0.45f, 0.62f}, smooth(0.f, 0.35f, e));
                     c = mix(c, Rgb{0.2f, 0.25f, 0.5f}, smooth(0.3f, 1.f, e));
                     // A warmer glow on one side, where the sun goes down.
                     const float side = 0.5f + 0.5f * std::cos((u - 0.62f) * 6.2831853f);
                     c = c + Rgb{0.3f, 0.12f, 0.f} * side * std::exp(-e * 6.f);
                     const float cl = smooth(0.55f, 0.8f, fbm(u, v * 2.f, 8, 5, 131, 0.5f)) * smooth(0.02f, 0.2f, e);
                     c = mix(c, mix(Rgb{0.95f, 0.55f, 0.45f}, Rgb{0.45f, 0.35f, 0.45f}, e), cl * 0.8f);
                     if (up < 0.f) c = Rgb{0.45f, 0.35f, 0.35f};
                     return c;
                 }});
    t.push_back({"sky_overcast", 1024, 512, [](float u, float v) {
                     const float up = std::clamp(1.f - 2.f * v, -1.f, 1.f);
                     const float e = std::max(up, 0.f);
                     Rgb c = mix(Rgb{0.86f, 0.88f, 0.92f}, Rgb{0.6f, 0.66f, 0.76f}, smooth(0.f, 0.8f, e));
                     const float cl = fbm(u, v * 2.f, 6, 5, 141, 0.5f);
                     c = c * (0.88f + 0.2f * cl * smooth(0.f, 0.2f, e));
                     if (up < 0.f) c = Rgb{0.8f, 0.82f, 0.86f};
                     return c;
                 }});
    return t;
}

unsigned char byte(float x) { return static_cast<unsigned char>(std::lround(std::clamp(x, 0.f, 1.f) * 255.f)); }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gentextures OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    // asphalt first: the build checks for it.
    for (const Tex& t : textures()) {
        std::vector<unsigned char> rgb(static_cast<size_t>(t.w) * static_cast<size_t>(t.h) * 3);
        for (int y = 0; y < t.h; ++y)
            for (int x = 0; x < t.w; ++x) {
                const Rgb c = t.paint((static_cast<float>(x) + 0.5f) / static_cast<float>(t.w),
                                      (static_cast<float>(y) + 0.5f) / static_cast<float>(t.h));
                unsigned char* q = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(t.w) + static_cast<size_t>(x)) * 3];
                q[0] = byte(c.r);
                q[1] = byte(c.g);
                q[2] = byte(c.b);
            }
        const std::string file = (out / (std::string(t.name) + ".png")).string();
        if (!stbi_write_png(file.c_str(), t.w, t.h, 3, rgb.data(), t.w * 3)) {
            std::fprintf(stderr, "gentextures: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
