/*
 * Chooses one downloaded promotion for an ad card. A first pass over the controller's list
 * collects the usable records with their weights and the total; a weighted draw then picks among
 * them.
 */
#include "services/PromoCard.h"

#include <vector>

#include "engine/World.h"
#include "sdk/AppServices.h"
#include "sdk/UrlCheck.h"
#include "services/CrossPromController.h"
#include "services/CrossPromOptions.h"

std::optional<PromoCard> pickPromoCard() {
    CrossPromController* c = CrossPromController::instance.get();
    if (!c || !c->m_OptionsAsset) return std::nullopt;
    const CrossPromOptions& options = *c->m_OptionsAsset;
    const std::string self = sdk::AppServices::appIdentifier();
    std::vector<PromoCard> cards;
    std::vector<float> weights;
    float total = 0.f;
    for (const GameAd& ad : options.m_PromoGamesList) {
        // Written as !(weight > 0) so that a NaN weight is refused along with zero and negative
        // ones. Installed games drop out here once their weight has been set to 0.
        if (ad.m_PackageID == self || !(ad.m_ChanceWeight > 0.f) || !sdk::isStoreLink(ad.m_AndroidUrl)) continue;
        PromoCard card{ad.m_Name, {}, {}, ad.m_AndroidUrl};
        if (options.pictureExists(ad)) card.picturePath = options.picturePath(ad).string();
        if (options.DoesImageExists(ad)) card.videoPath = options.GetImagePath(ad).string();
        if (card.picturePath.empty() && card.videoPath.empty()) continue;
        cards.push_back(std::move(card));
        weights.push_back(ad.m_ChanceWeight);
        total += ad.m_ChanceWeight;
    }
    if (cards.empty()) return std::nullopt;
    // Walks the weights, taking each one off r. With weights 1 and 3 and r = 2.5, the first is
    // passed, r becomes 1.5, and 1.5 < 3 picks the second.
    float r = c->world().random().range(0.f, total);
    for (size_t i = 0; i < cards.size(); ++i) {
        if (r < weights[i]) return cards[i];
        r -= weights[i];
    }
    // Reached when r equals the total or rounding leaves a remainder; the last card then stands
    // in.
    return cards.back();
}
