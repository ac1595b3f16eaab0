#pragma once
// The real "MainMenu" scene in a harness, with helpers for its screens and
// the sounds the menu plays.
#include <string>

#include <gtest/gtest.h>

#include "support/GameOptions.h"
#include "audio/AudioSystem.h"
#include "engine/World.h"
#include "foundation/GameTypes.h"
#include "garage/garagenew.h"
#include "menus/MainMenu.h"
#include "menus/mainSceneHandler.h"
#include "prefs/PrefsStore.h"
#include "profile/DailyBaseStartReward.h"
#include "testing/Harness.h"
#include "ui/Image.h"

namespace hubtest {

inline engine::testing::Harness::Options options() { return testsupport::gameOptions(); }

struct Menu {
    engine::testing::Harness h{options()};

    explicit Menu(bool start = true) {
        if (start) this->start();
    }
    void start() {
        MainMenu::isComingFromChamp = false;
        // Today's daily reward is claimed already, so its panel stays shut.
        h.prefs().SetString("daily_reward_time", DailyBaseStartReward::formatTime(
                                                     DailyBaseStartReward::now() + std::chrono::days{1}));
        // The rider profile's first-start dialog has been seen (it would sit over the screens).
        if (!h.prefs().HasKey("login")) h.prefs().SetString("login", "done");
        EXPECT_TRUE(h.loadScene("MainMenu"));
        h.frames(1);
    }
    mainSceneHandler& hub() {
        EXPECT_NE(mainSceneHandler::instance.get(), nullptr);
        return *mainSceneHandler::instance;
    }
    MainMenu& mm() {
        EXPECT_NE(MainMenu::instance.get(), nullptr);
        return *MainMenu::instance;
    }
    prefs::PrefsStore& prefs() { return h.prefs(); }

    // The object's own active flag.
    bool on(const std::string& path) {
        engine::GameObject* go = h.find(path);
        EXPECT_NE(go, nullptr) << path;
        return go && go->activeSelf();
    }
    void set(const std::string& path, bool active) {
        engine::GameObject* go = h.find(path);
        ASSERT_NE(go, nullptr) << path;
        go->SetActive(active);
    }
    // One-shots of a clip played so far ("click1", "click2", "dialog").
    int plays(const std::string& clip) {
        int n = 0;
        for (const auto& e : audio::AudioSystem::get().played)
            if (e.oneShot && e.clip.find(clip) != std::string::npos) ++n;
        return n;
    }
    int clicks() { return plays("click1"); }
    // The back key: pressed in one frame, released in the next.
    void back() {
        h.tapKey(engine::Key::Escape);
        h.frames(1);
    }
    std::string sprite(const std::string& path) {
        auto* img = h.component<ui::Image>(path);
        EXPECT_NE(img, nullptr) << path;
        return img ? img->sprite : std::string{};
    }
};

}  // namespace hubtest
