#pragma once
// The legacy animation player: named clips of keyframed properties with
// events, played, cross-faded and stopped by name. Advances with scaled game
// time in the frame update.
#include <string>
#include <vector>

#include "anim/ClipPlayer.h"
#include "engine/Component.h"

namespace anim {

// Which clips a cross-fade fades out: those on the faded-in clip's layer, or all.
enum class PlayMode { StopSameLayer, StopAll };

class Animation : public engine::Component {
public:
    std::vector<AnimationClip> clips;
    std::string clip;               // the default clip
    bool playAutomatically = true;  // play the default clip when enabled

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    bool Play();  // the default clip
    bool Play(std::string_view name);
    bool CrossFade(std::string_view name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
    void Stop();
    void Stop(std::string_view name);
    bool isPlaying() const { return player().isPlaying(); }
    bool IsPlaying(std::string_view name) const { return player().isPlaying(name); }
    // The state of a clip (speed, weight, wrap mode, layer, normalised time); null if unknown.
    AnimationState* operator[](std::string_view name) { return player().state(name); }
    float clipLength(std::string_view name) const;

    // Operations for bindings.
    void PlayClip(std::string name) { Play(name); }
    void StopAll() { Stop(); }

private:
    ClipPlayer& player();
    const ClipPlayer& player() const { return const_cast<Animation*>(this)->player(); }
    ClipPlayer player_;
};

}  // namespace anim
