// gensprites: draws the game's icon sprites as PNG files, so the repository
// holds no binary images. Run by the build:
//   gensprites OUT_DIR      (writes OUT_DIR/<name>.png for every icon below)
//
// Icons (asset paths under sprites/), white on transparent so the UI tints
// them with the image's colour:
//   music_on         two beamed notes
//   music_off        the notes struck through
//   control_tilt     a phone tipped to one side between two arrows
//   control_buttons  two buttons with left and right arrows
//   sound_on         a loudspeaker with two sound waves
//   sound_off        the loudspeaker struck through
//   gift_blue, gift_black  a wrapped present, drawn in its colour (blue on the
//                    menu screens, black over the garage)
//   turn_right45, turn_left45, turn_right90, turn_left90, turn_uturn_right,
//   turn_uturn_left, turn_zigzag  the track's turn signs: a bent arrow each
// Every icon is a union of signed distance shapes, edge-smoothed over one
// pixel; the output is the same on every build.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace {

constexpr int kSize = 128;

struct P {
    float x, y;
};
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
float dot(P a, P b) { return a.x * b.x + a.y * b.y; }
float len(P a) { return std::sqrt(dot(a, a)); }

// Distances in icon units (the icon spans 0..1 both ways, y up); negative inside.
using Shape = std::function<float(P)>;

Shape ellipse(P c, float rx, float ry, float angle) {
    const float cs = std::cos(angle), sn = std::sin(angle);
    return [=](P p) {
        const P d = p - c;
        const P q{(d.x * cs + d.y * sn) / rx, (-d.x * sn + d.y * cs) / ry};
        return (len(q) - 1.f) * std::min(rx, ry);  // close enough near the edge
    };
}
Shape segment(P a, P b, float halfWidth) {
    return [=](P p) {
        const P pa = p - a, ba = b - a;
        const float h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.f, 1.f);
        return len(P{pa.x - ba.x * h, pa.y - ba.y * h}) - halfWidth;
    };
}
Shape box(P c, float hw, float hh, float radius, float angle) {
    const float cs = std::cos(angle), sn = std::sin(angle);
    return [=](P p) {
        const P d = p - c;
        const P q{std::fabs(d.x * cs + d.y * sn) - hw + radius, std::fabs(-d.x * sn + d.y * cs) - hh + radius};
        const P o{std::max(q.x, 0.f), std::max(q.y, 0.f)};
        return len(o) + std::min(std::max(q.x, q.y), 0.f) - radius;
    };
}
Shape triangle(P a, P b, P c) {
    return [=](P p) {
        auto edge = [&](P u, P v) {
            const P e = v - u, w = p - u;
            const float h = std::clamp(dot(w, e) / dot(e, e), 0.f, 1.f);
            return len(P{w.x - e.x * h, w.y - e.y * h});
        };
        const float d = std::min({edge(a, b), edge(b, c), edge(c, a)});
        auto side = [&](P u, P v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
        const float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
        const bool inside = (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
        return inside ? -d : d;
    };
}
Shape unite(std::vector<Shape> parts) {
    return [=](P p) {
        float d = 1e9f;
        for (auto& s : parts) d = std::min(d, s(p));
        return d;
    };
}
Shape subtract(Shape a, Shape b) {
    return [=](P p) { return std::max(a(p), -b(p)); };
}
Shape ring(Shape s, float halfWidth) {
    return [=](P p) { return std::fabs(s(p)) - halfWidth; };
}

Shape notes() {
    return unite({
        ellipse({0.33f, 0.26f}, 0.11f, 0.08f, 0.45f),
        ellipse({0.69f, 0.32f}, 0.11f, 0.08f, 0.45f),
        segment({0.42f, 0.28f}, {0.42f, 0.80f}, 0.03f),
        segment({0.78f, 0.34f}, {0.78f, 0.86f}, 0.03f),
        box({0.60f, 0.83f}, 0.19f, 0.055f, 0.01f, 0.17f),
    });
}

Shape arrowLeft(P tip, float size) {
    return triangle(tip, {tip.x + size, tip.y + size * 0.9f}, {tip.x + size, tip.y - size * 0.9f});
}
Shape arrowRight(P tip, float size) {
    return triangle(tip, {tip.x - size, tip.y + size * 0.9f}, {tip.x - size, tip.y - size * 0.9f});
}

Shape speaker() {
    return unite({box({0.22f, 0.5f}, 0.09f, 0.12f, 0.02f, 0.f),
                  triangle({0.20f, 0.5f}, {0.50f, 0.82f}, {0.50f, 0.18f})});
}
Shape waves() {
    auto arc = [](float r) {
        // The right-hand part of a ring round the speaker's mouth.
        Shape ringPart = ring(ellipse({0.42f, 0.5f}, r, r, 0.f), 0.035f);
        return subtract(ringPart, box({0.27f, 0.5f}, 0.25f, 0.5f, 0.f, 0.f));
    };
    return unite({arc(0.22f), arc(0.36f)});
}
Shape gift() {
    return unite({box({0.5f, 0.38f}, 0.32f, 0.26f, 0.03f, 0.f),
                  box({0.5f, 0.70f}, 0.36f, 0.07f, 0.02f, 0.f),
                  ring(ellipse({0.38f, 0.84f}, 0.10f, 0.06f, -0.4f), 0.025f),
                  ring(ellipse({0.62f, 0.84f}, 0.10f, 0.06f, 0.4f), 0.025f)});
}
Shape giftRibbonGap() {
    return unite({box({0.5f, 0.45f}, 0.05f, 0.40f, 0.f, 0.f), box({0.5f, 0.635f}, 0.40f, 0.02f, 0.f, 0.f)});
}

// An arrow head with its tip at `tip`, pointing along (dx, dy).
Shape head(P tip, float dx, float dy, float size) {
    const float l = std::sqrt(dx * dx + dy * dy);
    dx /= l, dy /= l;
    const P base{tip.x - dx * size, tip.y - dy * size};
    const P n{-dy * size * 0.85f, dx * size * 0.85f};
    return triangle(tip, {base.x + n.x, base.y + n.y}, {base.x - n.x, base.y - n.y});
}
// A thick line through the points, ending in an arrow head.
Shape bentArrow(std::vector<P> pts) {
    std::vector<Shape> parts;
    for (size_t i = 0; i + 1 < pts.size(); ++i) parts.push_back(segment(pts[i], pts[i + 1], 0.07f));
    const P a = pts[pts.size() - 2], b = pts.back();
    const float dx = b.x - a.x, dy = b.y - a.y, l = std::sqrt(dx * dx + dy * dy);
    parts.push_back(head({b.x + dx / l * 0.2f, b.y + dy / l * 0.2f}, dx, dy, 0.22f));
    return unite(parts);
}
Shape uturn() {
    Shape arc = subtract(ring(ellipse({0.5f, 0.58f}, 0.2f, 0.2f, 0.f), 0.07f), box({0.5f, 0.3f}, 0.5f, 0.28f, 0.f, 0.f));
    return unite({segment({0.3f, 0.12f}, {0.3f, 0.58f}, 0.07f), arc, segment({0.7f, 0.58f}, {0.7f, 0.46f}, 0.07f),
                  head({0.7f, 0.2f}, 0.f, -1.f, 0.22f)});
}
Shape mirrored(Shape s) {
    return [=](P p) { return s(P{1.f - p.x, p.y}); };
}

struct Icon {
    const char* name;
    Shape shape;
    unsigned char rgb[3] = {255, 255, 255};
};

std::vector<Icon> icons() {
    const Shape strike = segment({0.14f, 0.12f}, {0.88f, 0.90f}, 0.045f);
    const Shape strikeGap = segment({0.14f, 0.12f}, {0.88f, 0.90f}, 0.10f);
    const Shape phone = box({0.5f, 0.5f}, 0.17f, 0.30f, 0.05f, 0.35f);
    const Shape right90 = bentArrow({{0.34f, 0.1f}, {0.34f, 0.56f}, {0.62f, 0.56f}});
    const Shape right45 = bentArrow({{0.36f, 0.1f}, {0.36f, 0.46f}, {0.6f, 0.7f}});
    return {
        {"music_on", notes()},
        {"music_off", unite({subtract(notes(), strikeGap), strike})},
        {"control_tilt", unite({ring(phone, 0.03f), box({0.5f, 0.5f}, 0.10f, 0.20f, 0.01f, 0.35f),
                                arrowLeft({0.04f, 0.5f}, 0.10f), arrowRight({0.96f, 0.5f}, 0.10f)})},
        {"control_buttons",
         unite({subtract(box({0.26f, 0.5f}, 0.21f, 0.21f, 0.06f, 0.f), arrowLeft({0.15f, 0.5f}, 0.13f)),
                subtract(box({0.74f, 0.5f}, 0.21f, 0.21f, 0.06f, 0.f), arrowRight({0.85f, 0.5f}, 0.13f))})},
        {"sound_on", unite({speaker(), waves()})},
        {"sound_off", unite({subtract(unite({speaker(), waves()}), strikeGap), strike})},
        {"gift_blue", subtract(gift(), giftRibbonGap()), {40, 140, 255}},
        {"gift_black", subtract(gift(), giftRibbonGap()), {25, 25, 30}},
        {"turn_right90", right90},
        {"turn_left90", mirrored(right90)},
        {"turn_right45", right45},
        {"turn_left45", mirrored(right45)},
        {"turn_uturn_right", uturn()},
        {"turn_uturn_left", mirrored(uturn())},
        {"turn_zigzag", bentArrow({{0.36f, 0.08f}, {0.36f, 0.3f}, {0.66f, 0.46f}, {0.36f, 0.62f}, {0.5f, 0.7f}})},
    };
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gensprites OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    const float px = 1.f / kSize;
    for (const Icon& icon : icons()) {
        std::vector<unsigned char> rgba(static_cast<size_t>(kSize) * kSize * 4);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Image rows run top-down; the icon's y runs up.
                const P p{(static_cast<float>(x) + 0.5f) * px, 1.f - (static_cast<float>(y) + 0.5f) * px};
                const float a = std::clamp(0.5f - icon.shape(p) / px, 0.f, 1.f);
                unsigned char* q = &rgba[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4];
                q[0] = icon.rgb[0];
                q[1] = icon.rgb[1];
                q[2] = icon.rgb[2];
                q[3] = static_cast<unsigned char>(std::lround(a * 255.f));
            }
        const std::string file = (out / (std::string(icon.name) + ".png")).string();
        if (!stbi_write_png(file.c_str(), kSize, kSize, 4, rgba.data(), kSize * 4)) {
            std::fprintf(stderr, "gensprites: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
