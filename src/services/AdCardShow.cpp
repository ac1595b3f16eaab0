#include "services/AdCardShow.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "services/AdManager.h"
#include "services/IrsAdManager.h"

const std::vector<std::string>& AdCardShow::kinds() {
    static const std::vector<std::string> k = {"interstitial", "rewarded", "banner"};
    return k;
}

bool AdCardShow::known(const std::string& kind) {
    const auto& k = kinds();
    return std::find(k.begin(), k.end(), kind) != k.end();
}

void AdCardShow::beforeFrame() {
    if (asked_ || kind_ == "banner") return;
    AdManager* ads = AdManager::instance.get();
    IrsAdManager* irs = IrsAdManager::Instance.get();
    if (!ads || !irs) return;
    if (kind_ == "interstitial") {
        if (!irs->initInter) return;
        ads->ConfirmInter();
    } else {
        if (!irs->rewardedVideoAvailability) return;
        ads->Reward("Couninew");
    }
    asked_ = true;
    spdlog::info("ad card: {} asked for", kind_);
}
