// The five bikes drawn side by side, seen from their left against a white
// backdrop: each shows two round tyres where its wheels are, is about as long
// as a real motorbike, and carries a rider whose helmet is at a rider's
// height. The scene lives in a scratch assets folder that borrows everything
// else (the bike templates among it) from the game's.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/desktop/ScreenshotSupport.h"
#include "testing/Harness.h"

using namespace shots;

namespace {

constexpr int kW = 1500, kH = 420;
constexpr float kDepth = 8.f, kEye = 0.9f, kFov = 30.f;  // camera 8 m off the bikes' line, 0.9 m up
constexpr float kSpacing = 3.f;

// Where a point of the bikes' plane (z along the row, y up) lands on screen.
struct Px {
    int x, y;
};
Px project(float z, float y) {
    const float f = (kH / 2.f) / std::tan(kFov * 0.5f * 3.14159265f / 180.f);
    return {static_cast<int>(std::lround(kW / 2.f + z * f / kDepth)),
            static_cast<int>(std::lround(kH / 2.f - (y - kEye) * f / kDepth))};
}
float metresPerPixel() { return kDepth / ((kH / 2.f) / std::tan(kFov * 0.5f * 3.14159265f / 180.f)); }

bool drawn(Rgb c) { return brightness(c) < 690; }  // anything but the white backdrop
bool dark(Rgb c) { return brightness(c) < 200; }

TEST(BikeScreenshot, EachBikeHasRoundTyresAMotorbikesLengthAndARider) {
    const auto dir = engine::testing::makeTempDir("stuntbike-bikes");
    const auto assets = dir / "assets";
    std::filesystem::create_directories(assets / "scenes");
    for (const auto& e : std::filesystem::directory_iterator(STUNTBIKE_ASSETS_DIR))
        if (e.path().filename() != "scenes")
            std::filesystem::create_directory_symlink(e.path(), assets / e.path().filename());
    std::ofstream(assets / "scenes" / "build.json") << R"({ "scenes": ["Bikes"] })";
    {
        std::ofstream scene(assets / "scenes" / "Bikes.json");
        scene << R"({ "objects": [
            { "name": "Sun", "rotation": [50, 35, 0], "components": [ { "type": "Light", "fields": { "intensity": 1.0, "ambient": 0.45 } } ] },
            { "name": "Ground", "position": [0, -0.5, 0], "components": [
                { "type": "BoxCollider", "fields": { "size": [200, 1, 200] } },
                { "type": "MeshRenderer", "fields": { "mesh": { "shape": "box", "size": [200, 1, 200] }, "castShadows": false,
                  "material": { "color": [1, 1, 1, 1], "unlit": true } } } ] },
            { "name": "Backdrop", "position": [20, 10, 0], "components": [
                { "type": "MeshRenderer", "fields": { "mesh": { "shape": "box", "size": [1, 40, 200] }, "castShadows": false,
                  "material": { "color": [1, 1, 1, 1], "unlit": true } } } ] },
            { "name": "Camera", "position": [)"
              << -kDepth << ", " << kEye << R"(, 0], "rotation": [0, 90, 0],
              "components": [ { "type": "Camera", "fields": { "fieldOfView": )"
              << kFov << R"( } } ] })";
        for (int i = 0; i < 5; ++i)
            scene << R"(, { "name": "Bike)" << i << R"(", "template": "templates/bikes/bike)" << i
                  << R"(.json", "position": [0, 0.5, )" << (static_cast<float>(i) - 2.f) * kSpacing << "] }";
        scene << "] }";
    }
    const auto png = dir / "bikes.png";
    const int rc = runGame("--scene Bikes --frames 90 --width " + std::to_string(kW) + " --height " +
                               std::to_string(kH) + " --assets-dir '" + assets.string() + "'",
                           png, dir / "data", dir / "log.txt");
    ASSERT_EQ(rc, 0) << readAll(dir / "log.txt");
    const Picture p = load(png);
    ASSERT_EQ(p.w, kW);
    const float m = metresPerPixel();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("bike " + std::to_string(i));
        const float z0 = (static_cast<float>(i) - 2.f) * kSpacing;
        // Two tyres: dark all round each wheel, 0.3 m from its axle (0.33 m up).
        for (float axle : {0.72f, -0.72f}) {
            int around = 0;
            for (int k = 0; k < 12; ++k) {
                const float a = static_cast<float>(k) * 3.14159265f / 6.f;
                const Px q = project(z0 + axle + 0.3f * std::cos(a), 0.33f + 0.3f * std::sin(a));
                around += p.count(q.x - 1, q.y - 1, q.x + 2, q.y + 2, dark) >= 5;
            }
            EXPECT_GE(around, 11) << "tyre at " << axle;
        }
        // Length: what is drawn up to 0.9 m high, around this bike.
        const Px lo = project(z0 - 1.45f, 0.9f), hi = project(z0 + 1.45f, 0.05f);
        int first = -1, last = -1, top = kH;
        for (int x = lo.x; x <= hi.x; ++x)
            if (p.count(x, lo.y, x + 1, hi.y, drawn) > 2) {
                if (first < 0) first = x;
                last = x;
            }
        const Px band0 = project(z0 - 1.45f, 2.5f), band1 = project(z0 + 1.45f, 0.f);
        for (int y = band0.y; y < band1.y && top == kH; ++y)
            if (p.count(band0.x, y, band1.x, y + 1, drawn) > 2) top = y;
        const float length = static_cast<float>(last - first) * m;
        const float height = (static_cast<float>(project(0, 0).y - top)) * m;
        EXPECT_GT(length, 1.85f);
        EXPECT_LT(length, 2.5f);
        EXPECT_GT(height, 1.35f) << "the rider's helmet";
        EXPECT_LT(height, 1.95f);
        // The rider sits above the seat: something is drawn 1.1 m up over the bike's middle.
        const Px seat = project(z0 - 0.2f, 1.1f);
        EXPECT_GT(p.count(seat.x - 15, seat.y - 3, seat.x + 15, seat.y + 3, drawn), 40);
    }
    if (HasFailure())
        std::cerr << "kept for a look: " << png << "\n";
    else
        std::filesystem::remove_all(dir);
}

}  // namespace
