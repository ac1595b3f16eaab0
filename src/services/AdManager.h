#pragma once
// The advertising façade the game calls: interstitials paced by a minimum
// interval of game time, rewarded videos by tag, the banner and the review
// prompt. One persistent copy.
//
// The remote interstitial interval may arrive before the façade exists (the
// database answers before consent is given); it is kept and applied when the
// façade registers.
#include <optional>

#include "engine/Component.h"
#include "engine/Object.h"

class AdManager : public engine::Component {
public:
    static engine::Ref<AdManager> instance;

    float intervalTime = 60.f;  // seconds of scaled game time between interstitials
    float timer = 0.f;          // counts down; an interstitial may show at 0

    // The interval from the remote configuration: sets `timer` and
    // `intervalTime` of the registered façade, or waits for one.
    static void applyRemoteInterval(float seconds);
    static std::optional<float> pendingRemoteInterval();

    void Awake() override;
    void OnDestroy() override;

private:
    static std::optional<float> pending_;
};
