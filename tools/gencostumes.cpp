// gencostumes: paints the costume textures of the bikes and riders as PNG
// files, so the repository holds no binary images. Run by the build:
//   gencostumes OUT_DIR      (writes OUT_DIR/bike<N>.png and OUT_DIR/rider<N>.png)
//
// Asset paths under costumes/:
//   bike0..bike4    the bike body paint: a base colour, a pair of racing
//                   stripes along the body, a pin line and the race number in
//                   a round plate
//   rider0..rider9  the rider's suit: a base colour, a chest band, shoulder
//                   chevrons, a stitched seam pattern and the number on the back
// The textures wrap each face of a box body, so every design reads the same
// from any side. The output is the same on every build.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace {

constexpr int kSize = 128;

struct Rgb {
    float r, g, b;
};
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb hex(unsigned v) {
    return {static_cast<float>((v >> 16) & 0xff) / 255.f, static_cast<float>((v >> 8) & 0xff) / 255.f,
            static_cast<float>(v & 0xff) / 255.f};
}

// Coverage of a shape with signed distance d (pixel units), smoothed over one pixel.
float cover(float d) { return std::clamp(0.5f - d, 0.f, 1.f); }

float boxDist(float x, float y, float cx, float cy, float hw, float hh) {
    const float qx = std::fabs(x - cx) - hw, qy = std::fabs(y - cy) - hh;
    return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f);
}

// A digit of seven segments, centred at (cx, cy), h pixels tall.
float digitDist(int digit, float x, float y, float cx, float cy, float h) {
    static const unsigned char kSegs[10] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    const float w = h * 0.55f, t = h * 0.09f;
    const float top = cy - h / 2, mid = cy, bot = cy + h / 2, left = cx - w / 2, right = cx + w / 2;
    struct Seg {
        float x0, y0, x1, y1;
    };
    const Seg segs[7] = {
        {left, top, right, top},     // a: top
        {right, top, right, mid},    // b: upper right
        {right, mid, right, bot},    // c: lower right
        {left, bot, right, bot},     // d: bottom
        {left, mid, left, bot},      // e: lower left
        {left, top, left, mid},      // f: upper left
        {left, mid, right, mid},     // g: middle
    };
    float d = 1e9f;
    for (int i = 0; i < 7; ++i) {
        if (!(kSegs[digit % 10] & (1u << i))) continue;
        const Seg& s = segs[i];
        d = std::min(d, boxDist(x, y, (s.x0 + s.x1) / 2, (s.y0 + s.y1) / 2, std::fabs(s.x1 - s.x0) / 2 + t,
                                std::fabs(s.y1 - s.y0) / 2 + t));
    }
    return d;
}

struct Image {
    std::vector<unsigned char> rgb = std::vector<unsigned char>(static_cast<size_t>(kSize) * kSize * 3);
    void put(int x, int y, Rgb c) {
        unsigned char* q = &rgb[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 3];
        q[0] = static_cast<unsigned char>(std::lround(std::clamp(c.r, 0.f, 1.f) * 255.f));
        q[1] = static_cast<unsigned char>(std::lround(std::clamp(c.g, 0.f, 1.f) * 255.f));
        q[2] = static_cast<unsigned char>(std::lround(std::clamp(c.b, 0.f, 1.f) * 255.f));
    }
};

struct BikePaint {
    Rgb base, stripe, plate;
};

Image paintBike(int number, const BikePaint& p) {
    Image img;
    const Rgb ink = hex(0x151515);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            // A soft sheen across the panel so flat faces do not look painted by numbers.
            Rgb c = mix(p.base, {1, 1, 1}, 0.10f * (1.f - fy / kSize));
            // Two racing stripes along the body and a thin pin line under them.
            const float stripeA = boxDist(fx, fy, 64, 22, 80, 7), stripeB = boxDist(fx, fy, 64, 40, 80, 4);
            c = mix(c, p.stripe, cover(std::min(stripeA, stripeB)));
            c = mix(c, ink, cover(boxDist(fx, fy, 64, 112, 80, 1.5f)));
            // The number plate: a white disc with a dark rim and the number.
            const float r = std::hypot(fx - 64, fy - 78);
            c = mix(c, ink, cover(r - 27));
            c = mix(c, p.plate, cover(r - 23));
            c = mix(c, ink, cover(digitDist(number, fx, fy, 64, 78, 26)));
            img.put(x, y, c);
        }
    return img;
}

struct Suit {
    Rgb base, band, trim;
};

Image paintRider(int number, const Suit& s) {
    Image img;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            Rgb c = s.base;
            // Stitched leather: faint darker seams every 16 pixels.
            const float seam =
                std::min(8.f - std::fabs(std::fmod(fx, 16.f) - 8.f), 8.f - std::fabs(std::fmod(fy, 16.f) - 8.f));
            c = mix(c, {0, 0, 0}, 0.15f * cover(seam - 0.75f));
            // Shoulder chevrons near the top.
            for (int k = 0; k < 2; ++k) {
                const float cy = 14.f + 12.f * static_cast<float>(k);
                const float v = std::fabs(fy - (cy + std::fabs(fx - 64.f) * 0.35f)) - 3.f;
                c = mix(c, s.trim, cover(v));
            }
            // A wide chest band and the number on it.
            c = mix(c, s.band, cover(boxDist(fx, fy, 64, 76, 80, 22)));
            c = mix(c, s.base, cover(digitDist(number, fx, fy, 64, 76, 30) - 2.f));
            c = mix(c, s.trim, cover(digitDist(number, fx, fy, 64, 76, 30)));
            img.put(x, y, c);
        }
    return img;
}

bool write(const std::filesystem::path& out, const std::string& name, const Image& img) {
    const std::string file = (out / (name + ".png")).string();
    if (!stbi_write_png(file.c_str(), kSize, kSize, 3, img.rgb.data(), kSize * 3)) {
        std::fprintf(stderr, "gencostumes: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gencostumes OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);

    // Bike 0 to 2 wear the colours their models are known by (red, green,
    // amber); the rest are new.
    const BikePaint bikes[] = {
        {hex(0xd02020), hex(0xf4f4f4), hex(0xf4f4f4)},
        {hex(0x20a040), hex(0x151515), hex(0xf4f4f4)},
        {hex(0xe0a000), hex(0x151515), hex(0xf4f4f4)},
        {hex(0x1d5fd6), hex(0xffd23a), hex(0xf4f4f4)},
        {hex(0x2a2a30), hex(0xff6a13), hex(0xffd23a)},
    };
    const Suit suits[] = {
        {hex(0x2050c0), hex(0xf0f0f0), hex(0xffd23a)},  // blue, the rider everyone starts with
        {hex(0xc02828), hex(0xf0f0f0), hex(0x151515)},  // red
        {hex(0x1e8c3c), hex(0xffd23a), hex(0xf0f0f0)},  // green
        {hex(0xf08c10), hex(0x151515), hex(0xf0f0f0)},  // orange
        {hex(0x6a2ca8), hex(0xf0f0f0), hex(0x3ad0ff)},  // purple
        {hex(0x1a1a1e), hex(0xd02020), hex(0xf0f0f0)},  // black
        {hex(0xf0f0f0), hex(0x2050c0), hex(0xd02020)},  // white
        {hex(0x10a0a8), hex(0x151515), hex(0xffd23a)},  // teal
        {hex(0xe8c020), hex(0x151515), hex(0xd02020)},  // yellow
        {hex(0xd04c90), hex(0xf0f0f0), hex(0x151515)},  // pink
    };
    int n = 0;
    for (const BikePaint& b : bikes) {
        if (!write(out, "bike" + std::to_string(n), paintBike(n + 1, b))) return 1;
        ++n;
    }
    n = 0;
    for (const Suit& s : suits) {
        if (!write(out, "rider" + std::to_string(n), paintRider(n + 1, s))) return 1;
        ++n;
    }
    return 0;
}
