#pragma once
// Every key the game keeps in the preference store, named once. The texts are
// what is stored on the player's device: never change one, even where it looks
// misspelt, or saved progress is lost. The comment after each key gives its
// type and the default its readers pass.
//
// Composite keys are a prefix followed directly by a variable part, with no
// separator: withMode(Laps, "Quick Race") == "LapsQuick Race",
// withNumber(TimeRecord, 3) == "time_record3".
#include <array>
#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

namespace keys {

// ---- race setup ----
inline constexpr std::string_view ModeSel = "ModeSel";              // string, "" (a mode below)
inline constexpr std::string_view Laps = "Laps";                    // + mode: int, 2 in the tracker, else 0
inline constexpr std::string_view Opponents = "Opponents";          // + mode: int, 0
inline constexpr std::string_view Tracks = "Tracks";                // + mode: string (a track below)
inline constexpr std::string_view DifficultySel = "DifficultySel";  // string, ""
inline constexpr std::string_view Season = "season";                // int, 0 (1 to 6)
inline constexpr std::string_view SeasonUnlock = "seasonUnlock";    // int, 0
inline constexpr std::string_view LevelNumber = "level_number";     // int, 0
inline constexpr std::string_view GtTrackNo = "GtTrackNo";          // int, 0 (0 to 16)
inline constexpr std::string_view SelectedMode = "SelectdMode";     // int, 0 (stored spelling)
inline constexpr std::string_view FromMainMenu = "from_main_menu";  // int, 0

// ---- the ride and its results ----
inline constexpr std::string_view TotalCash = "TotalCash";        // int, 0
inline constexpr std::string_view Stars = "stars";                // int, 0
inline constexpr std::string_view TimeRecord = "time_record";     // + level: float, tested first
inline constexpr std::string_view LevelData = "level_data";       // + level: string (JSON), ""
inline constexpr std::string_view LoadData = "load_data";         // + level: int, 0
inline constexpr std::string_view ShowTutorial = "show_tutorial"; // int, created as 0

// ---- settings, garage and profile ----
inline constexpr std::string_view BikeControl = "BikeControl";          // string, "" ("Tilt"/"Buttons")
inline constexpr std::string_view GameMusic = "GameMusic";              // float, 0
inline constexpr std::string_view GameSounds = "GameSounds";            // float, 0
inline constexpr std::string_view Once = "once";                        // string, "" ("done")
inline constexpr std::string_view PPStr = "PPStr";                      // int, 0 (privacy accepted)
inline constexpr std::string_view Bike = "bike";                        // + n: string, "" ("unlock")
inline constexpr std::string_view BikeCostume = "BikeCostume";          // int, 0
inline constexpr std::string_view BikerCostume = "BikerCostume";        // int, 0
inline constexpr std::string_view PlayerBike = "PlayerBike";            // int, 0 (has no effect)
inline constexpr std::string_view playerbike = "playerbike";            // string ("heavybike"); not PlayerBike
inline constexpr std::string_view Login = "login";                      // string, "" ("done")
inline constexpr std::string_view PicPath = "PicPath";                  // string, tested first
inline constexpr std::string_view PlayerName = "playerNamee";           // string, "Guest" (stored spelling)
inline constexpr std::string_view TempPlayerName = "tempPlayerName";    // string
inline constexpr std::string_view PlayerAge = "playerAge";              // string, "N/A"
inline constexpr std::string_view CountryName = "countryName";          // int, 12 at profile start
inline constexpr std::string_view TotalTimePlayed = "totalTimePlayed";  // float, 0 (seconds)
inline constexpr std::string_view DailyRewardCounter = "daily_reward_counter";  // int, created as 0
inline constexpr std::string_view DailyRewardTime = "daily_reward_time";        // string, created
inline constexpr std::string_view HasReviewed = "hasReviewd";           // int (10; stored spelling)
inline constexpr std::string_view CrossProm = "CrossProm";              // + app version: string
inline constexpr std::string_view CrossPromLastUpdate = "CrossPromLastUpdate";              // string
inline constexpr std::string_view CrossPromLastUpdateStatus = "CrossPromLastUpdateStatus";  // int, 0
// Our own setting (no stored game had it): the ghost of the best run rides
// along unless this is 0; set with `stuntbike prefs set ghostOn int 0`.
inline constexpr std::string_view GhostOn = "ghostOn";                  // int, 1 when missing

// ---- developer settings (set with "stuntbike prefs set KEY int 1") ----
inline constexpr std::string_view DevShowFps = "devShowFps";  // int, 0 (1 shows the frame rate)

// ---- knockout reset ----
inline constexpr std::string_view IsKnockOut = "isKnockOut";  // string ("reset"/"continue")
inline constexpr std::string_view KnockOutNo = "knockOutNo";  // int
// Each opponent's name is a key of its own (string, "nothing" after a reset);
// so is the value of PlayerName.
inline constexpr std::array<std::string_view, 13> KnockoutOpponents = {
    "Orlen",   "Tavo",   "Ketzu",  "Marvane", "Dolric", "Fennick", "Quillaro",
    "Rho-tan", "Pellam", "Kazuro", "Ivrel",   "Bercan", "Teodrin"};

// ---- the desktop's key bindings (src/menus/ControlBindings.h) ----
// Not part of the table above and never one of its keys: all start with
// "bind.", which no key above does. One string per slot of the binding table,
// absent while the slot has its default:
//   "bind.key.<action>", "bind.key2.<action>"  a key name ("W", "Up", "Left Shift"), or "none"
//   "bind.pad.<action>", "bind.pad2.<action>"  a button name ("a", "dpup"), or "none"
// <action>: throttle, brake, left, right, handbrake, nitro, pause, back, camera.
// isTableKey is false for all of them.

// ---- values stored under the keys above ----
namespace mode {  // ModeSel, and the suffix of the per-mode keys
inline constexpr std::string_view QuickRace = "Quick Race";
inline constexpr std::string_view TimeAttack = "Time Attack";
inline constexpr std::string_view KnockOut = "KnockOut";
inline constexpr std::string_view ChampionShip = "ChampionShip";
inline constexpr std::string_view TestRide = "Test Ride";
inline constexpr std::array<std::string_view, 5> All = {QuickRace, TimeAttack, KnockOut,
                                                        ChampionShip, TestRide};
}  // namespace mode

namespace difficulty {  // DifficultySel
inline constexpr std::string_view Easy = "Easy";
inline constexpr std::string_view Medium = "Medium";
inline constexpr std::string_view Hard = "Hard";
}  // namespace difficulty

namespace track {  // Tracks + mode
inline constexpr std::array<std::string_view, 6> Names = {"First", "Second", "Three",
                                                          "Four",  "Five",   "Six"};
}  // namespace track

// ---- composite keys ----

// prefix immediately followed by the mode text; an empty mode gives the bare prefix.
inline std::string withMode(std::string_view prefix, std::string_view mode) {
    std::string k;
    k.reserve(prefix.size() + mode.size());
    k.append(prefix).append(mode);
    return k;
}

// prefix immediately followed by n in plain decimal digits.
inline std::string withNumber(std::string_view prefix, int n) {
    return std::string(prefix) + std::to_string(n);
}

// Keys that stand alone (not a prefix).
inline constexpr std::array FixedKeys = {
    ModeSel, DifficultySel, Season, SeasonUnlock, LevelNumber, GtTrackNo, SelectedMode,
    FromMainMenu, TotalCash, Stars, ShowTutorial, BikeControl, GameMusic, GameSounds, Once, PPStr,
    BikeCostume, BikerCostume, PlayerBike, playerbike, Login, PicPath, PlayerName, TempPlayerName,
    PlayerAge, CountryName, TotalTimePlayed, DailyRewardCounter, DailyRewardTime, HasReviewed,
    CrossPromLastUpdate, CrossPromLastUpdateStatus, IsKnockOut, KnockOutNo, DevShowFps, GhostOn,
    // The per-mode keys while no mode is chosen.
    Laps, Opponents, Tracks,
    // CrossProm followed by an empty version text.
    CrossProm};

inline constexpr std::array<std::string_view, 3> ModePrefixes = {Laps, Opponents, Tracks};
inline constexpr std::array<std::string_view, 4> NumberPrefixes = {TimeRecord, LevelData, LoadData,
                                                                   Bike};

namespace detail {
// True when rest is exactly what withNumber writes for some int.
inline bool isPlainNumber(std::string_view rest) {
    int n = 0;
    const char* end = rest.data() + rest.size();
    const auto [ptr, ec] = std::from_chars(rest.data(), end, n);
    return !rest.empty() && ec == std::errc() && ptr == end && std::to_string(n) == rest;
}
}  // namespace detail

// True for every key the game itself writes or reads: the fixed keys, the
// opponent names, a per-mode prefix followed by a race mode, a numbered prefix
// followed by a number as withNumber writes it, and CrossProm followed by any
// version text. Guards writes under a key that comes from player input.
inline bool isTableKey(std::string_view key) {
    for (auto k : FixedKeys)
        if (key == k) return true;
    for (auto k : KnockoutOpponents)
        if (key == k) return true;
    for (auto p : ModePrefixes) {
        if (!key.starts_with(p)) continue;
        const std::string_view rest = key.substr(p.size());
        for (auto m : mode::All)
            if (rest == m) return true;
    }
    for (auto p : NumberPrefixes)
        if (key.starts_with(p) && detail::isPlainNumber(key.substr(p.size()))) return true;
    return key.starts_with(CrossProm);
}

}  // namespace keys
