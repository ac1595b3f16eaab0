#pragma once
// The component at the root of an ad card (see AdCardSdk.h for what each
// card does): it counts the card's real time, shows the close button after
// its delay, counts a rewarded card down (or follows its video) and reports
// Close and Open, which the card's buttons call, to the SDK that showed it.
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "sdk/AdPromo.h"

namespace engine {
class World;
}
namespace video {
class VideoPlayer;
}

namespace sdk {

class AdCardSdk;

enum class CardKind { Interstitial, Rewarded, Banner };

// The component at the root of a card; its buttons call Close and Open.
class AdCardView : public engine::Component {
public:
    CardKind kind = CardKind::Interstitial;
    PromoCard promo;
    bool house = true;          // promotes this game
    AdCardSdk* sdk = nullptr;
    double closeDelay = 3, countdown = 5, videoOpenLimit = 3;

    double shownFor = 0;        // real seconds on the screen
    bool completed = false;     // a rewarded card reached its end
    bool closed = false;
    bool videoMode = false;     // a rewarded card plays a real video
    double countdownLeft() const;
    bool closable() const;

    // Close (the close or continue button); Open (the install button).
    void Close();
    void Open();

    void Update() override;
    void OnDestroy() override;

    // Parts, found by the builder.
    engine::Ref<engine::GameObject> closeButton, closeHint, continueButton, countdownText, progress, cardPanel,
        videoObject, topLabel, subtitle;
    std::shared_ptr<video::VideoPlayer> player;

private:
    void refresh();
    double countdownStart_ = 0;
    bool countdownStarted_ = false;
};

// Builds the UI of a card (AdCardLayout.cpp): a root object that survives
// scene loads, with its canvas above every canvas of the game.
AdCardView& buildCard(engine::World& world, CardKind kind, const PromoCard& promo, bool house);
// The house card's picture ("mem:ads/house"), painted on first use.
std::string houseArt(engine::World& world);

}  // namespace sdk
