/*
 * Answers ad requests with counters and log lines. Reward asks grants() first: a refusal is
 * counted and ends there, while a grant starts the deliver coroutine, which pays out through
 * GameManager one frame later.
 */
#include "gameplay/AdStandIn.h"

#include <cstdlib>
#include <string_view>

#include <spdlog/spdlog.h>

#include "engine/World.h"
#include "foundation/SingleCopy.h"
#include "gameplay/GameManager.h"

engine::Ref<AdStandIn> AdStandIn::instance;

void AdStandIn::Awake() {
    // A second advertising object (a reloaded scene brought it) goes at the
    // end of this frame and never starts.
    keepSingleCopy(instance, *this, DuplicateRemoval::ObjectAtEndOfFrame);
}

void AdStandIn::Start() { world().platform().setTargetFrameRate(kTargetFrameRate); }

void AdStandIn::OnDestroy() {
    if (instance == this) instance.reset();
}

bool AdStandIn::grants() const {
    // Read again on each request. A value other than the two exact words, such as "Grant", logs a
    // warning and falls back to grantVideos.
    if (const char* env = std::getenv("STUNTBIKE_REWARDED_VIDEO")) {
        const std::string_view v = env;
        if (v == "grant") return true;
        if (v == "refuse") return false;
        spdlog::warn("STUNTBIKE_REWARDED_VIDEO is '{}', not grant or refuse; using the scene's setting",
                     v);
    }
    return grantVideos;
}

void AdStandIn::Inter() {
    ++interstitials;
    spdlog::info("ads: interstitial requested (no ad SDK in this build)");
}

void AdStandIn::Reward(std::string tag) {
    if (!grants()) {
        ++videosRefused;
        spdlog::info("ads: no rewarded video available for '{}'", tag);
        return;
    }
    StartCoroutine(deliver(std::move(tag)));
}

engine::Routine AdStandIn::deliver(std::string tag) {
    co_await engine::NextFrame{};
    ++videosShown;
    // Looked up after the wait, because the ride may have ended meanwhile; videosShown has counted
    // the video by then.
    GameManager* gm = GameManager::_instance.get();
    if (!gm) {
        spdlog::info("ads: reward '{}' granted, but no ride is running", tag);
        co_return;
    }
    spdlog::info("ads: rewarded video '{}' watched", tag);
    // Tags must match these spellings exactly.
    if (tag == "Couninew") gm->RewardCountinue();
    else if (tag == "Dublcoins") gm->rewardCoins();
    else spdlog::warn("ads: unknown reward tag '{}'", tag);
}
