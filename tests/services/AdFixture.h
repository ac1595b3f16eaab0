#pragma once
// An advertising object of its own in a harness, on the scripted ad SDK
// (or the desktop cards), online.
#include <gtest/gtest.h>

#include "engine/World.h"
#include "sdk/AdSystem.h"
#include "services/AdManager.h"
#include "services/IrsAdManager.h"
#include "support/GameOptions.h"
#include "testing/Harness.h"

namespace adtest {

struct Ads {
    engine::testing::Harness h{testsupport::gameOptions()};

    // `cards`: the desktop cards instead of the scripted SDK.
    explicit Ads(sdk::AdScript script = {}, bool cards = false) {
        AdManager::forgetPendingRemoteInterval();
        h.world().platform().reachability = engine::Reachability::ViaLocalArea;
        EXPECT_TRUE(h.loadScene("Splash"));  // waits for consent: its own ad object stays off
        auto& sys = h.world().system<sdk::AdSystem>();
        if (cards) {
            sys.useCards();
            sdk::AdCardSettings s;
            s.loadSeconds = 0;
            sys.sdk();
            sys.cards()->settings = s;
        } else {
            sys.sdk();
            sys.scripted()->script = script;
        }
        go = h.world().CreateGameObject("Ads");
        manager = go->AddComponent<AdManager>();
        manager->appKey = "scene-key-1";
        h.frames(1);
    }

    sdk::AdSystem& system() { return h.world().system<sdk::AdSystem>(); }
    sdk::AdSdk& sdk() { return system().sdk(); }
    sdk::AdScriptedSdk& scripted() { return *system().scripted(); }
    IrsAdManager& irs() { return *IrsAdManager::Instance; }

    engine::GameObject* go = nullptr;
    AdManager* manager = nullptr;
};

}  // namespace adtest
