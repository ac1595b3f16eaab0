/*
 * Plays the sources through OpenAL, on a real device or, failing that, on a loopback device that
 * renders only when asked. Each AudioSource gets one OpenAL source for its clip, while one-shots
 * share a pool, and both draw on buffers cached per clip. update() applies the sources' settings
 * every frame, frees what belonged to sources that are gone, and drives the silent device's clock.
 * open() must have made the context current before any other call.
 */
#include "audio/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <algorithm>
#include <chrono>
#include <spdlog/spdlog.h>

#include "audio/AudioSource.h"

namespace audio {

namespace {
constexpr size_t kOneShotVoices = 24;
// No effect sends: the game uses no reverb or other effects, and each of the
// context's voices would carry mixing state for them (0.8 MB).
const ALCint kContextAttributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};

uint64_t nowMicros() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}
}  // namespace

// `render` is looked up only for the silent device and stays null with a real one, so renderSilent
// checks silent_ before using it.
struct OpenAlBackend::Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
};

std::unique_ptr<OpenAlBackend> OpenAlBackend::open(const Options& o) {
    std::unique_ptr<OpenAlBackend> b(new OpenAlBackend());
    b->dev_ = std::make_unique<Device>();
    Device& d = *b->dev_;
    if (!o.forceSilent) {
        d.device = alcOpenDevice(o.deviceName.empty() ? nullptr : o.deviceName.c_str());
        if (d.device) {
            d.context = alcCreateContext(d.device, kContextAttributes);
            if (!d.context || !alcMakeContextCurrent(d.context)) {
                if (d.context) alcDestroyContext(d.context);
                alcCloseDevice(d.device);
                // Clearing the handles sends a device that opened but got no context on to the
                // silent branch below.
                d = Device{};
            }
        }
    }
    if (d.device) {
        // The fuller name needs an extension; without it the query gives null and the plain device
        // name is used.
        const ALCchar* name = alcGetString(d.device, ALC_ALL_DEVICES_SPECIFIER);
        if (!name) name = alcGetString(d.device, ALC_DEVICE_SPECIFIER);
        b->deviceName_ = name ? name : "default";
        spdlog::info("audio: playing on '{}'", b->deviceName_);
    } else {
        // Loopback is an extension, so its functions are looked up at run time and may be missing.
        auto loopOpen = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        d.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
            alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        if (!loopOpen || !d.render || !(d.device = loopOpen(nullptr))) {
            spdlog::warn("audio: no sound device and no silent device; sound is off");
            return nullptr;
        }
        // Stereo and 16-bit must match the buffer in renderSilent, which holds two int16_t per
        // frame.
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                ALC_SHORT_SOFT, ALC_FREQUENCY, kSilentRate, ALC_MAX_AUXILIARY_SENDS, 0, 0};
        d.context = alcCreateContext(d.device, attrs);
        if (!d.context || !alcMakeContextCurrent(d.context)) {
            spdlog::warn("audio: the silent device did not start; sound is off");
            if (d.context) alcDestroyContext(d.context);
            alcCloseDevice(d.device);
            return nullptr;
        }
        b->silent_ = true;
        b->deviceName_ = "silent";
        spdlog::warn("audio: {}; playing on a silent device",
                     o.forceSilent ? "sound output is off" : "no sound device could be opened");
    }
    alDistanceModel(AL_NONE);  // the game's sounds are not placed in space
    // Without a starting tick the first update() would measure from the clock's own zero and
    // render the full quarter second.
    b->lastTick_ = nowMicros();
    return b;
}

OpenAlBackend::~OpenAlBackend() {
    // When open() finds neither kind of device there is no context, and nothing to free.
    if (!dev_ || !dev_->context) return;
    alcMakeContextCurrent(dev_->context);
    // Sources go before buffers, because OpenAL refuses to delete a buffer that is still attached
    // to a source. The context is current until both are gone, and is released before it is
    // destroyed.
    for (auto& s : shots_) alDeleteSources(1, &s.source);
    for (auto& [k, src] : music_) alDeleteSources(1, &src);
    for (auto& [k, buf] : buffers_) alDeleteBuffers(1, &buf);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(dev_->context);
    alcCloseDevice(dev_->device);
}

unsigned OpenAlBackend::bufferFor(const AudioClip& c) {
    if (auto it = buffers_.find(&c); it != buffers_.end()) return it->second;
    ALuint buf = 0;
    alGenBuffers(1, &buf);
    const ALenum fmt = c.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // OpenAL keeps its own copy: the one read here goes at once.
    std::string error;
    const std::vector<int16_t> samples = c.readSamples(error);
    if (!error.empty()) spdlog::warn("audio: {}; it plays as silence", error);
    alBufferData(buf, fmt, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(int16_t)), c.sampleRate);
    // Kept until the destructor, so a clip's samples are read for its first play only. A failed
    // read is cached too, as a buffer without samples.
    buffers_[&c] = buf;
    return buf;
}

unsigned OpenAlBackend::musicSourceFor(const AudioSource& s) {
    if (auto it = music_.find(&s); it != music_.end()) return it->second;
    ALuint src = 0;
    alGenSources(1, &src);
    // Relative to the listener and left at the default position, the source sits at the listener
    // itself.
    alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
    music_[&s] = src;
    return src;
}

void OpenAlBackend::applySource(unsigned src, const AudioSource& s, float volume) {
    alSourcef(src, AL_GAIN, s.mute ? 0.f : std::max(0.f, volume));
    // OpenAL accepts only pitches above zero, so 0 or a negative value becomes 0.05.
    alSourcef(src, AL_PITCH, std::clamp(s.pitch, 0.05f, 4.f));
}

void OpenAlBackend::setListenerVolume(float v) {
    listenerVolume_ = v;
    alListenerf(AL_GAIN, v);
}

void OpenAlBackend::play(const AudioSource& s, const AudioClip& c) {
    const ALuint src = musicSourceFor(s);
    // OpenAL does not let the buffer of a playing or paused source be changed, so the source is
    // stopped first.
    alSourceStop(src);
    alSourcei(src, AL_BUFFER, static_cast<ALint>(bufferFor(c)));
    alSourcei(src, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    applySource(src, s, s.volume);
    alSourcePlay(src);
}

void OpenAlBackend::stop(const AudioSource& s) {
    if (auto it = music_.find(&s); it != music_.end()) alSourceStop(it->second);
}

void OpenAlBackend::pause(const AudioSource& s, bool paused) {
    auto it = music_.find(&s);
    if (it == music_.end()) return;
    // Playing a paused source goes on where it stopped, but playing one that already runs starts
    // it over. AudioSource::UnPause calls this only while its own pause flag is set.
    if (paused)
        alSourcePause(it->second);
    else
        alSourcePlay(it->second);
}

void OpenAlBackend::oneShot(const AudioSource& s, const AudioClip& c, float volume) {
    Shot* voice = nullptr;
    for (auto& v : shots_) {
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // Nothing here is told when a one-shot ends; OpenAL's state shows which voice is free
        // again.
        if (state != AL_PLAYING) {
            voice = &v;
            break;
        }
    }
    if (!voice) {
        if (shots_.size() >= kOneShotVoices) return;  // too many at once: drop this one
        Shot v;
        alGenSources(1, &v.source);
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
        shots_.push_back(v);
        // Taken after the push, which may move the vector's storage.
        voice = &shots_.back();
    }
    voice->owner = &s;
    voice->volume = volume;
    alSourceStop(voice->source);
    alSourcei(voice->source, AL_BUFFER, static_cast<ALint>(bufferFor(c)));
    // The source's loop setting is left out on purpose: a looping one-shot would not end and would
    // hold its voice.
    alSourcei(voice->source, AL_LOOPING, AL_FALSE);
    applySource(voice->source, s, volume);
    alSourcePlay(voice->source);
}

void OpenAlBackend::update(const std::vector<engine::Ref<AudioSource>>& sources) {
    // Follow the live sources; forget the ones that are gone.
    std::map<const AudioSource*, unsigned> live;
    for (auto& r : sources) {
        const AudioSource* s = r.get();
        if (!s) continue;
        if (auto it = music_.find(s); it != music_.end()) {
            applySource(it->second, *s, s->volume);
            alSourcei(it->second, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
            // Copied before the erase, which makes the iterator invalid.
            live.insert(*it);
            music_.erase(it);
        }
    }
    for (auto& [s, src] : music_) {
        alSourceStop(src);
        alDeleteSources(1, &src);
    }
    music_ = std::move(live);
    for (auto& v : shots_) {
        if (!v.owner) continue;
        // An owner in music_ was just found alive, which spares the search. One that has only
        // played one-shots has no entry there, so the whole list is checked before its sound is
        // cut.
        if (!music_.count(v.owner)) {
            bool stillThere = false;
            for (auto& r : sources)
                if (r.get() == v.owner) stillThere = true;
            if (!stillThere) {
                alSourceStop(v.source);  // its source went with its object
                // The voice stays in the pool, stopped, for a later one-shot to take.
                v.owner = nullptr;
            }
        }
    }
    if (silent_) {
        // Keep the silent device's clock with real time, at most a quarter second a frame.
        const uint64_t now = nowMicros();
        // After a long stall only a quarter second is rendered, and the rest of the missed time is
        // skipped.
        const uint64_t us = std::min<uint64_t>(now - lastTick_, 250000);
        lastTick_ = now;
        const int frames = static_cast<int>(us * kSilentRate / 1000000);
        // The samples are thrown away; the call matters because a loopback device moves on only by
        // rendering.
        if (frames > 0) renderSilent(frames);
    }
}

std::vector<int16_t> OpenAlBackend::renderSilent(int frames) {
    std::vector<int16_t> out;
    if (!silent_ || frames <= 0) return out;
    out.resize(static_cast<size_t>(frames) * 2);
    dev_->render(dev_->device, out.data(), frames);
    return out;
}

int OpenAlBackend::voicesPlaying() const {
    int n = 0;
    auto count = [&](ALuint src) {
        ALint state = 0;
        alGetSourcei(src, AL_SOURCE_STATE, &state);
        // Paused sources have a state of their own and are not counted.
        if (state == AL_PLAYING) ++n;
    };
    for (auto& [s, src] : music_) count(src);
    for (auto& v : shots_) count(v.source);
    return n;
}

}  // namespace audio
