/*
 * Puts a ClipPlayer behind a component: play calls only mark a clip as started, and the next
 * Update writes its values and calls its events. Access goes through player(), which binds the
 * clip list first.
 */
#include "anim/Animation.h"

#include <spdlog/spdlog.h>

#include "engine/GameObject.h"
#include "engine/World.h"

namespace anim {

void Animation::Awake() { player(); }

// Rebinding builds fresh states, so play positions and changes made through operator[] are lost
// once the list changes size or its storage moves.
ClipPlayer& Animation::player() {
    if (!player_.boundTo(&clips)) player_.setClips(&clips);
    return player_;
}

void Animation::OnEnable() {
    if (playAutomatically && !clip.empty()) Play(clip);
}

void Animation::Update() { player().advance(gameObject(), world().time().deltaTime); }

bool Animation::Play() { return Play(clip); }

bool Animation::Play(std::string_view name) {
    if (player().play(name)) return true;
    spdlog::warn("{}: no animation clip '{}'", gameObject().path(), name);
    return false;
}

bool Animation::CrossFade(std::string_view name, float fadeLength, PlayMode mode) {
    if (player().crossFade(name, fadeLength, mode == PlayMode::StopAll)) return true;
    spdlog::warn("{}: no animation clip '{}'", gameObject().path(), name);
    return false;
}

void Animation::Stop() { player().stop(); }
void Animation::Stop(std::string_view name) { player().stop(name); }

float Animation::clipLength(std::string_view name) const {
    const AnimationState* s = player().state(name);
    return s ? s->length() : 0.f;
}

}  // namespace anim
