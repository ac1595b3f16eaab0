/*
 * Tracks the sources, logs what they start, and once per frame moves them on before the backend
 * follows them.
 */
#include "audio/AudioSystem.h"

#include <algorithm>

#include "audio/AudioSource.h"
#include "engine/GameObject.h"

namespace audio {

AudioSystem::AudioSystem(engine::World& w)
    : world_(w), backend_(std::make_unique<AudioBackend>()) {}

void AudioSystem::setListenerVolume(float v) {
    listenerVolume_ = std::clamp(v, 0.f, 1.f);
    backend_->setListenerVolume(listenerVolume_);
}

void AudioSystem::track(AudioSource& s) {
    // Awake and each Play come here; a source listed twice would be advanced twice a frame.
    for (auto& r : sources_)
        if (r.get() == &s) return;
    sources_.emplace_back(&s);
}

void AudioSystem::recordPlay(const AudioSource& s, const AudioClip& c, float volume, bool oneShot) {
    played.push_back({s.gameObject().path(), c.name, volume, s.pitch, oneShot, s.loop,
                      world_.time().frameCount});
}

void AudioSystem::draw(engine::World& w) {
    // Dead references go first, because the next loop dereferences each one without a check.
    std::erase_if(sources_, [](auto& r) { return !r; });
    for (auto& r : sources_) r->advance(w.time().unscaledDeltaTime);
    backend_->update(sources_);
}

}  // namespace audio
