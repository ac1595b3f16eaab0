/*
 * Formats the timing line of a run; pilotTimes relies on threeSignificant for both the
 * milliseconds and the speed factor.
 */
#include "gameplay/PilotClock.h"

#include <cmath>
#include <cstdio>

std::string threeSignificant(double v) {
    // The negated test also catches NaN, for which any comparison is false.
    if (!(v > 0) || !std::isfinite(v)) return "0";
    const int magnitude = static_cast<int>(std::floor(std::log10(v)));
    const double unit = std::pow(10.0, magnitude - 2);
    double r = std::round(v / unit) * unit;
    // Rounding may carry into the next decade (999.6 -> 1000).
    const int m = static_cast<int>(std::floor(std::log10(r)));
    // Decimals follow the rounded value: 9.996 rounds to 10 and prints as "10.0", not "10.00".
    const int decimals = m >= 2 ? 0 : 2 - m;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, r);
    return buf;
}

std::string pilotTimes(double simulatedSeconds, double wallSeconds) {
    char buf[160];
    const double ms = wallSeconds * 1000.0;
    std::snprintf(buf, sizeof buf, "simulated %.2f s, wall-clock %s ms", simulatedSeconds,
                  threeSignificant(ms).c_str());
    std::string s = buf;
    if (wallSeconds > 0) s += " (" + threeSignificant(simulatedSeconds / wallSeconds) + "x real time)";
    return s;
}
