#pragma once
// Plays one clip at a time (music, looping or not) and any number of
// overlapping one-shots. The audio system mixes or records what it plays.
#include "audio/AudioClip.h"
#include "engine/Assets.h"
#include "engine/Component.h"

namespace audio {

class AudioSource : public engine::Component {
public:
    engine::AssetRef<AudioClip> clip;
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;

    void Awake() override;
    void OnDisable() override;

    void Play();
    void Stop();
    void Pause();
    void UnPause();
    void PlayOneShot(const engine::AssetRef<AudioClip>& c, float volumeScale = 1.f);
    void PlayOneShot(std::shared_ptr<const AudioClip> c, float volumeScale = 1.f);
    void setClip(const engine::AssetRef<AudioClip>& c) { clip = c; }
    bool isPlaying() const { return playing_ && !paused_; }
    // Seconds into the current clip.
    float time() const { return position_; }

    // Advanced by the audio system.
    void advance(float realDelta);
    uint64_t playId() const { return playId_; }

private:
    bool playing_ = false;
    bool paused_ = false;
    float position_ = 0.f;
    uint64_t playId_ = 0;
};

}  // namespace audio
