#pragma once
// The preference keys of the cross-promotion feature, and the one text form
// in which its dates are stored: "YYYY-MM-DDTHH:MM:SSZ" (UTC, no locale).
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class CrossPromStaticData {
public:
    // "CrossProm" followed by the app's version text: the name of the last
    // promotion record added to the list.
    static std::string PLAYER_PREFS_VALUE();
    static constexpr std::string_view PLAYER_RREFS_UPDATE_VALUE = "CrossPromLastUpdate";
    static constexpr std::string_view PLAYER_PREFS_UPDATE_STATUS_VALUE = "CrossPromLastUpdateStatus";

    static std::string formatUtc(std::time_t t);
    // The stored form only; anything else (other layouts, impossible dates,
    // trailing text) is nullopt.
    static std::optional<std::time_t> parseUtc(std::string_view text);

    // The current UTC time; tests may replace the clock.
    static std::time_t now();
    static std::function<std::time_t()> clock;
};
