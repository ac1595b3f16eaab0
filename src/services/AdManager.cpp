#include "services/AdManager.h"

#include <cmath>

#include <spdlog/spdlog.h>

engine::Ref<AdManager> AdManager::instance;
std::optional<float> AdManager::pending_;

void AdManager::applyRemoteInterval(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.f) {
        spdlog::warn("ads: remote interstitial interval {} ignored", seconds);
        return;
    }
    if (AdManager* ads = instance.get()) {
        ads->timer = ads->intervalTime = seconds;
        spdlog::info("ads: interstitial interval {} s from the remote configuration", seconds);
        return;
    }
    pending_ = seconds;
    spdlog::info("ads: interstitial interval {} s kept until the ad manager starts", seconds);
}

std::optional<float> AdManager::pendingRemoteInterval() { return pending_; }

void AdManager::Awake() {
    if (!instance) instance = this;
    if (instance == this && pending_) {
        timer = intervalTime = *pending_;
        pending_.reset();
    }
}

void AdManager::OnDestroy() {
    if (instance == this) instance.reset();
}
