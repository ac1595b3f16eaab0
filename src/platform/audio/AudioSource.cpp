/*
 * Keeps the play state of one source and passes each change on to the audio backend. The position
 * kept here is the source's own count in clip seconds, moved on by advance(); it is not read back
 * from the device. One-shots leave that state alone and are only recorded and started.
 */
#include "audio/AudioSource.h"

#include "audio/AudioSystem.h"
#include "engine/GameObject.h"

namespace audio {

void AudioSource::Awake() {
    AudioSystem::get().track(*this);
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    if (playing_) AudioSystem::get().backend().stop(*this);
    playing_ = false;
}

void AudioSource::Play() {
    if (!clip) return;
    playing_ = true;
    paused_ = false;
    position_ = 0.f;
    ++playId_;
    auto& sys = AudioSystem::get();
    // Tracked here too, so a source played before its Awake is still advanced.
    sys.track(*this);
    sys.recordPlay(*this, *clip.get(), volume, false);
    sys.backend().play(*this, *clip.get());
}

void AudioSource::Stop() {
    if (playing_) AudioSystem::get().backend().stop(*this);
    playing_ = false;
    paused_ = false;
    position_ = 0.f;
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    AudioSystem::get().backend().pause(*this, true);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    AudioSystem::get().backend().pause(*this, false);
}

void AudioSource::PlayOneShot(const engine::AssetRef<AudioClip>& c, float volumeScale) {
    PlayOneShot(c.asset, volumeScale);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> c, float volumeScale) {
    if (!c) return;
    auto& sys = AudioSystem::get();
    sys.recordPlay(*this, *c, volume * volumeScale, true);
    sys.backend().oneShot(*this, *c, volume * volumeScale);
}

void AudioSource::advance(float dt) {
    if (!playing_ || paused_ || !clip) return;
    // Clip seconds, not real ones: half a second at pitch 2 moves the position by 1.
    position_ += dt * std::max(0.f, pitch);
    const float len = clip->length();
    if (position_ >= len) {
        // The remainder carries over: 3.2 in a 3 second clip becomes 0.2. A clip without length
        // ends even when looping, as fmod by zero gives no number.
        if (loop && len > 0.f)
            position_ = std::fmod(position_, len);
        else {
            playing_ = false;
            position_ = 0.f;
        }
    }
}

}  // namespace audio
