/*
 * Builds the preference key that changes with the app version, converts times to and from the one
 * stored UTC text, and supplies the current time. formatUtc writes the layout that parseUtc checks
 * character by character, so the two must change together. The only shared state is the
 * replaceable clock.
 */
#include "services/CrossPromStaticData.h"

#include <cstdio>

#include "engine/World.h"

std::function<std::time_t()> CrossPromStaticData::clock;

// The key changes with each app version, so a name stored under "CrossProm1.0" is not found by
// version 1.1. "1.0" stands in while no world exists to ask.
std::string CrossPromStaticData::PLAYER_PREFS_VALUE() {
    std::string version = "1.0";
    if (engine::World::hasCurrent()) version = engine::World::current().platform().appVersion();
    return "CrossProm" + version;
}

std::string CrossPromStaticData::formatUtc(std::time_t t) {
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::optional<std::time_t> CrossPromStaticData::parseUtc(std::string_view text) {
    // Exactly 20 characters: digits where digits belong, fixed separators.
    static constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != kShape.size()) return std::nullopt;
    for (size_t i = 0; i < kShape.size(); ++i) {
        const char c = text[i];
        if (kShape[i] == 'd' ? (c < '0' || c > '9') : c != kShape[i]) return std::nullopt;
    }
    auto num = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t i = 0; i < n; ++i) v = v * 10 + (text[at + i] - '0');
        return v;
    };
    std::tm tm{};
    tm.tm_year = num(0, 4) - 1900;
    tm.tm_mon = num(5, 2) - 1;
    tm.tm_mday = num(8, 2);
    tm.tm_hour = num(11, 2);
    tm.tm_min = num(14, 2);
    tm.tm_sec = num(17, 2);
    // Copied first because timegm rewrites tm in place. For "2024-02-31T00:00:00Z" the shape fits,
    // but timegm turns tm into 2 March, so month and day differ from the copy and the text is
    // refused.
    const std::tm asked = tm;
    const std::time_t t = timegm(&tm);
    // timegm normalises impossible dates (31 February): refuse those.
    if (t == static_cast<std::time_t>(-1) || tm.tm_year != asked.tm_year || tm.tm_mon != asked.tm_mon ||
        tm.tm_mday != asked.tm_mday || tm.tm_hour != asked.tm_hour || tm.tm_min != asked.tm_min ||
        tm.tm_sec != asked.tm_sec)
        return std::nullopt;
    return t;
}

std::time_t CrossPromStaticData::now() { return clock ? clock() : std::time(nullptr); }
