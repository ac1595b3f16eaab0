#pragma once
// The real "MainMenu" scene in a harness, with helpers for the race setup
// panels placed in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/GameOptions.h"
#include "audio/AudioSystem.h"
#include "foundation/GameTypes.h"
#include "menus/mainSceneHandler.h"
#include "prefs/PrefsStore.h"
#include "profile/DailyBaseStartReward.h"
#include "testing/Harness.h"
#include "ui/Button.h"

namespace menutest {

inline engine::testing::Harness::Options options() { return testsupport::gameOptions(); }

struct Menu {
    engine::testing::Harness h{options()};

    mainSceneHandler& start() {
        h.prefs().SetInt("PPStr", 1);
        // Today's daily reward is claimed already, so its panel stays shut.
        h.prefs().SetString("daily_reward_time", DailyBaseStartReward::formatTime(
                                                     DailyBaseStartReward::now() + std::chrono::days{1}));
        EXPECT_TRUE(h.loadScene("MainMenu"));
        h.frames(2);
        return hub();
    }
    mainSceneHandler& hub() {
        mainSceneHandler* m = mainSceneHandler::instance.get();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    engine::GameObject* go(const std::string& p) {
        engine::GameObject* g = h.find("Canvas/" + p);
        EXPECT_NE(g, nullptr) << p;
        return g;
    }
    bool shown(const std::string& p) { return h.active("Canvas/" + p); }
    bool self(const std::string& p) {
        engine::GameObject* g = go(p);
        return g && g->activeSelf();
    }
    std::string text(const std::string& p) { return h.text("Canvas/" + p); }
    bool click(const std::string& p) { return h.click("Canvas/" + p); }
    bool pressable(const std::string& p) {
        auto* b = h.component<ui::Button>("Canvas/" + p);
        EXPECT_NE(b, nullptr) << p;
        return b && b->interactable;
    }
    // Switches a panel off and on again, so its enable step runs.
    void reopen(const std::string& p) {
        go(p)->SetActive(false);
        go(p)->SetActive(true);
    }
    int stored(const std::string& key) { return h.prefs().GetInt(key, -1); }
    std::string storedText(const std::string& key) { return h.prefs().GetString(key, "<missing>"); }
    size_t sounds() { return audio::AudioSystem::get().played.size(); }

    // What a copy of the database file alone (without its log) holds for an
    // int key: only what was flushed; -1 when missing there.
    int flushedInt(const std::string& key) {
        namespace fs = std::filesystem;
        h.prefs().waitForSave();  // the fold of the last save runs on a worker
        const fs::path copy = h.dataDir() / "flushed-copy";
        fs::remove_all(copy);
        fs::create_directories(copy);
        fs::copy_file(h.prefs().path(), copy / "prefs.db");
        return prefs::PrefsStore::open(copy / "prefs.db")->GetInt(key, -1);
    }
};

}  // namespace menutest
