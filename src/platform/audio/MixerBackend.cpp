/*
 * Mixes the music voices and one-shots into 16-bit stereo. The game thread starts and changes
 * voices, and update() brings them in line with their sources each frame; mix() may run on a
 * device's thread, so voices and the listener volume are shared under mutex_. Sample data is
 * fetched before the lock is taken. With no device attached, update() itself renders as much as
 * real time has passed, so that voices still reach their end.
 */
#include "audio/MixerBackend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <spdlog/spdlog.h>

#include "audio/AudioSource.h"

namespace audio {

namespace {

// A mono clip goes to both channels at equal power.
constexpr float kMonoPan = 0.70710678f;

// The steady clock does not run backwards, so the unsigned difference to an earlier tick cannot
// wrap.
uint64_t nowMicros() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

MixerBackend::~MixerBackend() {
    // Runs while the members still exist and without mutex_ held, so a mix() waiting for the lock
    // can finish while the device stops.
    if (detach_) detach_();
}

void MixerBackend::attachDevice(std::string name, std::function<void()> detach) {
    std::lock_guard lock(mutex_);
    deviceName_ = std::move(name);
    // From here silent() is false and update() no longer renders. An empty `detach` would leave
    // the mixer silent.
    detach_ = std::move(detach);
}

std::shared_ptr<const MixerBackend::Pcm> MixerBackend::pcmFor(const AudioClip& c) {
    // Keyed by the clip's address; a new clip at the address of one that is
    // gone is told apart by its name and shape.
    auto& slot = pcm_[&c];
    if (slot && slot->name == c.name && slot->channels == c.channels && slot->rate == c.sampleRate &&
        slot->count == c.sampleCount())
        return slot;
    auto p = std::make_shared<Pcm>();
    p->name = c.name;
    p->count = c.sampleCount();
    p->channels = std::clamp(c.channels, 1, 2);
    p->rate = c.sampleRate > 0 ? c.sampleRate : kRate;
    std::string error;
    p->samples = c.readSamples(error);
    if (!error.empty()) spdlog::warn("audio: {}; it plays as silence", error);
    // A voice still playing the replaced data holds its own shared pointer, so that data lives
    // until the voice lets go. After a failed read the empty samples are kept as well, and
    // mixLocked ends such a voice at once.
    slot = std::move(p);
    return slot;
}

void MixerBackend::follow(Voice& v, const AudioSource& s, float volume) {
    v.gain = s.mute ? 0.f : std::clamp(volume, 0.f, 1.f);
    // The lower bound keeps the step in mixLocked above zero, so a voice at pitch 0 still moves on
    // and can end.
    v.pitch = std::clamp(s.pitch, 0.05f, 4.f);
}

void MixerBackend::setListenerVolume(float v) {
    std::lock_guard lock(mutex_);
    listener_ = std::max(0.f, v);
}

void MixerBackend::play(const AudioSource& s, const AudioClip& c) {
    auto pcm = pcmFor(c);  // may read the file: not while the device waits on the lock
    std::lock_guard lock(mutex_);
    // One entry per source: playing again overwrites the old voice, with its position and pause.
    Voice& v = music_[&s];
    v = Voice{};
    v.pcm = std::move(pcm);
    v.loop = s.loop;
    v.playing = true;
    follow(v, s, s.volume);
    if (!lastTick_) lastTick_ = nowMicros();
}

void MixerBackend::stop(const AudioSource& s) {
    std::lock_guard lock(mutex_);
    // The entry stays until update() finds its source gone; a stopped voice is skipped by the mix.
    if (auto it = music_.find(&s); it != music_.end()) it->second.playing = false;
}

void MixerBackend::pause(const AudioSource& s, bool paused) {
    std::lock_guard lock(mutex_);
    if (auto it = music_.find(&s); it != music_.end()) it->second.paused = paused;
}

void MixerBackend::oneShot(const AudioSource& s, const AudioClip& c, float volume) {
    auto pcm = pcmFor(c);  // may read the file: not while the device waits on the lock
    std::lock_guard lock(mutex_);
    Voice* voice = nullptr;
    for (auto& v : shots_)
        if (!v.playing) {
            voice = &v;
            break;
        }
    if (!voice) {
        if (shots_.size() >= kOneShotVoices) return;  // too many at once: drop this one
        voice = &shots_.emplace_back();
    }
    *voice = Voice{};
    voice->pcm = std::move(pcm);
    voice->owner = &s;
    voice->playing = true;
    // A one-shot's gain and pitch are set once here; update() follows only the music voices. A
    // volume of 0.8 with a scale of 2 comes in as 1.6 and is held at 1.
    follow(*voice, s, volume);
    if (!lastTick_) lastTick_ = nowMicros();
}

void MixerBackend::update(const std::vector<engine::Ref<AudioSource>>& sources) {
    std::lock_guard lock(mutex_);
    // Follow the live sources; forget the ones that are gone.
    live_.clear();
    for (auto& r : sources)
        if (const AudioSource* s = r.get()) live_.insert(s);
    // Must come before the loop below, which reads through the source pointers used as keys.
    std::erase_if(music_, [&](const auto& kv) { return !live_.count(kv.first); });
    for (auto& [s, v] : music_) {
        follow(v, *s, s->volume);
        v.loop = s->loop;
    }
    for (auto& v : shots_)
        if (v.owner && !live_.count(v.owner)) {
            v.playing = false;  // its source went with its object
            v.owner = nullptr;
        }
    if (silent()) {
        // Keep the silent mix's clock with real time, at most a quarter second a frame.
        const uint64_t now = nowMicros();
        const uint64_t us = lastTick_ ? std::min<uint64_t>(now - lastTick_, 250000) : 0;
        lastTick_ = now;
        // 16 ms gives 16000 * 44100 / 1000000 = 705 frames, and the quarter second limit 11025.
        // That largest product is over 11 billion, so it needs the 64 bits of `us`.
        const int frames = static_cast<int>(us * kRate / 1000000);
        if (frames > 0) {
            discard_.resize(static_cast<size_t>(frames) * 2);
            // mix() would lock mutex_ a second time, which a std::mutex does not allow.
            mixLocked(discard_.data(), frames);
        }
    }
}

void MixerBackend::mix(int16_t* out, int frames) {
    std::lock_guard lock(mutex_);
    mixLocked(out, frames);
}

std::vector<int16_t> MixerBackend::renderSilent(int frames) {
    std::vector<int16_t> out;
    if (!silent() || frames <= 0) return out;
    out.resize(static_cast<size_t>(frames) * 2);
    // mix() takes the lock itself, so the caller must not hold it.
    mix(out.data(), frames);
    return out;
}

// The caller holds mutex_. Voices are added up as floats in sum_ and clipped once at the end, so
// 30000 and 10000 give 32767 instead of wrapping, and a loud moment can still be brought down by a
// voice of opposite sign.
void MixerBackend::mixLocked(int16_t* out, int frames) {
    if (frames <= 0) return;
    sum_.assign(static_cast<size_t>(frames) * 2, 0.f);
    auto add = [&](Voice& v) {
        if (!v.playing || v.paused) return;
        const Pcm& p = *v.pcm;
        const size_t ch = static_cast<size_t>(p.channels);
        const size_t length = p.samples.size() / ch;  // frames in the clip
        if (length == 0) {
            v.playing = false;
            return;
        }
        // Clip frames per output frame: a 22050 Hz clip at pitch 1 moves by 0.5, at pitch 2 by 1.
        const double step = static_cast<double>(p.rate) / kRate * v.pitch;
        const float gain = v.gain * listener_ * (ch == 1 ? kMonoPan : 1.f);
        const int16_t* s = p.samples.data();
        for (size_t i = 0; i < static_cast<size_t>(frames); ++i) {
            if (v.position >= static_cast<double>(length)) {
                if (!v.loop) {
                    v.playing = false;
                    return;
                }
                // Keeps the overshoot so a loop stays in time: 100.25 in a clip of 100 frames
                // becomes 0.25.
                v.position = std::fmod(v.position, static_cast<double>(length));
            }
            // Between two neighbouring frames; past the last one a loop goes
            // on into its first.
            const size_t a = static_cast<size_t>(v.position);
            const size_t b = a + 1 < length ? a + 1 : v.loop ? 0 : a;
            const float t = static_cast<float>(v.position - static_cast<double>(a));
            const float l0 = s[a * ch], l1 = s[b * ch];
            // With one channel `ch - 1` is 0, so the right side reads the same sample as the left.
            const float r0 = s[a * ch + ch - 1], r1 = s[b * ch + ch - 1];
            sum_[i * 2] += (l0 + (l1 - l0) * t) * gain;
            sum_[i * 2 + 1] += (r0 + (r1 - r0) * t) * gain;
            v.position += step;
        }
    };
    for (auto& [s, v] : music_) add(v);
    for (auto& v : shots_) add(v);
    for (size_t i = 0; i < sum_.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(std::lround(sum_[i]), -32768L, 32767L));
}

int MixerBackend::voicesPlaying() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& [s, v] : music_) n += v.playing && !v.paused;
    for (auto& v : shots_) n += v.playing && !v.paused;
    return n;
}

}  // namespace audio
