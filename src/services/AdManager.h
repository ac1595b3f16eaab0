#pragma once
// The advertising façade the game calls: interstitials paced by a minimum
// interval of scaled game time, rewarded videos by tag, the banner calls and
// the store review prompt. One persistent copy, on the object that "Splash"
// activates after consent; a later copy (a reloaded scene's) goes at the end
// of its first frame and never starts, so it never adds a second wrapper.
//
// The remote interstitial interval may arrive before the façade exists (the
// database answers before consent is given); it is kept and applied when the
// façade registers.
//
// The SDK's app key is the scene's `appKey` unless the environment variable
// STUNTBIKE_AD_APP_KEY is set; it is passed on, never logged.
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

class IrsAdManager;

class AdManager : public engine::Component {
public:
    static engine::Ref<AdManager> instance;
    static constexpr int kTargetFrameRate = 60;
    static constexpr const char* kAppKeyVariable = "STUNTBIKE_AD_APP_KEY";

    std::string appKey;         // set in the scene
    float intervalTime = 60.f;  // seconds of scaled game time between interstitials
    float timer = 0.f;          // counts down; an interstitial may show at 0
    bool canshowInter = false;  // the interval has passed
    engine::Ref<IrsAdManager> irsAdManager;

    // The interval from the remote configuration: sets `timer` and
    // `intervalTime` of the registered façade, or waits for one.
    static void applyRemoteInterval(float seconds);
    static std::optional<float> pendingRemoteInterval();
    static void forgetPendingRemoteInterval();  // a fresh start (tests)

    // The key the SDK gets: the environment's, else the scene's.
    std::string effectiveAppKey() const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Inter();
    void ConfirmInter();
    void ResetTimer();
    void Reward(std::string rt);
    void ShowBanner() {}
    void HideBanner() {}
    void OpenReviewPrompt(engine::GameObject* ReviewPanel);
    // For bindings: the panel by its path in the scene ("Canvas/RateUsPanel").
    void OpenReviewPromptAt(std::string panelPath);

    int interstitialsShown = 0;  // interstitial requests that passed the pacing

private:
    static std::optional<float> pending_;
};
