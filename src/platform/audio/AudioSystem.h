#pragma once
// The World's audio: the listener volume, a record of everything started
// (headless runs and tests read it), and the output backend that really
// plays (the game's own mixer on SDL audio on the desktop; none headless).
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioClip.h"
#include "engine/Object.h"
#include "engine/World.h"

namespace audio {

class AudioSource;

struct PlayEvent {
    std::string source;  // object path
    std::string clip;
    float volume = 1.f;  // source volume (times the one-shot scale)
    float pitch = 1.f;
    bool oneShot = false;
    bool loop = false;
    uint64_t frame = 0;
};

// What a real output device does; the null backend does nothing.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void setListenerVolume(float) {}
    // Music-style playback of a source's clip (replaces what the source played).
    virtual void play(const AudioSource&, const AudioClip&) {}
    virtual void stop(const AudioSource&) {}
    virtual void pause(const AudioSource&, bool /*paused*/) {}
    virtual void oneShot(const AudioSource&, const AudioClip&, float /*volume*/) {}
    // Once per frame: follow volume, pitch and position changes.
    virtual void update(const std::vector<engine::Ref<AudioSource>>&) {}
};

class AudioSystem : public engine::WorldSystem {
public:
    explicit AudioSystem(engine::World& w);
    static AudioSystem& get() { return engine::World::current().system<AudioSystem>(); }

    float listenerVolume() const { return listenerVolume_; }
    void setListenerVolume(float v);

    void setBackend(std::unique_ptr<AudioBackend> b) { backend_ = std::move(b); }
    AudioBackend& backend() { return *backend_; }

    std::vector<PlayEvent> played;  // every Play and one-shot, in order

    // Used by AudioSource.
    void track(AudioSource& s);
    void recordPlay(const AudioSource& s, const AudioClip& c, float volume, bool oneShot);

    void draw(engine::World& w) override;

private:
    engine::World& world_;
    float listenerVolume_ = 1.f;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<engine::Ref<AudioSource>> sources_;
};

// The overall volume, as game code sets it.
struct AudioListener {
    static float volume() { return AudioSystem::get().listenerVolume(); }
    static void setVolume(float v) { AudioSystem::get().setListenerVolume(v); }
};

}  // namespace audio
