#pragma once
// Seeded random numbers; headless runs are reproducible with --seed.
#include <cstdint>
#include <random>

namespace engine {

class RandomSource {
public:
    explicit RandomSource(uint64_t seed = 1) : rng_(seed) {}
    void seed(uint64_t s) { rng_.seed(s); }
    // A raw 64-bit draw (a seed for a fresh sequence, say).
    uint64_t next() { return rng_(); }
    // Whole number in [min, maxExclusive); min when the range is empty.
    int range(int min, int maxExclusive) {
        if (maxExclusive <= min) return min;
        return std::uniform_int_distribution<int>(min, maxExclusive - 1)(rng_);
    }
    // Number in [min, max].
    float range(float min, float max) {
        if (max <= min) return min;
        return std::uniform_real_distribution<float>(min, max)(rng_);
    }
    float value() { return range(0.f, 1.f); }

private:
    std::mt19937_64 rng_;
};

// The running World's random source, for game code.
struct Random {
    static int Range(int min, int maxExclusive);
    static float Range(float min, float max);
    static float value();
};

}  // namespace engine
