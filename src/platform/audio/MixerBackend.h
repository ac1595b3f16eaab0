#pragma once
// Plays the audio system's sources with the game's own mixer: one voice per
// AudioSource for its clip (music, loops), a pool for overlapping one-shots,
// pitch and volume followed every frame, and the listener volume over the
// whole mix. The mix is 16-bit stereo at kRate.
//
// An output device pulls the mix from its own thread (mix()); the desktop
// attaches one (desktop/SdlAudio.h). Without one the mixer is silent: the mix
// is rendered and thrown away each frame, so sources still run and end on
// time, and tests listen to it through renderSilent().
//
// A clip's samples are read the first time it plays and kept for the run (a
// few seconds of effects and the music tracks that played).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "audio/AudioSystem.h"

namespace audio {

class MixerBackend : public AudioBackend {
public:
    static constexpr int kRate = 44100;
    static constexpr size_t kOneShotVoices = 24;

    MixerBackend() = default;
    ~MixerBackend() override;
    MixerBackend(const MixerBackend&) = delete;
    MixerBackend& operator=(const MixerBackend&) = delete;

    // An output device now pulls the mix; `detach` stops it (called before
    // the mixer goes).
    void attachDevice(std::string name, std::function<void()> detach);
    bool silent() const { return !detach_; }
    const std::string& deviceName() const { return deviceName_; }

    // `frames` stereo frames of the mix into `out` (any thread).
    void mix(int16_t* out, int frames);
    // The silent mixer only: renders `frames` stereo frames of the mix.
    std::vector<int16_t> renderSilent(int frames);
    int voicesPlaying() const;

    void setListenerVolume(float v) override;
    void play(const AudioSource& s, const AudioClip& c) override;
    void stop(const AudioSource& s) override;
    void pause(const AudioSource& s, bool paused) override;
    void oneShot(const AudioSource& s, const AudioClip& c, float volume) override;
    void update(const std::vector<engine::Ref<AudioSource>>& sources) override;

private:
    struct Pcm {
        std::string name;
        int channels = 1, rate = kRate;
        size_t count = 0;              // the clip's sample count when it was read
        std::vector<int16_t> samples;  // interleaved
    };
    struct Voice {
        std::shared_ptr<const Pcm> pcm;
        double position = 0;  // in the clip's frames
        float gain = 1.f, pitch = 1.f;
        bool loop = false, paused = false, playing = false;
        const AudioSource* owner = nullptr;  // one-shots: the source that started it
    };
    std::shared_ptr<const Pcm> pcmFor(const AudioClip& c);
    static void follow(Voice& v, const AudioSource& s, float volume);
    void mixLocked(int16_t* out, int frames);

    mutable std::mutex mutex_;
    std::function<void()> detach_;
    std::string deviceName_ = "silent";
    float listener_ = 1.f;
    std::map<const AudioClip*, std::shared_ptr<const Pcm>> pcm_;  // the game thread's alone
    std::unordered_set<const AudioSource*> live_;                   // update()'s, kept for its storage
    std::map<const AudioSource*, Voice> music_;
    std::vector<Voice> shots_;
    std::vector<float> sum_;         // the mix before it is clipped to 16 bits
    std::vector<int16_t> discard_;   // the silent mixer's frames, thrown away
    uint64_t lastTick_ = 0;
};

}  // namespace audio
