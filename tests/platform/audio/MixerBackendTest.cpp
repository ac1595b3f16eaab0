/*
 * Plays generated clips through an AudioSource and judges the mixer by its own output, with no
 * sound hardware involved. The fixture hands the backend to the AudioSystem, which owns it from
 * then on, and keeps a raw pointer for rendering and counting voices. Sound is pulled by hand:
 * rendering moves playback forward, so the order and length of the listen calls decide what a test
 * hears. Loudness is read as the root mean square of the left channel and pitch as its number of
 * sign changes, which lets tests compare ratios instead of exact samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <sstream>

#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "audio/MixerBackend.h"
#include "engine/GameObject.h"
#include "testing/Harness.h"

using audio::MixerBackend;
using engine::testing::Harness;

namespace {

// A tone clip: `hz` at half amplitude, mono.
engine::AssetRef<audio::AudioClip> toneClip(float hz, float seconds, int rate = 44100) {
    auto c = std::make_shared<audio::AudioClip>();
    c->name = "tone";
    c->sampleRate = rate;
    c->channels = 1;
    c->samples.resize(static_cast<size_t>(seconds * static_cast<float>(rate)));
    for (size_t i = 0; i < c->samples.size(); ++i)
        c->samples[i] = static_cast<int16_t>(16384 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
    engine::AssetRef<audio::AudioClip> ref;
    ref.path = "audio/tone.wav";
    ref.asset = c;
    return ref;
}

struct Heard {
    double rms = 0;  // left channel
    int crossings = 0;
};

// Renders `seconds` of the silent mixer's output and measures the left channel.
Heard listen(MixerBackend& b, float seconds) {
    // The result interleaves left and right, so the loop below steps by two and there are size / 2
    // frames.
    const auto pcm = b.renderSilent(static_cast<int>(seconds * MixerBackend::kRate));
    Heard h;
    double sum = 0;
    int16_t prev = 0;
    for (size_t i = 0; i < pcm.size(); i += 2) {
        sum += static_cast<double>(pcm[i]) * pcm[i];
        // Zero counts as positive here, so pure silence gives no crossings: -5, 0, 7 is one
        // crossing, not two. The first frame has no predecessor and is skipped.
        if (i > 0 && ((prev < 0) != (pcm[i] < 0))) ++h.crossings;
        prev = pcm[i];
    }
    h.rms = pcm.empty() ? 0 : std::sqrt(sum / static_cast<double>(pcm.size() / 2));
    return h;
}

struct SilentDevice : ::testing::Test {
    Harness h;
    MixerBackend* backend = nullptr;
    audio::AudioSource* source = nullptr;

    void SetUp() override {
        auto b = std::make_unique<MixerBackend>();
        backend = b.get();
        h.world().system<audio::AudioSystem>().setBackend(std::move(b));
        source = h.world().CreateGameObject("Music")->AddComponent<audio::AudioSource>();
        // At 44100 Hz a 441 Hz period is exactly 100 samples, so the clip holds 441 whole periods
        // and the loop's join adds no false crossing.
        source->clip = toneClip(441.f, 1.f);
        source->loop = true;
    }
};

TEST_F(SilentDevice, PlaysUntilADeviceIsAttached) {
    EXPECT_TRUE(backend->silent());
    EXPECT_EQ(backend->deviceName(), "silent");
    source->Play();
    ASSERT_EQ(h.world().system<audio::AudioSystem>().played.size(), 1u);
    EXPECT_EQ(backend->voicesPlaying(), 1);
    EXPECT_GT(listen(*backend, 0.05f).rms, 1000.0);
    // A device pulls the mix from now on; it is let go with the mixer.
    bool detached = false;
    backend->attachDevice("test device", [&] { detached = true; });
    EXPECT_FALSE(backend->silent());
    EXPECT_EQ(backend->deviceName(), "test device");
    EXPECT_TRUE(backend->renderSilent(100).empty());
    int16_t pulled[200] = {};
    backend->mix(pulled, 100);
    EXPECT_NE(std::count(std::begin(pulled), std::end(pulled), int16_t{0}), 200);
    // Replacing the backend destroys the mixer while the local flag captured by the detach
    // callback is still alive; backend dangles from here on.
    h.world().system<audio::AudioSystem>().setBackend(std::make_unique<audio::AudioBackend>());
    EXPECT_TRUE(detached);
}

TEST_F(SilentDevice, VolumePitchAndListenerShapeWhatIsHeard) {
    source->Play();
    const Heard base = listen(*backend, 0.2f);
    ASSERT_GT(base.rms, 1000.0);
    // 441 Hz: two crossings a period.
    EXPECT_NEAR(base.crossings, 2 * 441 * 0.2, 6);

    struct Case {
        const char* what;
        float volume, listener, pitch;
        bool mute;
        double loudness;  // relative to the base
        double rate;      // crossings relative to the base
    };
    // Volume and listener volume multiply, as in "both": 0.5 * 0.5 = 0.25. Pitch changes the
    // crossings and leaves the loudness alone.
    const Case cases[] = {
        {"half volume", 0.5f, 1.f, 1.f, false, 0.5, 1.0},
        {"quarter listener", 1.f, 0.25f, 1.f, false, 0.25, 1.0},
        {"both", 0.5f, 0.5f, 1.f, false, 0.25, 1.0},
        {"double pitch", 1.f, 1.f, 2.f, false, 1.0, 2.0},
        {"half pitch", 1.f, 1.f, 0.5f, false, 1.0, 0.5},
        {"muted", 1.f, 1.f, 1.f, true, 0.0, 0.0},
        {"listener off", 1.f, 0.f, 1.f, false, 0.0, 0.0},
    };
    auto& sys = h.world().system<audio::AudioSystem>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source->volume = c.volume;
        source->pitch = c.pitch;
        source->mute = c.mute;
        sys.setListenerVolume(c.listener);
        // The new field values are handed over by an explicit update, as no frame runs in this
        // test.
        backend->update({engine::Ref<audio::AudioSource>(source)});
        const Heard now = listen(*backend, 0.2f);
        EXPECT_NEAR(now.rms / base.rms, c.loudness, 0.05);
        if (c.loudness > 0) {
            EXPECT_NEAR(now.crossings / double(base.crossings), c.rate, 0.06);
        }
    }
}

TEST_F(SilentDevice, OneShotsOverlapAndEnd) {
    source->loop = false;
    source->clip = toneClip(441.f, 0.3f);
    source->Play();
    source->PlayOneShot(toneClip(882.f, 0.3f).asset, 1.f);
    EXPECT_EQ(backend->voicesPlaying(), 2);
    const Heard both = listen(*backend, 0.1f);
    // A lone 441 Hz tone would cross about 88 times in 0.1 s; the limit is about 106.
    EXPECT_GT(both.crossings, 2 * 441 * 0.1 * 1.2);  // the higher tone is in the mix
    listen(*backend, 0.4f);  // past both clips' ends
    EXPECT_EQ(backend->voicesPlaying(), 0);
    EXPECT_LT(listen(*backend, 0.1f).rms, 1.0);
}

TEST_F(SilentDevice, StopAndDestroySilenceTheSource) {
    source->Play();
    ASSERT_GT(listen(*backend, 0.05f).rms, 1000.0);
    source->Stop();
    EXPECT_LT(listen(*backend, 0.05f).rms, 1.0);

    source->Play();
    source->PlayOneShot(toneClip(882.f, 1.f).asset, 1.f);
    ASSERT_GT(listen(*backend, 0.05f).rms, 1000.0);
    // Once its object is gone the audio system no longer lists it.
    h.world().DestroyImmediate(&source->gameObject());
    // An empty list of sources ends the looped clip and the one-shot alike. The source pointer is
    // dead by now, so only the backend is asked.
    backend->update({});
    EXPECT_EQ(backend->voicesPlaying(), 0);
    EXPECT_LT(listen(*backend, 0.05f).rms, 1.0);
}

TEST_F(SilentDevice, StereoClipsKeepTheirSidesAndLoopsWrap) {
    // Left a 441 Hz tone, right silent, 0.1 s long, looped.
    auto c = std::make_shared<audio::AudioClip>();
    c->name = "left";
    c->channels = 2;
    c->sampleRate = 22050;  // played at the mixer's rate: each frame twice
    // 2205 frames of 50 to a period make 44.1 periods, so the loop joins off a period's end; the
    // tolerance on the crossings below takes that up.
    c->samples.resize(2 * 2205);
    for (size_t i = 0; i < 2205; ++i)
        c->samples[2 * i] = static_cast<int16_t>(16384 * std::sin(2 * M_PI * 441 * static_cast<double>(i) / 22050));
    source->clip.asset = c;
    source->Play();
    const auto pcm = backend->renderSilent(MixerBackend::kRate / 2);  // five times round the loop
    double left = 0, right = 0;
    int crossings = 0;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
        left += std::abs(pcm[i]);
        right += std::abs(pcm[i + 1]);
        if (i >= 2 && ((pcm[i - 2] < 0) != (pcm[i] < 0))) ++crossings;
    }
    EXPECT_GT(left, 1000.0 * static_cast<double>(pcm.size() / 2));
    // Exact zero: the right samples stay at 0 from the resize, so a leak from the left would show.
    EXPECT_EQ(right, 0.0);
    EXPECT_NEAR(crossings, 2 * 441 * 0.5, 6);
    EXPECT_EQ(backend->voicesPlaying(), 1);
}

TEST_F(SilentDevice, AClipWhoseFileIsGoneLogsAndPlaysSilence) {
    std::ostringstream log;
    auto previous = spdlog::default_logger();
    // The sink writes into the local stream, so the previous logger must be back before this test
    // returns. Play and render both run inside the swap, so that the read failure lands in log.
    spdlog::set_default_logger(
        std::make_shared<spdlog::logger>("test", std::make_shared<spdlog::sinks::ostream_sink_mt>(log)));
    auto c = std::make_shared<audio::AudioClip>();
    c->name = "gone";
    c->file = "/nonexistent/stuntbike/gone.wav";
    c->fileOffset = 44;
    c->fileSamples = 4410;
    source->clip.asset = c;
    source->Play();
    const Heard heard = listen(*backend, 0.05f);
    spdlog::set_default_logger(previous);
    EXPECT_LT(heard.rms, 1.0);
    EXPECT_NE(log.str().find("gone.wav: the sound's samples can no longer be read"), std::string::npos) << log.str();
}

}  // namespace
