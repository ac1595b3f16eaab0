#pragma once
// The real "MainMenu" scene in a harness, with the rider profile's parts and
// a folder of pictures made for the test.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Assets.h"
#include "foundation/GameTypes.h"
#include "menus/MainMenu.h"
#include "prefs/PrefsStore.h"
#include "profile/LoginInfo.h"
#include "profile/PickerController.h"
#include "profile/carryPic.h"
#include "testing/Harness.h"
#include "ui/Image.h"
#include "ui/RawImage.h"

namespace profiletest {

inline engine::testing::Harness::Options options() {
    engine::testing::Harness::Options o;
    o.registerTypes = registerGameTypes;
    return o;
}

// Writes an RGBA picture as PNG (or JPEG for a ".jpg" name).
void writePicture(const std::filesystem::path& file, int w, int h, const std::vector<unsigned char>& rgba);
// A w x h picture whose left half is red and right half blue.
std::vector<unsigned char> halves(int w, int h);
// A valid PNG whose header claims w x h pixels (the rest is one tiny row of data).
void writePngClaiming(const std::filesystem::path& file, unsigned w, unsigned h);

struct Profile {
    engine::testing::Harness h{options()};
    std::filesystem::path pics = engine::testing::makeTempDir("stuntbike-pics");

    ~Profile() {
        std::error_code ec;
        std::filesystem::remove_all(pics, ec);
    }
    // Loads the menu; `before` runs after the scene is built and before its first frame.
    void start(const std::function<void()>& before = {}) {
        h.prefs().SetInt("PPStr", 1);
        // Today's daily reward is taken, so its panel does not open over the profile.
        h.prefs().SetString("daily_reward_time", "2999-01-01 00:00:00");
        MainMenu::isComingFromChamp = false;
        ASSERT_TRUE(h.loadScene("MainMenu"));
        if (before) before();
        h.frames(1);
    }
    LoginInfo& login() {
        auto* l = h.component<LoginInfo>("RiderProfile");
        EXPECT_NE(l, nullptr);
        return *l;
    }
    PickerController& picker() {
        auto* p = h.component<PickerController>("RiderProfile");
        EXPECT_NE(p, nullptr);
        return *p;
    }
    std::string shownPicture() { return h.component<ui::RawImage>("Canvas/ProfilePanel/Picture")->texture; }
    std::string flag() { return h.component<ui::Image>("Canvas/ProfilePanel/Flag")->sprite; }
    std::string stored(const std::string& key) { return h.prefs().GetString(key, "<missing>"); }
    // Runs frames until the picker has no load in flight (a decode runs on
    // a worker thread, so this waits on the wall clock, up to 20 s).
    bool settle() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            h.frames(1);
            if (!picker().loading()) {
                h.frames(1);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    std::shared_ptr<const engine::PixelImage> picture() {
        return h.world().assets().image(PickerController::kPicture);
    }
};

}  // namespace profiletest
