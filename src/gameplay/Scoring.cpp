#include "gameplay/Scoring.h"

#include <algorithm>
#include <limits>

namespace scoring {

int addSaturated(int count, long long add) {
    constexpr long long lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Both terms are within +-2^62 after the clamp, so the sum cannot overflow.
    const long long sum = static_cast<long long>(count) + std::clamp(add, 4 * lo, 4 * hi);
    return static_cast<int>(std::clamp(sum, lo, hi));
}

Bonuses compute(Outcome outcome, float levelSeconds, int saveCount, Bonuses b, const Draw& draw) {
    const float m = levelSeconds / 60.f;
    // A run saves at most once per checkpoint; the clamp only keeps a bad
    // count from overflowing the products below.
    const int c = std::clamp(saveCount, 0, 1'000'000);
    if (outcome == Outcome::Completed) {
        if (m < 5) b.time = draw(300, 400);
        else if (m < 7) b.time = draw(200, 300);
        b.stunt = draw(150, 200);
        b.savePoint = c * 50;
        b.airTime = draw(100, 150);
    } else if (outcome == Outcome::Failed) {
        // Bands of one minute, tested in order; six minutes or more keep the value.
        static constexpr int kLow[] = {40, 90, 140, 190, 240, 290};
        for (int band = 0; band < 6; ++band)
            if (m < static_cast<float>(band + 1)) {
                b.time = draw(kLow[band], kLow[band] + 10);
                break;
            }
        b.savePoint = c * 10;
        b.stunt = (c / 2) * 30;
        b.airTime = (c / 2) * 25;
    }
    return b;
}

}  // namespace scoring
