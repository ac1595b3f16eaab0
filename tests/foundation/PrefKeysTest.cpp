// The key table: composite keys and the guard for keys that come from player input.
#include "foundation/PrefKeys.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <string_view>

namespace {

// The two parts are joined as they stand, so the space in "LapsQuick Race" belongs to the mode's
// name. A separator added later would put values already stored under the old keys out of reach.
TEST(PrefKeys, WithModeAppendsTheModeWithoutSeparator) {
    struct Case {
        std::string_view prefix, mode, want;
    };
    const Case cases[] = {
        {keys::Laps, keys::mode::QuickRace, "LapsQuick Race"},
        {keys::Opponents, keys::mode::TimeAttack, "OpponentsTime Attack"},
        {keys::Tracks, keys::mode::ChampionShip, "TracksChampionShip"},
        {keys::Laps, keys::mode::TestRide, "LapsTest Ride"},
        // No mode chosen yet: the bare prefix.
        {keys::Laps, "", "Laps"},
        {keys::Opponents, "", "Opponents"},
        {keys::Tracks, "", "Tracks"},
        // The version text of the promotion key.
        {keys::CrossProm, "1.0.3", "CrossProm1.0.3"},
    };
    for (const auto& c : cases) EXPECT_EQ(keys::withMode(c.prefix, c.mode), c.want);
}

// The sign is kept and nothing is padded or cut: -1 gives "load_data-1", and INT_MAX keeps all ten
// digits.
TEST(PrefKeys, WithNumberAppendsPlainDecimalDigits) {
    struct Case {
        std::string_view prefix;
        int n;
        std::string_view want;
    };
    const Case cases[] = {
        {keys::TimeRecord, 3, "time_record3"},  {keys::TimeRecord, 0, "time_record0"},
        {keys::LevelData, 16, "level_data16"},  {keys::LoadData, 10, "load_data10"},
        {keys::Bike, 0, "bike0"},               {keys::Bike, 12, "bike12"},
        {keys::LoadData, -1, "load_data-1"},    {keys::Bike, INT_MAX, "bike2147483647"},
    };
    for (const auto& c : cases) EXPECT_EQ(keys::withNumber(c.prefix, c.n), c.want);
}

TEST(PrefKeys, StoredSpellingsAreKept) {
    // These look like typos but are what players' devices hold.
    EXPECT_EQ(keys::SelectedMode, "SelectdMode");
    EXPECT_EQ(keys::HasReviewed, "hasReviewd");
    EXPECT_EQ(keys::PlayerName, "playerNamee");
    // Two different keys that differ only in case.
    EXPECT_EQ(keys::PlayerBike, "PlayerBike");
    // Case counts in a key, so these two hold separate values; folding them together would let one
    // overwrite the other.
    EXPECT_EQ(keys::playerbike, "playerbike");
}

TEST(PrefKeys, KeysAndNamesAreDistinct) {
    // One set gathers the fixed keys, opponent names and number prefixes, so a clash between two
    // groups is found as well as a repeat within one.
    std::set<std::string_view> seen;
    for (auto k : keys::FixedKeys) EXPECT_TRUE(seen.insert(k).second) << "duplicate key " << k;
    for (auto k : keys::KnockoutOpponents)
        EXPECT_TRUE(seen.insert(k).second) << "opponent name " << k << " clashes";
    for (auto p : keys::NumberPrefixes) EXPECT_TRUE(seen.insert(p).second) << "prefix " << p;
    std::set<std::string_view> modes(keys::mode::All.begin(), keys::mode::All.end());
    EXPECT_EQ(modes.size(), keys::mode::All.size());
    // Per-mode keys of different prefixes never collide.
    std::set<std::string> composite;
    // With no separator, two different pairs could spell the same key, as "ab" + "c" and "a" +
    // "bc" do, so the joined strings are compared and not just their parts.
    for (auto p : keys::ModePrefixes)
        for (auto m : keys::mode::All) EXPECT_TRUE(composite.insert(keys::withMode(p, m)).second);
}

// True means the text is one the table holds or can build, so a name typed by a player must not
// serve as a key when it matches.
TEST(PrefKeys, IsTableKey) {
    struct Case {
        std::string_view key;
        bool want;
    };
    // A number must have the spelling withNumber would give it: "03" and "+3" would be written
    // "3", "-0" would be "0", and 2147483648 is one above INT_MAX. "time_record" alone fails
    // because a number adds at least one digit, while "Laps" alone passes because the mode may be
    // empty.
    const Case cases[] = {
        // Fixed keys, case-sensitive.
        {"TotalCash", true},
        {"PlayerBike", true},
        {"playerbike", true},
        {"playerNamee", true},
        {"GtTrackNo", true},
        {"daily_reward_time", true},
        {"CrossPromLastUpdateStatus", true},
        {"totalcash", false},
        {"Playerbike", false},
        {"TotalCash ", false},
        {" TotalCash", false},
        // Opponent names.
        {"Orlen", true},
        {"Rho-tan", true},
        {"Teodrin", true},
        {"orlen", false},
        // Per-mode keys: a known mode or none.
        {"Laps", true},
        {"LapsQuick Race", true},
        {"OpponentsTime Attack", true},
        {"TracksKnockOut", true},
        {"LapsQuick race", false},
        {"LapsRally", false},
        {"Lap", false},
        // Numbered keys: exactly what withNumber writes.
        {"time_record3", true},
        {"bike0", true},
        {"load_data16", true},
        {"level_data-1", true},
        {"time_record", false},
        {"time_record03", false},
        {"time_record+3", false},
        {"time_record3 ", false},
        {"bike-0", false},
        {"bike2147483648", false},
        {"bikeX", false},
        // Promotion keys carry any version text.
        {"CrossProm", true},
        {"CrossProm2.1", true},
        // Ordinary rider names.
        {"", false},
        {"Guest", false},
        {"Speedy 99", false},
        {"nothing", false},
    };
    for (const auto& c : cases) EXPECT_EQ(keys::isTableKey(c.key), c.want) << "'" << c.key << "'";
    // These loops walk the tables themselves, so a fixed key or mode added there later is checked
    // without a new row above.
    for (auto k : keys::FixedKeys) EXPECT_TRUE(keys::isTableKey(k)) << k;
    for (auto p : keys::ModePrefixes)
        for (auto m : keys::mode::All) EXPECT_TRUE(keys::isTableKey(keys::withMode(p, m)));
}

}  // namespace
