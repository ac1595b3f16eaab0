/*
 * Asks the advertising façade for one card, as the command line requested. beforeFrame tries again
 * on each call until promotionReady lets it through and both ad objects exist, then sets asked_ so
 * that later calls do nothing. promotionReady does its set-up on the first call only; after that
 * it looks for a promotion and adds up the time waited.
 */
#include "services/AdCardShow.h"

#include <algorithm>
#include <cstdlib>

#include <spdlog/spdlog.h>

#include "engine/Assets.h"
#include "engine/World.h"
#include "sdk/RealtimeDatabase.h"
#include "services/AdManager.h"
#include "services/CrossPromController.h"
#include "services/IrsAdManager.h"
#include "services/PromoCard.h"

namespace {
constexpr const char* kCrossPromTemplate = "templates/ui/cross_promotion.json";
}

const std::vector<std::string>& AdCardShow::kinds() {
    static const std::vector<std::string> k = {"interstitial", "rewarded", "banner"};
    return k;
}

bool AdCardShow::known(const std::string& kind) {
    const auto& k = kinds();
    return std::find(k.begin(), k.end(), kind) != k.end();
}

bool AdCardShow::promotionReady() {
    if (!promoChecked_) {
        promoChecked_ = true;
        const char* url = std::getenv(sdk::RealtimeDatabase::kUrlEnv);
        promoWanted_ = url && *url;
        if (promoWanted_ && !CrossPromController::instance) {
            std::string error;
            if (auto t = world_.assets().load<engine::Template>(kCrossPromTemplate, error)) {
                if (engine::GameObject* go = world_.Instantiate(*t)) world_.DontDestroyOnLoad(go);
            } else {
                spdlog::warn("ad card: {} cannot be loaded: {}", kCrossPromTemplate, error);
                promoWanted_ = false;
            }
        }
    }
    if (!promoWanted_ || pickPromoCard()) return true;
    // Unscaled time keeps the wait running even when the game's time scale is 0.
    waited_ += world_.time().unscaledDeltaTime;
    if (waited_ < kPromoWaitSeconds) return false;
    spdlog::info("ad card: no promotion downloaded after {} s; the house card shows", kPromoWaitSeconds);
    promoWanted_ = false;
    return true;
}

void AdCardShow::beforeFrame() {
    if (asked_ || kind_ == "banner") return;
    if (!promotionReady()) return;
    AdManager* ads = AdManager::instance.get();
    IrsAdManager* irs = IrsAdManager::Instance.get();
    if (!ads || !irs) return;
    if (kind_ == "interstitial") {
        if (!irs->initInter) return;
        // ConfirmInter, unlike Inter, does not look at the pacing interval, so a running countdown
        // cannot hold the card back.
        ads->ConfirmInter();
    } else {
        // Every kind except "interstitial" and "banner" ends up here, even an unknown one; known()
        // tells them apart beforehand.
        if (!irs->rewardedVideoAvailability) return;
        ads->Reward("Couninew");
    }
    asked_ = true;
    spdlog::info("ad card: {} asked for", kind_);
}
