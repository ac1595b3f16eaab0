#pragma once
// The real "GamePlay" scene in a harness, with helpers for the ride's phases.
#include <string>

#include "support/GameOptions.h"
#include "engine/World.h"
#include "foundation/GameTypes.h"
#include "gameplay/GameManager.h"
#include "prefs/PrefsStore.h"
#include "testing/Harness.h"

namespace ridetest {

inline engine::testing::Harness::Options options(uint64_t seed = 1) { return testsupport::gameOptions(seed); }

struct Ride {
    engine::testing::Harness h{options()};

    // Loads "GamePlay" after the tutorial has been seen (unless told otherwise).
    GameManager& start(bool tutorialSeen = true) {
        if (tutorialSeen) h.prefs().SetInt("show_tutorial", 1);
        EXPECT_TRUE(h.loadScene("GamePlay"));
        h.frames(1);
        return gm();
    }
    GameManager& gm() {
        GameManager* g = GameManager::_instance.get();
        EXPECT_NE(g, nullptr);
        return *g;
    }
    bool shown(const std::string& path) { return h.active(path); }
    // The finish reached after `levelTime` seconds on the ride's clock.
    void complete(float levelTime) {
        GameManager& g = gm();
        g.HiddenTimer = levelTime;
        g.IsLevelComplete = true;
        g.LevelComplete();
    }
    // Falls off and waits for the revival offer.
    bool fallToOffer() {
        gm().OnButtonFade();
        return h.runUntil([&] { return shown("Canvas/RevivalPanel"); }, 5.f);
    }
    bool backToRiding() {
        return h.runUntil([&] { return !shown("Canvas/FadePanel") && shown("Canvas/GamePlayPanel"); },
                          5.f);
    }
};

}  // namespace ridetest
