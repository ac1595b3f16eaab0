/*
 * Runs the OpenAL backend on its silent device, so that the tests hear the library's mix without
 * sound hardware. The fixture gets there by asking for a device that cannot be opened and captures
 * the log of that attempt; a separate test asks for silence directly. As rendering moves the
 * voices forward, a listen call uses up clip time, including the stretch it discards. Sources are
 * started through the engine, the mix is rendered through the backend's raw pointer, and the
 * results are compared as loudness and sign-change ratios.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <sstream>

#include "audio/AudioSource.h"
#include "audio/AudioSystem.h"
#include "audio/OpenAlBackend.h"
#include "engine/GameObject.h"
#include "testing/Harness.h"

using audio::OpenAlBackend;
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

// Renders `seconds` of the silent device's mix, skipping the first 20 ms
// (gain ramps), and measures the left channel.
Heard listen(OpenAlBackend& b, float seconds) {
    // The discarded 20 ms still count as playing time: listening for 0.1 s moves the voices 0.12 s
    // on.
    b.renderSilent(OpenAlBackend::kSilentRate / 50);
    const auto pcm = b.renderSilent(static_cast<int>(seconds * OpenAlBackend::kSilentRate));
    Heard h;
    double sum = 0;
    int16_t prev = 0;
    for (size_t i = 0; i < pcm.size(); i += 2) {
        sum += static_cast<double>(pcm[i]) * pcm[i];
        // Zero goes with the positive side, so a run of zeros adds no crossings.
        if (i > 0 && ((prev < 0) != (pcm[i] < 0))) ++h.crossings;
        prev = pcm[i];
    }
    h.rms = pcm.empty() ? 0 : std::sqrt(sum / static_cast<double>(pcm.size() / 2));
    return h;
}

struct SilentDevice : ::testing::Test {
    Harness h;
    OpenAlBackend* backend = nullptr;
    audio::AudioSource* source = nullptr;
    // The test logger's sink keeps a reference to this stream, so it is a member and outlives
    // SetUp, where the logger is used; a test reads it later.
    std::ostringstream log;
    std::shared_ptr<spdlog::logger> previous;

    void SetUp() override {
        previous = spdlog::default_logger();
        auto logger = std::make_shared<spdlog::logger>("test", std::make_shared<spdlog::sinks::ostream_sink_mt>(log));
        spdlog::set_default_logger(logger);
        // A device name that exists nowhere: opening it fails on any machine.
        auto b = OpenAlBackend::open({"stuntbike-no-such-device", false});
        // Restored before the assertion, whose failure would leave SetUp early with the test
        // logger still installed.
        spdlog::set_default_logger(previous);
        ASSERT_NE(b, nullptr);
        backend = b.get();
        h.world().system<audio::AudioSystem>().setBackend(std::move(b));
        source = h.world().CreateGameObject("Music")->AddComponent<audio::AudioSource>();
        // 441 whole periods of 100 samples, so the loop wraps without a jump.
        source->clip = toneClip(441.f, 1.f);
        source->loop = true;
    }
};

TEST_F(SilentDevice, FallsBackWithALogLine) {
    EXPECT_TRUE(backend->silent());
    EXPECT_EQ(backend->deviceName(), "silent");
    EXPECT_NE(log.str().find("playing on a silent device"), std::string::npos) << log.str();
    // The game goes on: plays are recorded as before.
    source->Play();
    ASSERT_EQ(h.world().system<audio::AudioSystem>().played.size(), 1u);
    EXPECT_EQ(backend->voicesPlaying(), 1);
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
        // Called by hand, as no frame runs here, to pass the changed volumes and pitch on; the 20
        // ms that listen skips then hide the ramp from the old gain.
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
    // 441 Hz alone gives about 88 crossings in 0.1 s, well under the limit of about 106.
    EXPECT_GT(both.crossings, 2 * 441 * 0.1 * 1.2);  // the higher tone is in the mix
    listen(*backend, 0.4f);  // past both clips' ends
    // 0.54 s have been rendered by now, counting both skips, against clips of 0.3 s.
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
    // Both voices of the destroyed object, loop and one-shot, have to end because the list lacks
    // their source.
    backend->update({});
    EXPECT_EQ(backend->voicesPlaying(), 0);
    EXPECT_LT(listen(*backend, 0.05f).rms, 1.0);
}

// Needs no fixture: the flag set to true asks for the silent device, so no open has to fail first
// and no source is needed.
TEST(OpenAlBackend, SilentOnRequest) {
    auto b = OpenAlBackend::open({"", true});
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->silent());
    EXPECT_EQ(b->voicesPlaying(), 0);
}

}  // namespace
