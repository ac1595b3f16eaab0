#pragma once
// Stands in for the advertising façade until the ad SDK is in the game: an
// interstitial only logs, and a rewarded video is either granted or refused
// by a setting. A granted reward reaches the run controller on the next
// frame, never inside the call that asked for it.
//
// It is a persistent service: one copy, kept across scene loads (see
// foundation/SingleCopy.h); the one that starts sets the frame rate to 60.
//
// The setting: the field `grantVideos` of the scene, overridden by the
// environment variable STUNTBIKE_REWARDED_VIDEO ("grant" or "refuse").
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class AdStandIn : public engine::Component {
public:
    static engine::Ref<AdStandIn> instance;
    static constexpr int kTargetFrameRate = 60;

    bool grantVideos = true;
    int videosShown = 0;     // rewarded videos granted
    int videosRefused = 0;   // requests with no video available
    int interstitials = 0;   // interstitial requests

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Inter();
    void Reward(std::string tag);
    bool grants() const;

private:
    engine::Routine deliver(std::string tag);
};
