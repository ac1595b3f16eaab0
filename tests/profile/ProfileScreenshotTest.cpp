// The profile panel of the real menu scene drawn in a window (SDL's offscreen
// driver): the stored picture upright in its frame, and the flag drawn with
// hard pixel edges.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stb_image.h>
#include <string>

#include "platform/desktop/ScreenshotSupport.h"
#include "prefs/PrefsStore.h"
#include "profile/LoginInfo.h"
#include "profile/ProfileFixture.h"
#include "testing/Harness.h"

namespace fs = std::filesystem;

namespace {

using shots::readAll;

// A pixel as the flag's own colours are kept.
std::array<int, 3> rgb(const shots::Picture& p, int x, int y) {
    const shots::Rgb c = p.at(x, y);
    return {c.r, c.g, c.b};
}

bool near(std::array<int, 3> a, std::array<int, 3> b, int tol) {
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[static_cast<size_t>(i)] - b[static_cast<size_t>(i)]) > tol) return false;
    return true;
}

TEST(ProfileScreenshot, ThePictureIsUprightAndTheFlagKeepsItsPixels) {
    const fs::path dir = engine::testing::makeTempDir("stuntbike-profile-shot");
    // The game's assets, with the menu's profile panel switched on.
    const fs::path assets = dir / "assets";
    fs::create_directories(assets / "scenes");
    for (const auto& e : fs::directory_iterator(STUNTBIKE_ASSETS_DIR))
        if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), assets / e.path().filename());
    for (const auto& e : fs::directory_iterator(fs::path(STUNTBIKE_ASSETS_DIR) / "scenes"))
        fs::copy_file(e.path(), assets / "scenes" / e.path().filename());
    std::string menu = readAll(assets / "scenes" / "MainMenu.json");
    const std::string off = "\"name\": \"ProfilePanel\",\n          \"active\": false,";
    const auto at = menu.find(off);
    ASSERT_NE(at, std::string::npos);
    menu.replace(at, off.size(), "\"name\": \"ProfilePanel\",");
    std::ofstream(assets / "scenes" / "MainMenu.json", std::ios::trunc) << menu;

    // Quarters: red and blue above, green and white below.
    std::vector<unsigned char> px(64 * 64 * 4, 255);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            unsigned char* p = &px[static_cast<size_t>((y * 64 + x) * 4)];
            const int q = (y < 32 ? 0 : 2) + (x < 32 ? 0 : 1);
            const unsigned char c[4][3] = {{230, 20, 20}, {20, 20, 230}, {20, 200, 20}, {255, 255, 255}};
            p[0] = c[q][0], p[1] = c[q][1], p[2] = c[q][2];
        }
    profiletest::writePicture(dir / "me.png", 64, 64, px);
    {
        auto store = prefs::PrefsStore::open(dir / "data" / "prefs.db");
        store->SetString("login", "done");
        store->SetString("daily_reward_time", "2999-01-01 00:00:00");  // today's reward taken
        store->SetInt("countryName", 12);
        store->SetString("PicPath", "file://" + (dir / "me.png").string());
    }
    const fs::path png = dir / "frame.png", log = dir / "log.txt";
    const int rc = shots::runGame("--scene MainMenu --frames 60 --width 640 --height 360 --assets-dir '" +
                                      assets.string() + "'",
                                  png, dir / "data", log);
    ASSERT_EQ(rc, 0) << readAll(log);
    stbi_set_flip_vertically_on_load_thread(0);
    const shots::Picture s = shots::load(png);
    ASSERT_EQ(s.w, 640) << readAll(log);

    // The picture's frame spans x 160..270, y 103..213 at this size.
    EXPECT_TRUE(near(rgb(s, 185, 128), {230, 20, 20}, 12)) << "top left";
    EXPECT_TRUE(near(rgb(s, 245, 128), {20, 20, 230}, 12)) << "top right";
    EXPECT_TRUE(near(rgb(s, 185, 188), {20, 200, 20}, 12)) << "bottom left";
    EXPECT_TRUE(near(rgb(s, 245, 188), {255, 255, 255}, 12)) << "bottom right";

    // The flag (x 324..356, y 191..213): every pixel inside it is one of the
    // small flag's own colours, not a blend of two.
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load_thread(0);
    unsigned char* flag = stbi_load((std::string(LoginInfo::kFlagFolder) + "/us.png").c_str(), &w, &h, &n, 3);
    ASSERT_NE(flag, nullptr);
    std::set<std::array<int, 3>> own;
    for (int i = 0; i < w * h; ++i) own.insert({flag[i * 3], flag[i * 3 + 1], flag[i * 3 + 2]});
    stbi_image_free(flag);
    int inside = 0, blended = 0;
    for (int y = 193; y < 211; ++y)
        for (int x = 326; x < 354; ++x, ++inside)
            if (!own.count(rgb(s, x, y))) ++blended;
    EXPECT_EQ(blended, 0) << blended << " of " << inside << " flag pixels are blends";
    if (HasFailure())
        std::cerr << "kept for a look: " << png << "\n";
    else
        fs::remove_all(dir);
}

}  // namespace
