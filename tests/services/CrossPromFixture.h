#pragma once
// The menu scene with its cross-promotion object, against the local
// promotion server: a tree of counts and records whose files the server
// hosts. Network answers arrive in real time while headless frames run
// faster, so waits here are bounded by the wall clock.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include "PromoServer.h"
#include "prefs/PrefsStore.h"
#include "sdk/AppServices.h"
#include "sdk/RealtimeDatabase.h"
#include "sdk/UrlCheck.h"
#include "services/CrossPromController.h"
#include "services/CrossPromOptions.h"
#include "services/CrossPromStaticData.h"
#include "services/VostrelAdScript.h"
#include "support/GameOptions.h"
#include "testing/Harness.h"

namespace crossprom_test {

namespace fs = std::filesystem;

inline std::string readAll(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct CrossPromFixture : ::testing::Test {
    promo::PromoServer server;
    fs::path served = engine::testing::makeTempDir("stuntbike-promo-files");
    fs::path data = engine::testing::makeTempDir("stuntbike-promo-data");
    std::unique_ptr<engine::testing::Harness> h;

    void SetUp() override {
        sdk::AppServices::reset();
        CrossPromStaticData::clock = nullptr;
        for (int i = 1; i <= 3; ++i)
            std::ofstream(served / ("clip" + std::to_string(i) + ".mp4"), std::ios::binary)
                << std::string(20000 * i, static_cast<char>('a' + i));
        const unsigned char px[4 * 4 * 3] = {200, 40, 40, 200, 40, 40, 40, 200, 40, 40, 200, 40,
                                             40, 40, 200, 40, 40, 200, 200, 200, 40, 200, 200, 40};
        stbi_write_png((served / "pic1.png").c_str(), 4, 2, 3, px, 12);
        server.setFilesDir(served);
        server.stallSeconds = 30;
        ASSERT_GT(server.start(), 0);
        setenv(sdk::RealtimeDatabase::kUrlEnv, server.baseUrl().c_str(), 1);
    }
    void TearDown() override {
        h.reset();
        server.stop();
        unsetenv(sdk::RealtimeDatabase::kUrlEnv);
        CrossPromStaticData::clock = nullptr;
        fs::remove_all(served);
        fs::remove_all(data);
    }

    std::string file(const std::string& name) const { return server.baseUrl() + "/files/" + name; }
    nlohmann::json record(const std::string& name, const std::string& clip, float weight = 1.f) const {
        return {{"m_Name", name},
                {"m_Description", "A game about " + name},
                {"m_Color", "#335577"},
                {"m_PackageID", "com.example." + sdk::safePathPart(name, "x")},
                {"m_AndroidUrl", "market://details?id=com.example.game"},
                {"m_ImageUrls", file(clip)},
                {"m_ChanceWeight", weight}};
    }
    // A tree with `natives` records (clip1..3 in turn) of which `show` are fetched.
    nlohmann::json tree(int natives, int show) const {
        nlohmann::json t = {{"addtype", {{"native", natives}, {"numOfAdsToShow", show}}},
                            {"adconfig", {{"tarnwickolm", 45}}}};
        for (int k = 1; k <= natives; ++k)
            t["nativeads"]["native" + std::to_string(k)] =
                record("Game " + std::to_string(k), "clip" + std::to_string(1 + (k - 1) % 3) + ".mp4");
        return t;
    }

    // Starts the game in the menu on `data` (a relaunch keeps what is stored there).
    void launch(bool online = true) {
        h.reset();
        auto o = testsupport::gameOptions();
        o.dataDir = data;
        h = std::make_unique<engine::testing::Harness>(o);
        h->world().platform().reachability =
            online ? engine::Reachability::ViaLocalArea : engine::Reachability::NotReachable;
        ASSERT_TRUE(h->loadScene("MainMenu"));
    }

    // Runs frames until `pred` holds or `seconds` of wall time have passed.
    bool until(const std::function<bool()>& pred, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            h->frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void runFor(double seconds) {
        until([] { return false; }, seconds);
    }

    CrossPromController* ctl() const { return CrossPromController::instance.get(); }
    VostrelAdScript* fetcher() const { return VostrelAdScript::Instance.get(); }
    CrossPromOptions& list() const { return *ctl()->m_OptionsAsset; }
    prefs::PrefsStore& prefs() const { return h->prefs(); }
    int status() const {
        return prefs().GetInt(CrossPromStaticData::PLAYER_PREFS_UPDATE_STATUS_VALUE, -1);
    }
    // The update started and every download of it has ended.
    bool updateDone() const {
        return prefs().HasKey(CrossPromStaticData::PLAYER_RREFS_UPDATE_VALUE) && !ctl()->updateRunning();
    }
    int recordRequests() const {
        int n = 0;
        for (int k = 1; k <= 20; ++k) n += server.requests("/nativeads/native" + std::to_string(k) + ".json");
        return n;
    }
    // Every file under the data folder other than the preference store lies in CustomAds.
    std::vector<fs::path> filesOutsideCustomAds() const {
        std::vector<fs::path> out;
        for (auto& e : fs::recursive_directory_iterator(data)) {
            if (!e.is_regular_file()) continue;
            const auto rel = fs::relative(e.path(), data);
            if (*rel.begin() == "CustomAds" || rel.filename().string().rfind("prefs.db", 0) == 0) continue;
            out.push_back(rel);
        }
        return out;
    }
};

}  // namespace crossprom_test
