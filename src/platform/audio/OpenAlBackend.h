#pragma once
// Plays the audio system's sources through OpenAL Soft: one OpenAL source per
// AudioSource for its clip (music, loops), a pool for overlapping one-shots,
// pitch and volume followed every frame, and the listener volume as the
// listener's gain.
//
// When no output device opens (a machine without a sound card), it says so in
// the log and plays into a silent device instead: OpenAL's loopback device,
// rendered and thrown away each frame, so sources still run and end on time.
// (Choosing OpenAL's null driver through ALSOFT_DRIVERS only works before the
// library's first call; by the time a device fails to open it is too late.)
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioSystem.h"

namespace audio {

class OpenAlBackend : public AudioBackend {
public:
    struct Options {
        std::string deviceName;  // empty: the default output device
        bool forceSilent = false;
    };
    // Null only when OpenAL cannot even make the silent device.
    static std::unique_ptr<OpenAlBackend> open(const Options& options);
    static std::unique_ptr<OpenAlBackend> open() { return open(Options{}); }
    ~OpenAlBackend() override;

    bool silent() const { return silent_; }
    const std::string& deviceName() const { return deviceName_; }
    static constexpr int kSilentRate = 44100;

    void setListenerVolume(float v) override;
    void play(const AudioSource& s, const AudioClip& c) override;
    void stop(const AudioSource& s) override;
    void pause(const AudioSource& s, bool paused) override;
    void oneShot(const AudioSource& s, const AudioClip& c, float volume) override;
    void update(const std::vector<engine::Ref<AudioSource>>& sources) override;

    // The silent device only: renders `frames` stereo frames of the mix
    // (tests listen to it; update() renders and discards one frame's worth).
    std::vector<int16_t> renderSilent(int frames);
    int voicesPlaying() const;

private:
    struct Device;
    OpenAlBackend() = default;
    unsigned bufferFor(const AudioClip& c);
    unsigned musicSourceFor(const AudioSource& s);
    void applySource(unsigned src, const AudioSource& s, float volume);

    std::unique_ptr<Device> dev_;
    bool silent_ = false;
    std::string deviceName_;
    float listenerVolume_ = 1.f;
    std::map<const AudioClip*, unsigned> buffers_;
    std::map<const AudioSource*, unsigned> music_;
    struct Shot {
        unsigned source = 0;
        const AudioSource* owner = nullptr;
        float volume = 1.f;
    };
    std::vector<Shot> shots_;
    uint64_t lastTick_ = 0;
};

}  // namespace audio
