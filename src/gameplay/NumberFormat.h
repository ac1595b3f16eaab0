#pragma once
// Numbers as the player sees them: digit groups, no decimals ("12,345").
#include <cmath>
#include <cstdio>
#include <string>

namespace numfmt {

inline std::string n0(long long v) {
    const bool neg = v < 0;
    const unsigned long long u =
        neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    const std::string digits = std::to_string(u);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return neg ? "-" + out : out;
}

// A time as two-digit minutes and seconds, "03:07"; a negative time shows 00:00.
inline std::string minutesSeconds(float seconds) {
    if (!(seconds > 0.f)) seconds = 0.f;
    const long long whole = static_cast<long long>(std::floor(seconds));
    const long long m = whole / 60, s = whole % 60;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", m, s);
    return buf;
}

}  // namespace numfmt
