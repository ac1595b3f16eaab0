#pragma once
// The bonuses of a finished or failed ride.
#include <functional>

namespace scoring {

enum class Outcome { None, Completed, Failed };

struct Bonuses {
    int time = 0, stunt = 0, savePoint = 0, airTime = 0;
    int total() const { return time + stunt + savePoint + airTime; }
};

// A stored count (cash, stars) plus an amount, held within the int range
// instead of wrapping round.
int addSaturated(int count, long long add);

// A whole number drawn from [lo, hi).
using Draw = std::function<int(int lo, int hi)>;

// The four bonuses for a ride of levelSeconds with saveCount saved
// positions. A value whose rule does not apply keeps its `previous` value.
Bonuses compute(Outcome outcome, float levelSeconds, int saveCount, Bonuses previous,
                const Draw& draw);

}  // namespace scoring
