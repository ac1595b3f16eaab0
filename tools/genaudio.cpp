// genaudio: makes the game's sound clips as 16-bit PCM WAV files, so the
// repository holds no binary audio. Run by the build:
//   genaudio OUT_DIR        (writes OUT_DIR/<name>.wav for every clip below)
//
// Clips (asset paths under audio/):
//   track0..track4      race music loops (8 bars each, seamless)
//   menu_music          the menu loop
//   radio               a short radio-chatter clip
//   click1, click2      button clicks; click_short a tiny tick
//   whoosh              panel swoosh
//   tick                the settings bar tick
//   dialog              a dialog opening chime
//   count, countdown, go   race start beeps (countdown is the whole 3-2-1)
//   coin                pick-up
//   time_attack         time-attack jingle
//   opponent_crash, crash, hurt, hurry
//   hit_opponent0..2    the player hitting an opponent
//   complete0..2        course completion fanfares
//   engine_low          the bike's engine at 3000 rpm (seamless loop; a twin
//                       firing once a revolution: 50 firings a second)
//   engine_high         the engine at 7500 rpm, harder and brighter (125 a second)
//   tyre_skid           a sliding tyre's screech (seamless loop)
//   wind                wind noise at speed (seamless loop)
//   landing             a landing's low thud
// Everything is synthesised from a fixed seed: the output is the same on
// every build.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

struct Rng {
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed ? seed : 1) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    float uniform() { return static_cast<float>(next() & 0xffffff) / 16777216.f; }
    float noise() { return uniform() * 2.f - 1.f; }
    int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint32_t>(hi - lo)); }
};

double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
int samplesFor(double seconds) { return static_cast<int>(seconds * kRate); }

// Adds `src` into `dst` at `at`; with wrap, what runs past the end comes in at
// the start (seamless loops).
void mix(Buffer& dst, const Buffer& src, int at, float gain, bool wrap) {
    for (size_t i = 0; i < src.size(); ++i) {
        size_t j = static_cast<size_t>(at) + i;
        if (j >= dst.size()) {
            if (!wrap) break;
            j %= dst.size();
        }
        dst[j] += src[i] * gain;
    }
}

enum class Wave { Sine, Square, Saw, Triangle };

float osc(Wave w, double phase) {
    const double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine: return static_cast<float>(std::sin(2 * kPi * p));
        case Wave::Square: return p < 0.5 ? 0.7f : -0.7f;
        case Wave::Saw: return static_cast<float>(2 * p - 1) * 0.6f;
        case Wave::Triangle: return static_cast<float>(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
    }
    return 0.f;
}

// One note: an oscillator through attack / exponential decay and a one-pole lowpass.
Buffer tone(Wave w, double hz, double seconds, double attack, double decay, double cutoffHz = 6000,
            double endHz = -1, double vibrato = 0) {
    Buffer b(static_cast<size_t>(samplesFor(seconds)));
    double phase = 0, lp = 0;
    const double a = 1 - std::exp(-2 * kPi * cutoffHz / kRate);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = endHz > 0 ? hz * std::pow(endHz / hz, t / seconds) : hz;
        phase += (f * (1 + vibrato * std::sin(2 * kPi * 5.5 * t))) / kRate;
        double env = t < attack ? t / attack : std::exp(-(t - attack) / decay);
        const double rel = seconds - t;
        if (rel < 0.01) env *= rel / 0.01;  // no click at the end
        lp += a * (osc(w, phase) - lp);
        b[i] = static_cast<float>(lp * env);
    }
    return b;
}

Buffer noiseBurst(Rng& rng, double seconds, double decay, double cutoffHz, double highpassHz = 0) {
    Buffer b(static_cast<size_t>(samplesFor(seconds)));
    double lp = 0, hpLp = 0;
    const double a = 1 - std::exp(-2 * kPi * cutoffHz / kRate);
    const double h = highpassHz > 0 ? 1 - std::exp(-2 * kPi * highpassHz / kRate) : 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        lp += a * (rng.noise() - lp);
        double v = lp;
        if (h > 0) {
            hpLp += h * (v - hpLp);
            v -= hpLp;
        }
        double env = std::exp(-t / decay);
        if (seconds - t < 0.01) env *= (seconds - t) / 0.01;
        b[i] = static_cast<float>(v * env);
    }
    return b;
}

Buffer kick() { return tone(Wave::Sine, 140, 0.35, 0.002, 0.12, 2000, 42); }
Buffer snare(Rng& rng) {
    Buffer n = noiseBurst(rng, 0.22, 0.06, 7000, 400);
    mix(n, tone(Wave::Triangle, 190, 0.12, 0.001, 0.04), 0, 0.5f, false);
    return n;
}
Buffer hat(Rng& rng) { return noiseBurst(rng, 0.06, 0.015, 10000, 5000); }

void finish(Buffer& b, float peak = 0.89f) {
    float m = 1e-6f;
    for (float v : b) m = std::max(m, std::fabs(v));
    const float g = peak / m;
    for (float& v : b) v = std::tanh(v * g * 1.1f) / std::tanh(1.1f);
}

struct Song {
    double bpm;
    int root;                    // midi note of the key
    std::vector<int> chords;     // scale degrees, one per bar (major scale)
    Wave lead, bass;
    double leadCutoff;
    int pattern;                 // drum pattern variant
    uint32_t seed;
    bool drums = true;
};

int degreeToSemis(int degree) {
    static const int major[] = {0, 2, 4, 5, 7, 9, 11};
    const int oct = degree >= 0 ? degree / 7 : (degree - 6) / 7;
    return major[((degree % 7) + 7) % 7] + 12 * oct;
}

// Eight bars: chords as a pad, a bass line, an arpeggiated lead and drums.
Buffer song(const Song& s) {
    Rng rng(s.seed);
    const double beat = 60.0 / s.bpm;
    const int bars = 8;
    Buffer out(static_cast<size_t>(samplesFor(beat * 4 * bars)));
    std::vector<int> motif(8);
    for (int& m : motif) m = rng.range(0, 6);
    for (int bar = 0; bar < bars; ++bar) {
        const int deg = s.chords[static_cast<size_t>(bar) % s.chords.size()];
        const int barStart = samplesFor(bar * 4 * beat);
        const int triad[3] = {deg, deg + 2, deg + 4};
        for (int k = 0; k < 3; ++k) {
            const double hz = midiHz(s.root + degreeToSemis(triad[k]));
            mix(out, tone(Wave::Saw, hz, beat * 4, 0.3, beat * 3, 1400, -1, 0.004), barStart, 0.09f, true);
            mix(out, tone(Wave::Saw, hz * 1.004, beat * 4, 0.3, beat * 3, 1200), barStart, 0.06f, true);
        }
        // Bass: root on the beats, the fifth on the last off-beat.
        for (int q = 0; q < 4; ++q) {
            const int d = q == 3 ? deg + 4 : deg;
            const double hz = midiHz(s.root - 24 + degreeToSemis(d));
            mix(out, tone(s.bass, hz, beat * 0.9, 0.005, beat * 0.5, 900), barStart + samplesFor(q * beat), 0.35f, true);
        }
        // Lead: eighth notes over the chord tones, following a motif that
        // changes on the second half.
        for (int e = 0; e < 8; ++e) {
            if ((e + bar) % 5 == 4) continue;  // breathe
            const int idx = (motif[static_cast<size_t>(e)] + (bar >= 4 ? 1 : 0)) % 6;
            const int d = triad[idx % 3] + (idx >= 3 ? 7 : 0);
            const double hz = midiHz(s.root + 12 + degreeToSemis(d));
            mix(out, tone(s.lead, hz, beat * 0.6, 0.004, beat * 0.25, s.leadCutoff),
                barStart + samplesFor(e * beat / 2), 0.16f, true);
        }
        if (!s.drums) continue;
        for (int st = 0; st < 16; ++st) {
            const int at = barStart + samplesFor(st * beat / 4);
            const bool kickHit = s.pattern == 0 ? st % 4 == 0 : (st == 0 || st == 6 || st == 10 || (st == 14 && bar % 2));
            if (kickHit) mix(out, kick(), at, 0.8f, true);
            if (st == 4 || st == 12) mix(out, snare(rng), at, 0.45f, true);
            if (st % 2 == 0 || s.pattern == 1) mix(out, hat(rng), at, st % 4 == 2 ? 0.25f : 0.14f, true);
        }
    }
    finish(out, 0.8f);
    return out;
}

Buffer seq(const std::vector<std::pair<double, Buffer>>& parts, double total) {
    Buffer out(static_cast<size_t>(samplesFor(total)));
    for (auto& [t, b] : parts) mix(out, b, samplesFor(t), 1.f, false);
    return out;
}

Buffer fanfare(int root, const std::vector<int>& notes, double step, Wave w) {
    std::vector<std::pair<double, Buffer>> parts;
    for (size_t i = 0; i < notes.size(); ++i) {
        const bool last = i + 1 == notes.size();
        parts.push_back({step * static_cast<double>(i),
                         tone(w, midiHz(root + notes[i]), last ? 0.9 : step * 1.5, 0.005, last ? 0.4 : step, 5000, -1, last ? 0.006 : 0)});
    }
    return seq(parts, step * static_cast<double>(notes.size() - 1) + 0.95);
}

Buffer crash(uint32_t seed, double seconds, double thumpHz) {
    Rng rng(seed);
    Buffer b = noiseBurst(rng, seconds, seconds / 4, 3500);
    mix(b, tone(Wave::Sine, thumpHz, 0.4, 0.002, 0.12, 1500, thumpHz * 0.4), 0, 1.2f, false);
    for (int k = 0; k < 4; ++k)
        mix(b, tone(Wave::Square, 300 + rng.uniform() * 900, 0.25, 0.001, 0.06, 4000),
            samplesFor(rng.uniform() * seconds * 0.4), 0.25f, false);
    return b;
}

Buffer whoosh() {
    Rng rng(7);
    const double seconds = 0.6;
    Buffer b(static_cast<size_t>(samplesFor(seconds)));
    double lp = 0, lp2 = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double cutoff = 300 + 2500 * std::sin(kPi * t / seconds);
        const double a = 1 - std::exp(-2 * kPi * cutoff / kRate);
        lp += a * (rng.noise() - lp);
        lp2 += a * (lp - lp2);
        b[i] = static_cast<float>(lp2 * std::sin(kPi * t / seconds));
    }
    return b;
}

Buffer radio() {
    Rng rng(11);
    Buffer b = noiseBurst(rng, 3.0, 100, 5000, 800);
    for (float& v : b) v *= 0.15f;
    // Syllables of a voice through a small speaker: formant-ish tones.
    double t = 0.25;
    while (t < 2.6) {
        const double len = 0.08 + rng.uniform() * 0.15;
        mix(b, tone(Wave::Saw, 140 + rng.uniform() * 60, len, 0.01, len, 2200, -1, 0.02), samplesFor(t), 0.8f, false);
        t += len + rng.uniform() * 0.08;
    }
    mix(b, tone(Wave::Sine, 1800, 0.12, 0.002, 0.1), samplesFor(2.8), 0.5f, false);
    return b;
}

// ---- the bike's sounds

// A loop of `n` samples from a continuous stream: the generator is run for
// n + fade samples and the tail is crossfaded into the head, so the last
// sample runs on into the first. Parts of the stream that repeat every n
// samples come through unchanged; noise blends (equal power when `noisy`).
template <class Gen>
Buffer seamlessLoop(int n, int fade, bool noisy, Gen&& gen) {
    Buffer stream(static_cast<size_t>(n + fade));
    for (size_t i = 0; i < stream.size(); ++i) stream[i] = gen(static_cast<int>(i));
    Buffer out(stream.begin(), stream.begin() + n);
    for (int i = 0; i < fade; ++i) {
        const double x = (i + 0.5) / fade;  // 0 at the seam .. 1 where the head takes over
        const double wTail = noisy ? std::cos(x * kPi / 2) : 1 - x;
        const double wHead = noisy ? std::sin(x * kPi / 2) : x;
        out[static_cast<size_t>(i)] = static_cast<float>(wHead * stream[static_cast<size_t>(i)] +
                                                         wTail * stream[static_cast<size_t>(n + i)]);
    }
    // No offset: the loop sits on zero (taking the mean off keeps the seam).
    double mean = 0;
    for (float v : out) mean += v;
    mean /= n;
    for (float& v : out) v -= static_cast<float>(mean);
    return out;
}

// One-pole filters that run along a stream.
struct Lowpass {
    double a, y = 0;
    explicit Lowpass(double hz) : a(1 - std::exp(-2 * kPi * hz / kRate)) {}
    void set(double hz) { a = 1 - std::exp(-2 * kPi * hz / kRate); }
    double operator()(double x) { return y += a * (x - y); }
};
struct Highpass {
    Lowpass lp;
    explicit Highpass(double hz) : lp(hz) {}
    double operator()(double x) { return x - lp(x); }
};

struct EngineVoice {
    double firingHz;      // firings a second at the loop's own speed
    double seconds;       // loop length; firingHz * seconds must be an even whole number
    double bark;          // share of the exhaust bark against the plain harmonics
    double brightness;    // harmonic roll-off: higher is brighter
    double noise;         // intake and mechanical hiss
    uint32_t seed;
};

// An engine at one steady speed: each firing is an exhaust pulse ringing at a
// few times the firing rate, over a stack of harmonics of the firing rate and
// of half of it (the uneven beat of a twin), with a little hiss that breathes
// with the firings. Every periodic part completes whole cycles in the loop.
Buffer engineLoop(const EngineVoice& e) {
    Rng rng(e.seed);
    const int n = samplesFor(e.seconds);
    const int firings = static_cast<int>(std::lround(e.firingHz * e.seconds));
    std::vector<double> strength(static_cast<size_t>(firings));
    for (double& s : strength) s = 0.85 + 0.3 * rng.uniform();  // no two firings quite alike
    double harmonicPhase[9];
    for (double& p : harmonicPhase) p = rng.uniform();
    Lowpass hissLp(2200), bodyLp(3200 * e.brightness);
    Highpass hissHp(300);
    return seamlessLoop(n, samplesFor(0.05), false, [&](int i) {
        // Cycles of the firing rate since the start; whole at the loop's end.
        const double phase = static_cast<double>(firings) * (i % n) / n;
        const int k = static_cast<int>(phase);
        const double frac = phase - k;
        // The pulse: a quick rise, a decay that lands on zero before the next
        // firing, ringing at three times the firing rate.
        const double env = (std::exp(-frac * 5.0) - std::exp(-5.0)) * (1 - std::exp(-frac * 60.0));
        const double pulse = strength[static_cast<size_t>(k % firings)] * env * std::sin(2 * kPi * 3 * frac);
        double harm = 0;
        for (int h = 1; h <= 8; ++h)
            harm += std::pow(0.62 + 0.12 * e.brightness, h) *
                    std::sin(2 * kPi * (h * phase + harmonicPhase[h]));
        harm += 0.35 * std::sin(2 * kPi * (0.5 * phase + harmonicPhase[0]));  // the twin's lope
        const double hiss = hissHp(hissLp(rng.noise())) * (0.4 + env);
        return static_cast<float>(bodyLp(e.bark * pulse + (1 - e.bark) * 0.5 * harm) + e.noise * hiss);
    });
}

// A tyre sliding: a squeal that wavers around 1 kHz over rough, band-limited
// noise, with the chatter of the rubber gripping and letting go.
Buffer tyreSkid() {
    Rng rng(31);
    const double seconds = 1.5;
    const int n = samplesFor(seconds);
    const double len = static_cast<double>(n) / kRate;
    Lowpass noiseLp(3500);
    Highpass noiseHp(900);
    Lowpass squealLp(4000);
    double phase = 0, phase2 = 0;
    return seamlessLoop(n, samplesFor(0.12), true, [&](int i) {
        const double t = static_cast<double>(i % n) / kRate;
        const double u = t / len;  // 0..1 over the loop
        // The waver averages to nothing over the loop, so the squeal makes
        // whole cycles (1000 Hz over 1.5 s).
        const double f = 1000 + 70 * std::sin(2 * kPi * 3 * u) + 35 * std::sin(2 * kPi * 7 * u + 1.0);
        phase += f / kRate;
        phase2 += 1.5 * f / kRate;
        const double chatter = 0.65 + 0.35 * std::sin(2 * kPi * 23 * u) * std::sin(2 * kPi * 5 * u);
        const double squeal = squealLp(0.6 * std::sin(2 * kPi * phase) + 0.25 * osc(Wave::Triangle, phase2));
        const double rough = noiseHp(noiseLp(rng.noise()));
        return static_cast<float>(chatter * (0.6 * squeal + 0.45 * rough));
    });
}

// Rushing air: low noise through a filter that opens and closes in slow gusts.
Buffer wind() {
    Rng rng(41);
    const double seconds = 4.0;
    const int n = samplesFor(seconds);
    Lowpass lp1(500), lp2(500);
    Highpass hp(60);
    return seamlessLoop(n, samplesFor(0.3), true, [&](int i) {
        const double u = static_cast<double>(i % n) / n;
        const double gust = 0.5 + 0.3 * std::sin(2 * kPi * u) + 0.2 * std::sin(2 * kPi * 3 * u + 2.0);
        lp1.set(250 + 900 * gust);
        lp2.set(250 + 900 * gust);
        return static_cast<float>((0.6 + 0.4 * gust) * hp(lp2(lp1(rng.noise()))));
    });
}

// Tyres and suspension hitting the ground: a low falling thud, the crunch of
// the tyres and a short knock of the forks bottoming out.
Buffer landing() {
    Rng rng(51);
    Buffer b = tone(Wave::Sine, 95, 0.55, 0.003, 0.12, 1200, 36);
    mix(b, noiseBurst(rng, 0.25, 0.04, 900, 60), 0, 0.55f, false);
    mix(b, tone(Wave::Triangle, 210, 0.09, 0.001, 0.02, 3000), samplesFor(0.01), 0.2f, false);
    const int rise = samplesFor(0.002);  // the noise starts at once: no click
    for (int i = 0; i < rise; ++i) b[static_cast<size_t>(i)] *= static_cast<float>(i) / rise;
    return b;
}

bool writeWav(const std::filesystem::path& file, Buffer b) {
    finish(b, 0.9f);
    std::vector<int16_t> pcm(b.size());
    for (size_t i = 0; i < b.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(b[i], -1.f, 1.f) * 32767.f));
    std::ofstream out(file, std::ios::binary);
    if (!out) return false;
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(dataBytes));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: genaudio OUT_DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    std::vector<std::pair<std::string, Buffer>> clips;

    const Song songs[] = {
        {128, 57, {0, 5, 3, 4}, Wave::Square, Wave::Triangle, 3500, 0, 101},   // A: I vi IV V
        {140, 52, {5, 3, 0, 4}, Wave::Saw, Wave::Square, 2800, 1, 202},      // E: vi IV I V
        {118, 55, {0, 4, 5, 3}, Wave::Triangle, Wave::Saw, 5000, 0, 303}, // G: I V vi IV
        {150, 50, {0, 3, 4, 3}, Wave::Square, Wave::Saw, 2500, 1, 404},   // D: I IV V IV
        {132, 53, {1, 4, 0, 5}, Wave::Saw, Wave::Triangle, 3200, 0, 505},      // F: ii V I vi
    };
    for (int i = 0; i < 5; ++i) clips.push_back({"track" + std::to_string(i), song(songs[i])});
    Song menu{96, 60, {0, 5, 1, 4}, Wave::Triangle, Wave::Sine, 4000, 0, 606, false};
    clips.push_back({"menu_music", song(menu)});
    clips.push_back({"radio", radio()});

    Rng rng(99);
    clips.push_back({"click1", tone(Wave::Sine, 1200, 0.05, 0.001, 0.015, 8000, 900)});
    clips.push_back({"click2", tone(Wave::Triangle, 800, 0.06, 0.001, 0.02, 6000, 600)});
    clips.push_back({"click_short", noiseBurst(rng, 0.03, 0.006, 9000, 2000)});
    clips.push_back({"whoosh", whoosh()});
    clips.push_back({"tick", tone(Wave::Square, 2000, 0.02, 0.0005, 0.006, 8000)});
    clips.push_back({"dialog", seq({{0.0, tone(Wave::Sine, midiHz(76), 0.25, 0.003, 0.12)},
                                    {0.09, tone(Wave::Sine, midiHz(83), 0.35, 0.003, 0.15)}}, 0.45)});
    clips.push_back({"count", tone(Wave::Square, 660, 0.18, 0.003, 0.12, 4000)});
    clips.push_back({"countdown", seq({{0.0, tone(Wave::Square, 660, 0.2, 0.003, 0.12, 4000)},
                                       {1.0, tone(Wave::Square, 660, 0.2, 0.003, 0.12, 4000)},
                                       {2.0, tone(Wave::Square, 660, 0.2, 0.003, 0.12, 4000)},
                                       {3.0, tone(Wave::Square, 1320, 0.6, 0.003, 0.35, 5000)}}, 3.7)});
    clips.push_back({"go", tone(Wave::Square, 1320, 0.6, 0.003, 0.35, 5000)});
    clips.push_back({"coin", seq({{0.0, tone(Wave::Square, 988, 0.09, 0.001, 0.08, 6000)},
                                  {0.07, tone(Wave::Square, 1319, 0.35, 0.001, 0.15, 6000)}}, 0.45)});
    clips.push_back({"time_attack", fanfare(67, {0, 4, 7, 12, 7, 12, 16}, 0.11, Wave::Square)});
    clips.push_back({"opponent_crash", crash(21, 0.9, 110)});
    clips.push_back({"crash", crash(22, 1.3, 80)});
    clips.push_back({"hurt", tone(Wave::Square, 420, 0.35, 0.002, 0.2, 3000, 180)});
    {
        std::vector<std::pair<double, Buffer>> p;
        for (int k = 0; k < 8; ++k) p.push_back({k * 0.12, tone(Wave::Square, k % 2 ? 880 : 1175, 0.1, 0.002, 0.05, 5000)});
        clips.push_back({"hurry", seq(p, 1.0)});
    }
    for (int k = 0; k < 3; ++k) {
        Buffer b = tone(Wave::Sine, 160 - k * 25, 0.3, 0.002, 0.1, 1500, 60);
        mix(b, noiseBurst(rng, 0.2, 0.05, 2500 + k * 1000), 0, 0.6f, false);
        clips.push_back({"hit_opponent" + std::to_string(k), b});
    }
    clips.push_back({"complete0", fanfare(60, {0, 4, 7, 12}, 0.14, Wave::Square)});
    clips.push_back({"complete1", fanfare(62, {0, 7, 4, 12, 16}, 0.12, Wave::Triangle)});
    clips.push_back({"complete2", fanfare(65, {0, 4, 7, 4, 7, 12, 19}, 0.1, Wave::Saw)});

    clips.push_back({"engine_low", engineLoop({50, 1.0, 0.55, 0.6, 0.08, 61})});
    clips.push_back({"engine_high", engineLoop({125, 0.8, 0.65, 1.0, 0.14, 62})});
    clips.push_back({"tyre_skid", tyreSkid()});
    clips.push_back({"wind", wind()});
    clips.push_back({"landing", landing()});

    for (auto& [name, buf] : clips)
        if (!writeWav(dir / (name + ".wav"), buf)) {
            std::fprintf(stderr, "genaudio: cannot write %s\n", (dir / (name + ".wav")).c_str());
            return 1;
        }
    return 0;
}
