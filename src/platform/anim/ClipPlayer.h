#pragma once
// Plays clips on one object: the shared core of Animation and Animator.
#include <string>
#include <vector>

#include "anim/AnimationClip.h"

namespace anim {

// One clip's playing state (the legacy player's "animation state").
struct AnimationState {
    const AnimationClip* clip = nullptr;
    float time = 0.f;      // seconds into the clip
    float speed = 1.f;
    float weight = 1.f;
    int layer = 0;
    // Blend mode. An additive state adds how far each of its properties has
    // moved from the clip's start, times its weight, onto the value the
    // other states leave there (or the property's own value when nothing
    // else writes it); it is applied after every blended state.
    bool additive = false;
    WrapMode wrapMode = WrapMode::Once;  // the clip's at first
    bool enabled = false;   // playing
    float fadeTarget = 1.f;
    float fadeSpeed = 0.f;  // weight per second while cross-fading
    bool fresh = false;     // started since the last advance: its events at 0 are due
    // Additive states, per curve: the offset last added and the value read
    // back after adding it (so an offset is not added on top of itself).
    std::vector<float> addedOffset, addedResult;

    float length() const { return clip ? clip->length : 0.f; }
    float normalizedTime() const { return length() > 0.f ? time / length() : 0.f; }
    void setNormalizedTime(float n) { time = n * length(); }
    const std::string& name() const;
};

class ClipPlayer {
public:
    void setClips(const std::vector<AnimationClip>* clips);
    // True while the player's states still match that clip list.
    bool boundTo(const std::vector<AnimationClip>* clips) const {
        return clips_ == clips && clips && states_.size() == clips->size() &&
               (clips->empty() || states_.front().clip == &clips->front());
    }
    AnimationState* state(std::string_view name);
    const AnimationState* state(std::string_view name) const;

    // Starts a clip from its beginning and stops the others on its layer.
    bool play(std::string_view name);
    // Starts a clip and fades the others on its layer (or on every layer)
    // out over `fade` seconds.
    bool crossFade(std::string_view name, float fade, bool allLayers = false);
    void stop();
    void stop(std::string_view name);
    bool isPlaying() const;
    bool isPlaying(std::string_view name) const;

    // Advances the playing states by dt, writes their properties on root and
    // calls the events passed on the way (each at most once per pass).
    void advance(engine::GameObject& root, float dt);

private:
    void sample(engine::GameObject& root, AnimationState& s);
    std::vector<AnimationState> states_;
    const std::vector<AnimationClip>* clips_ = nullptr;
};

}  // namespace anim
