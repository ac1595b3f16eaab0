// The bike's generated clips, read back as the game reads them: their
// lengths and levels, and loops that run on from their last sample into the
// first without a click.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/AudioClip.h"

namespace {

std::shared_ptr<audio::AudioClip> load(const std::string& name) {
    const std::string file = std::string(STUNTBIKE_GENERATED_ASSETS_DIR) + "/audio/" + name + ".wav";
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto clip = audio::AudioClip::fromWav(bytes, name, error);
    EXPECT_NE(clip, nullptr) << file << ": " << error;
    return clip;
}

float peak(const audio::AudioClip& c) {
    int m = 0;
    for (int16_t s : c.samples) m = std::max(m, std::abs(static_cast<int>(s)));
    return static_cast<float>(m) / 32767.f;
}

// How far a sample moves from the one before, at the given quantile.
int stepQuantile(const audio::AudioClip& c, double q) {
    std::vector<int> steps;
    for (size_t i = 1; i < c.samples.size(); ++i) steps.push_back(std::abs(c.samples[i] - c.samples[i - 1]));
    std::sort(steps.begin(), steps.end());
    return steps.empty() ? 0 : steps[static_cast<size_t>(q * static_cast<double>(steps.size() - 1))];
}

// Normalised autocorrelation of the clip at `lag` samples, around the loop.
double periodicity(const audio::AudioClip& c, size_t lag) {
    const size_t n = c.samples.size();
    double num = 0, den = 0;
    for (size_t i = 0; i < n; ++i) {
        num += double(c.samples[i]) * c.samples[(i + lag) % n];
        den += double(c.samples[i]) * c.samples[i];
    }
    return den > 0 ? num / den : 0;
}

TEST(GenAudio, TheBikeLoopsAreFullLevelAndRunOnWithoutAClick) {
    struct Case {
        const char* name;
        float seconds;
    };
    for (const Case& k : {Case{"engine_low", 1.f}, Case{"engine_high", 0.8f}, Case{"tyre_skid", 1.5f},
                          Case{"wind", 4.f}}) {
        SCOPED_TRACE(k.name);
        auto c = load(k.name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->channels, 1);
        EXPECT_NEAR(c->length(), k.seconds, 0.01f);
        EXPECT_GT(peak(*c), 0.5f);   // loud enough to be turned down, not up
        EXPECT_LT(peak(*c), 0.99f);  // and never clipped
        double mean = 0;
        for (int16_t s : c->samples) mean += s;
        mean /= static_cast<double>(c->samples.size()) * 32767.0;
        EXPECT_LT(std::fabs(mean), 0.01);  // no offset to thump at the start and stop
        // The seam: from the last sample to the first is a step like any
        // other in the clip, not a jump.
        const int seam = std::abs(c->samples.front() - c->samples.back());
        EXPECT_LE(seam, stepQuantile(*c, 0.95))
            << "first " << c->samples.front() << " last " << c->samples.back();
    }
}

TEST(GenAudio, TheEngineLoopsFireAtTheRatesTheBikePlaysThemAt) {
    // The bike plays engine_low as its engine at 3000 rpm and engine_high at
    // 7500 rpm, one firing a revolution: 50 and 125 firings a second.
    for (auto [name, hz] : {std::pair{"engine_low", 50.0}, std::pair{"engine_high", 125.0}}) {
        SCOPED_TRACE(name);
        auto c = load(name);
        ASSERT_NE(c, nullptr);
        const double period = c->sampleRate / hz;
        // A twin's beat repeats every second firing; the firings themselves
        // are alike, half a firing apart they are not.
        EXPECT_GT(periodicity(*c, static_cast<size_t>(std::lround(2 * period))), 0.8);
        EXPECT_GT(periodicity(*c, static_cast<size_t>(std::lround(period))), 0.5);
        EXPECT_LT(periodicity(*c, static_cast<size_t>(std::lround(period / 2))), 0.3);
    }
}

TEST(GenAudio, TheLandingIsAShortLowThudThatStartsAndEndsOnSilence) {
    auto c = load("landing");
    ASSERT_NE(c, nullptr);
    EXPECT_GT(c->length(), 0.2f);
    EXPECT_LT(c->length(), 1.f);
    EXPECT_GT(peak(*c), 0.5f);
    EXPECT_LT(std::abs(c->samples.front()), 300);
    EXPECT_LT(std::abs(c->samples.back()), 300);
    // Low: over its loud first tenth of a second it crosses zero as a tone
    // under 300 Hz would, far less often than a click or a crack.
    const size_t n = static_cast<size_t>(c->sampleRate / 10);
    int crossings = 0;
    for (size_t i = 1; i < n && i < c->samples.size(); ++i)
        if ((c->samples[i] < 0) != (c->samples[i - 1] < 0)) ++crossings;
    EXPECT_LT(crossings, 2 * 300 / 10);
}

}  // namespace
