/*
 * Creates a world's ad SDK on the first call of sdk() and runs it together with the review flow.
 * What useCards and setPromoSource are given before that is stored and applied at creation;
 * afterwards the kind of SDK is fixed and a new promotion goes straight to the cards.
 */
#include "sdk/AdSystem.h"

#include <cstdlib>
#include <string>

#include <spdlog/spdlog.h>

namespace sdk {

AdSystem::AdSystem(engine::World& world) : world_(world), review_(world) {}

bool AdSystem::useCards() {
    if (sdk_) {
        if (!cards()) spdlog::warn("ads: the ad SDK is running already; the cards are not used");
        return cards() != nullptr;
    }
    wantCards_ = true;
    return true;
}

void AdSystem::setPromoSource(PromoSource source) {
    // Copied, not moved, because cards that already run need the source as well.
    promo_ = source;
    if (AdCardSdk* c = cards()) c->setPromoSource(std::move(source));
}

AdSdk& AdSystem::sdk() {
    if (sdk_) return *sdk_;
    bool cardsNow = wantCards_;
    // Read only at creation; an empty value counts as unset.
    if (const char* v = std::getenv("STUNTBIKE_AD_SDK"); v && *v) {
        const std::string s = v;
        if (s == "cards") cardsNow = true;
        else if (s == "scripted") cardsNow = false;
        else spdlog::warn("STUNTBIKE_AD_SDK is '{}', not cards or scripted; ignored", s);
    }
    if (cardsNow) {
        auto c = std::make_unique<AdCardSdk>(world_, AdCardSettings::fromEnvironment());
        if (promo_) c->setPromoSource(promo_);
        sdk_ = std::move(c);
    } else {
        sdk_ = std::make_unique<AdScriptedSdk>(world_, AdScript::fromEnvironment());
    }
    spdlog::debug("ads: {} ad SDK", cardsNow ? "desktop card" : "scripted");
    return *sdk_;
}

// Also null before sdk() has made anything, since a dynamic_cast of a null pointer gives null.
AdScriptedSdk* AdSystem::scripted() { return dynamic_cast<AdScriptedSdk*>(sdk_.get()); }
AdCardSdk* AdSystem::cards() { return dynamic_cast<AdCardSdk*>(sdk_.get()); }

void AdSystem::update() {
    const uint64_t f = world_.time().frameCount;
    if (f == lastFrame_) return;
    lastFrame_ = f;
    if (sdk_) sdk_->update();
    review_.update();
}

}  // namespace sdk
